#include "ScreenFixture.h"

#include "ListPlant.h"

#include "AlarmsProxyModel.h"
#include "AlertPlayer.h"
#include "Constants.h"
#include "Sim.h"
#include "SourceAndFiltersUi.h"
#include "SysConnectMonitor.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QThreadPool>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {
const QStringList List = ListPlant::dataPointList();
} // namespace

// A proxy model replaced under the operator's eyes (an embedded filter given by the
// panel's script) shows what the old one showed, under the new filter: the data point
// list, the archive query, the pause with the alarms it holds back, the structured
// filter, the choice of each system and the expanded groups. A view on a data point
// list keeps it while systems are lost and come back, and a list that is refused is
// shown as not applied, each Apply asking for it once. A configuration with other
// sources starts with live alarms and their controls.
class ScreenReplaceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listStaysWithEmbeddedFilter();
    void archiveStaysWithEmbeddedFilter();
    void pauseStaysWithEmbeddedFilter();
    void otherSourceConfigurationShowsLiveAlarms();
    void operatorsChoicesStayWithEmbeddedFilter_data();
    void operatorsChoicesStayWithEmbeddedFilter();
    void listOutlivesLostSystems();
    void listTakenWhileDeactivatedStaysOnActivation();
    void listAskedOncePerRequest_data();
    void listAskedOncePerRequest();

private:
    QTreeView* table() const { return m_screen->child<QTreeView>("treeView"); }
    SourceAndFiltersUi* panel() const { return m_screen->widget()->findChild<SourceAndFiltersUi*>(); }
    AlarmsProxyModel* proxy() const { return qobject_cast<AlarmsProxyModel*>(m_screen->model()); }
    bool panelMarksModified() const { return !m_screen->child<QLabel>("labelFilterModified")->isHidden(); }
    QStringList alarmTexts() const { return m_screen->alarmTexts(QStringLiteral("Text")); }
    // The groups the table shows, each with "+" when it is expanded.
    QStringList groups() const;
    QString footer() const { return m_screen->child<QLabel>("lblStatus")->text(); }
    // The queries sent for data point lists since the start of the test.
    int listQueries() const;

    std::unique_ptr<ScreenFixture> m_screen;
    int m_queriesAtStart = 0;
};

void ScreenReplaceTest::initTestCase()
{
    qRegisterMetaType<Constants::SourceState>();
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(ListPlant::project(), error), qPrintable(error));
    QVERIFY(ScreenFixture::writeColorDatabase("\"PauseCol\" N {255,0,255}\n"));
    const QString target = ScreenFixture::projectFolder() + QStringLiteral("/bin/plugins/TestPanelPlugin.so");
    QFile::remove(target);
    QVERIFY(QFile::copy(QStringLiteral(TEST_PANEL_PLUGIN), target));
}

void ScreenReplaceTest::init()
{
    m_screen = std::make_unique<ScreenFixture>();
    QString error;
    QVERIFY2(m_screen->place(error), qPrintable(error));
    m_queriesAtStart = sim::queryTexts().size();
}

void ScreenReplaceTest::cleanup()
{
    m_screen.reset();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    QVERIFY(sim::waitForIdle());
}

QStringList ScreenReplaceTest::groups() const
{
    QStringList shown;
    const QAbstractItemModel* model = m_screen->model();
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (model->hasChildren(index))
            shown << index.data(Qt::EditRole).toString() + (table()->isExpanded(index) ? "+" : "");
    }
    shown.sort();
    return shown;
}

int ScreenReplaceTest::listQueries() const
{
    return sim::queryTexts().mid(m_queriesAtStart).filter(QStringLiteral("_DP IN")).size();
}

void ScreenReplaceTest::listStaysWithEmbeddedFilter()
{
    QVERIFY(m_screen->showAlarms(QStringLiteral("LiveCfg"), 6));
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("connectDps"), {List}, error), QVariant(true));
    QVERIFY(ScreenFixture::waitFor([this] { return alarmTexts() == QStringList({"p1 a", "p1 b", "q2 a", "q2 b"}); }));
    QVERIFY(!panelMarksModified());

    // The new filter passes three of the list's alarms.
    QVERIFY(m_screen->embedPriorityFilter(QStringLiteral(">25")));
    QVERIFY2(ScreenFixture::waitFor([this] { return alarmTexts() == QStringList({"p1 a", "q2 a", "q2 b"}); }),
             qPrintable(alarmTexts().join(", ")));
    QVERIFY(ScreenFixture::waitFor([this] { return footer() == QStringLiteral("Displaying 3 of 3 alarms"); }));
    // The view, the filter it applies and the panel agree: the same list.
    QVERIFY(proxy()->isConnectedToDps());
    const SourceAndFilter applied = proxy()->getStructuredFilter();
    QVERIFY(applied.useDpList);
    QCOMPARE(applied.dpNames, List);
    const SourceAndFilter shown = panel()->getFilter();
    QVERIFY(shown.useDpList);
    QCOMPARE(shown.dpNames, List);
    QVERIFY(!panelMarksModified());
    QVERIFY(sim::waitForIdle());
    QCOMPARE(alarmTexts(), QStringList({"p1 a", "q2 a", "q2 b"}));
}

void ScreenReplaceTest::archiveStaysWithEmbeddedFilter()
{
    QVERIFY(m_screen->showAlarms(QStringLiteral("LiveCfg"), 6));
    QVERIFY(m_screen->queryLastHour({"Sys1", "Sys2"}));
    QCOMPARE(m_screen->call(QStringLiteral("getSourceMode")), QVariant(int(Constants::ArchiveValarch)));
    QVERIFY(ScreenFixture::waitFor(
        [this] { return alarmTexts() == QStringList({"p1 a", "p1 b", "p2 a", "q2 a", "q2 b"}); }));
    const QStringList archiveQueries = sim::queryTexts().mid(m_queriesAtStart).filter(QStringLiteral("TIMERANGE"));
    QVERIFY(!archiveQueries.isEmpty());
    m_screen->takeEvents();

    QVERIFY(m_screen->embedPriorityFilter(QStringLiteral(">25")));
    // Still the archive, queried again for the same range and systems, its rows under
    // the new filter.
    QCOMPARE(m_screen->call(QStringLiteral("getSourceMode")), QVariant(int(Constants::ArchiveValarch)));
    QVERIFY2(ScreenFixture::waitFor([this] { return alarmTexts() == QStringList({"p1 a", "p2 a", "q2 a", "q2 b"}); }),
             qPrintable(alarmTexts().join(", ")));
    QVERIFY(ScreenFixture::waitFor([this] {
        return m_screen->widget()->property("sourceState").toInt() == int(Constants::QueryFinished);
    }));
    const QStringList again = sim::queryTexts().mid(m_queriesAtStart).filter(QStringLiteral("TIMERANGE"));
    QCOMPARE(again.size(), 2 * archiveQueries.size());
    const auto timeRange = [](const QString& text) { return text.mid(text.indexOf(QStringLiteral("TIMERANGE"))); };
    for (int query = 0; query < archiveQueries.size(); ++query)
        QCOMPARE(timeRange(again.at(archiveQueries.size() + query)), timeRange(archiveQueries.at(query)));
    // The panel, the status bar and the events say History, and nothing of live alarms
    // comes back: no acknowledgement, no system selection, no "Ack" column.
    QCOMPARE(m_screen->child<QComboBox>("comboBoxSourceMode")->currentText(), QStringLiteral("History"));
    QVERIFY(!m_screen->child<QToolButton>("buttonAck")->isEnabled());
    QPushButton* systems = m_screen->child<QPushButton>("systemsButton");
    QVERIFY(!systems->isEnabled());
    QCOMPARE(systems->toolTip(), QStringLiteral("For live mode only; use filter for archive mode"));
    for (int section = 0; section < m_screen->model()->columnCount(); ++section) {
        if (m_screen->model()->headerData(section, Qt::Horizontal, Qt::EditRole) == QLatin1String("Ack"))
            QVERIFY(table()->isColumnHidden(section));
    }
    const QList<ScreenFixture::Event> counts = m_screen->takeEvents(QStringLiteral("rowCountsChanged"));
    QVERIFY(!counts.isEmpty());
    QCOMPARE(counts.last().args.value(QStringLiteral("sourceMode")).toInt(), int(Constants::ArchiveValarch));
    QVERIFY2(ScreenFixture::waitFor([this] { return footer() == QStringLiteral("Displaying 4 of 4 alarms"); }),
             qPrintable(footer()));
}

void ScreenReplaceTest::pauseStaysWithEmbeddedFilter()
{
    QVERIFY(m_screen->showAlarms(QStringLiteral("LiveCfg"), 6));
    const QStringList before = alarmTexts();
    QCOMPARE(m_screen->call(QStringLiteral("test_isPauseModeEnabled")), QVariant(true));
    QTest::mouseClick(m_screen->child<QPushButton>("pauseButton"), Qt::LeftButton);
    QLabel* state = m_screen->child<QLabel>("lblRunningState");
    QVERIFY2(state->text().startsWith(QStringLiteral("PAUSED - ")), qPrintable(state->text()));
    // An alarm that comes during the pause is held back.
    // Whole seconds later than the pause started: the pause compares alarm times.
    QDateTime came = QDateTime::currentDateTime().addSecs(1);
    int index = 0;
    QString error;
    QVERIFY2(AlertPlayer::came(QStringLiteral("p2.b"), {{"_text", "late"}, {"_prior", 95}, {"_value", true}}, came,
                               index, error),
             qPrintable(error));
    const auto removeLate = qScopeGuard([&] { sim::removeAlert(QStringLiteral("p2.b"), came, index); });
    QVERIFY2(ScreenFixture::waitFor([this] { return footer() == QStringLiteral("Displaying 6 of 7 alarms"); }),
             qPrintable(footer()));
    QCOMPARE(alarmTexts(), before);

    QVERIFY(m_screen->embedPriorityFilter(QStringLiteral(">1")));
    QVERIFY2(ScreenFixture::waitFor([this] { return footer() == QStringLiteral("Displaying 6 of 7 alarms"); }),
             qPrintable(footer()));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(alarmTexts(), before);
    QVERIFY2(state->text().startsWith(QStringLiteral("PAUSED - ")), qPrintable(state->text()));

    // Once resumed, it shows.
    QTest::mouseClick(m_screen->child<QPushButton>("resumeButton"), Qt::LeftButton);
    QCOMPARE(state->text(), QStringLiteral("ONLINE"));
    QVERIFY(ScreenFixture::waitFor([this] { return alarmTexts().contains(QStringLiteral("late")); }));
    QCOMPARE(footer(), QStringLiteral("Displaying 7 of 7 alarms"));
}

void ScreenReplaceTest::otherSourceConfigurationShowsLiveAlarms()
{
    QVERIFY(m_screen->showAlarms(QStringLiteral("LiveCfg"), 6));
    m_screen->call(QStringLiteral("enableWarningPopup"), {false});
    const QDateTime now = QDateTime::currentDateTime();
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("queryArchived"),
                            {now.addSecs(-3600), now.addSecs(600), QStringList{"Sys1"}}, error),
             QVariant(QString()));
    QPushButton* systems = m_screen->child<QPushButton>("systemsButton");
    QVERIFY(!systems->isEnabled());

    // A configuration with other sources starts with live alarms (of the systems the
    // archive view had connected), and the controls of live alarms come back with them.
    QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("OwnSystemCfg")));
    QCOMPARE(m_screen->call(QStringLiteral("getSourceMode")), QVariant(int(Constants::Online)));
    QVERIFY(ScreenFixture::waitFor([this] { return alarmTexts().size() == 6; }));
    QVERIFY(systems->isEnabled());
    QCOMPARE(systems->toolTip(), QStringLiteral("Select system(s) to connect"));
    QCOMPARE(m_screen->child<QComboBox>("comboBoxSourceMode")->currentText(), QStringLiteral("Live"));
}

void ScreenReplaceTest::operatorsChoicesStayWithEmbeddedFilter_data()
{
    QTest::addColumn<bool>("grouping");
    QTest::newRow("flat") << false;
    QTest::newRow("grouped by system") << true;
}

void ScreenReplaceTest::operatorsChoicesStayWithEmbeddedFilter()
{
    QFETCH(bool, grouping);
    QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("FilterCfg")));
    QString error;
    if (grouping) {
        m_screen->call(QStringLiteral("applyUserSettings"),
                       {QStringLiteral(R"({"Version": 1, "GroupingConfiguration": {"groupHeader": "Groups",
                            "columnWidth": 60, "groupingRules": [{"alarmPropId": "SystemName"}]}})")},
                       error);
        QCOMPARE(error, QString());
    }
    QVERIFY(ScreenFixture::waitFor([this] { return alarmTexts().size() == 6; }));
    // The operator's view: the high priorities only, Sys2 given up, the group of Sys1 open.
    QCOMPARE(m_screen->call(QStringLiteral("applyFilter"),
                            {ScreenFixture::priorityFilter(QStringLiteral(">25")), QString()}, error),
             QVariant(QString()));
    QCOMPARE(m_screen->call(QStringLiteral("disconnectSystem"), {QStringLiteral("Sys2")}, error), QVariant(true));
    QVERIFY(ScreenFixture::waitFor([this] { return alarmTexts() == QStringList({"p1 a", "p2 a", "r3 a"}); }));
    if (grouping) {
        QVERIFY2(ScreenFixture::waitFor([this] { return groups() == QStringList({"Sys1", "Sys3"}); }),
                 qPrintable(groups().join(", ")));
        const QModelIndex sys1 = m_screen->model()->index(groups().indexOf(QStringLiteral("Sys1")), 0);
        QCOMPARE(sys1.data(Qt::EditRole).toString(), QStringLiteral("Sys1"));
        table()->setFocus();
        table()->setCurrentIndex(sys1);
        QTest::keyClick(table(), Qt::Key_Right);
        QCOMPARE(groups(), QStringList({"Sys1+", "Sys3"}));
    }
    const QString counts = footer();
    QCOMPARE(counts, QStringLiteral("Displaying 3 of 4 alarms"));
    const QStringList rows = alarmTexts();
    const QStringList shownGroups = groups();
    const QVariant systems = m_screen->call(QStringLiteral("getConnectedSystems"));
    QCOMPARE(systems, QVariant(QStringList{"Sys1", "Sys3"}));
    const QString filter = m_screen->call(QStringLiteral("getFilter"), {true}).toString();

    // An embedded filter that passes every alarm changes nothing the operator sees.
    QVERIFY(m_screen->embedPriorityFilter(QStringLiteral(">1")));
    QVERIFY2(ScreenFixture::waitFor([&] { return alarmTexts() == rows && groups() == shownGroups; }),
             qPrintable(alarmTexts().join(", ") + " | " + groups().join(", ")));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(alarmTexts(), rows);
    QCOMPARE(groups(), shownGroups);
    QCOMPARE(footer(), counts);
    QCOMPARE(m_screen->call(QStringLiteral("getConnectedSystems")), systems);
    QCOMPARE(m_screen->call(QStringLiteral("getFilter"), {true}).toString(), filter);
    QVERIFY(m_screen->call(QStringLiteral("isViewFiltered")).toBool());
    QVERIFY(proxy()->getStructuredFilter().getFilterCount() > 0);

    // A change of the system list: the rules connect the new system, and Sys2 stays
    // given up.
    SysConnectMonitor* monitor =
        SysConnectMonitor::getInstance(dynamic_cast<const MsgLoggingProducer*>(m_screen->widget()));
    monitor->setReconnectDelay(100);
    const auto restore = qScopeGuard([&] {
        monitor->setReconnectDelay(20000);
        QString ignored;
        m_screen->host().setSystemConnected(QStringLiteral("Sys4"), false, ignored);
    });
    QVERIFY2(m_screen->host().setSystemConnected(QStringLiteral("Sys4"), true, error), qPrintable(error));
    QVERIFY(ScreenFixture::waitFor([this] {
        return m_screen->call(QStringLiteral("getConnectedSystems")) == QVariant(QStringList{"Sys1", "Sys3", "Sys4"});
    }));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(alarmTexts(), rows);
    QCOMPARE(groups(), shownGroups);
}

void ScreenReplaceTest::listOutlivesLostSystems()
{
    QVERIFY(m_screen->showAlarms(QStringLiteral("LiveCfg"), 6));
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("connectDps"), {List}, error), QVariant(true));
    const QStringList onList{"p1 a", "p1 b", "q2 a", "q2 b"};
    QVERIFY(ScreenFixture::waitFor([&] { return alarmTexts() == onList; }));
    // Every row the table ever shows from here on.
    QStringList seen;
    const auto record = [&] {
        for (const QString& text : alarmTexts()) {
            if (!seen.contains(text))
                seen << text;
        }
    };
    QMetaObject::Connection recording =
        connect(m_screen->model(), &QAbstractItemModel::rowsInserted, this, [&] { record(); });
    const auto stopRecording = qScopeGuard([&] { disconnect(recording); });

    SysConnectMonitor* monitor =
        SysConnectMonitor::getInstance(dynamic_cast<const MsgLoggingProducer*>(m_screen->widget()));
    monitor->setReconnectDelay(100);
    const auto restoreDelay = qScopeGuard([monitor] { monitor->setReconnectDelay(20000); });
    // A system change as the panel passes it on; the screen has decided its connections
    // once the monitor shows the system as it is now, its delay over.
    const auto change = [&](const QString& system, unsigned int number, bool connected) {
        QString failure;
        if (!m_screen->host().setSystemConnected(system, connected, failure))
            return failure;
        if (!ScreenFixture::waitFor([&] {
                return monitor->m_systems.value(number).connected == connected &&
                       !monitor->isReconnectPending(number);
            }) ||
            !sim::waitForIdle())
            return QStringLiteral("%1 does not settle").arg(system);
        return QString();
    };
    const QStringList sys1{"p1 a", "p1 b"};
    const auto rowsAre = [&](const QStringList& expected) {
        return ScreenFixture::waitFor([&] { return alarmTexts() == expected; }, 5000);
    };
    // Another system lost and back: the list stays as it was.
    QString failure = change(QStringLiteral("Sys3"), 3, false);
    QVERIFY2(failure.isEmpty() && rowsAre(onList), qPrintable(failure + alarmTexts().join(", ")));
    failure = change(QStringLiteral("Sys3"), 3, true);
    QVERIFY2(failure.isEmpty() && rowsAre(onList), qPrintable(failure + alarmTexts().join(", ")));
    // A system of the list lost: the rows of the reachable one stay; back, its rows of
    // the list come back.
    failure = change(QStringLiteral("Sys2"), 2, false);
    QVERIFY2(failure.isEmpty() && rowsAre(sys1), qPrintable(failure + alarmTexts().join(", ")));
    failure = change(QStringLiteral("Sys2"), 2, true);
    QVERIFY2(failure.isEmpty() && rowsAre(onList), qPrintable(failure + alarmTexts().join(", ")));
    record();
    for (const QString& text : seen)
        QVERIFY2(onList.contains(text), qPrintable(text));
    QVERIFY(proxy()->isConnectedToDps());
    QCOMPARE(proxy()->getStructuredFilter().dpNames, List);
    QVERIFY(!panelMarksModified());
    QCOMPARE(m_screen->call(QStringLiteral("getConnectedSystems")), QVariant(QStringList()));
}

void ScreenReplaceTest::listTakenWhileDeactivatedStaysOnActivation()
{
    // Deactivated, the screen gives up the systems its rules connect and remembers them;
    // a list taken then replaces them, as it replaces the systems of an active screen.
    // Activated again, the list stays; a system asked for after the list ends it, and the
    // rules decide the systems of the screen on no list.
    QVERIFY(m_screen->showAlarms(QStringLiteral("LiveCfg"), 6));
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("setActivated"), {false}, error), QVariant());
    QVERIFY(ScreenFixture::waitFor([&] { return alarmTexts().isEmpty(); }));
    QCOMPARE(m_screen->call(QStringLiteral("connectDps"), {List}, error), QVariant(true));
    const QStringList onList{"p1 a", "p1 b", "q2 a", "q2 b"};
    QVERIFY(ScreenFixture::waitFor([&] { return alarmTexts() == onList; }));
    QCOMPARE(m_screen->call(QStringLiteral("setActivated"), {true}, error), QVariant());
    QVERIFY(sim::waitForIdle());
    QVERIFY2(ScreenFixture::waitFor([&] { return alarmTexts() == onList; }), qPrintable(alarmTexts().join(", ")));
    QVERIFY(proxy()->isConnectedToDps());
    QCOMPARE(proxy()->getStructuredFilter().dpNames, List);

    QCOMPARE(m_screen->call(QStringLiteral("setActivated"), {false}, error), QVariant());
    QCOMPARE(m_screen->call(QStringLiteral("connectSystem"), {QStringLiteral("Sys3")}, error), QVariant(true));
    QVERIFY(proxy()->isConnectedToDps());
    QCOMPARE(m_screen->call(QStringLiteral("setActivated"), {true}, error), QVariant());
    // The system asked for ends the list; on no list, the rules decide the other systems.
    QVERIFY(ScreenFixture::waitFor([&] { return !proxy()->isConnectedToDps() && alarmTexts().size() == 6; }));
    QVERIFY(alarmTexts().contains(QStringLiteral("r3 a")));
    QCOMPARE(m_screen->call(QStringLiteral("getConnectedSystems")), QVariant(QStringList({"Sys1", "Sys2", "Sys3"})));
}

void ScreenReplaceTest::listAskedOncePerRequest_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("refuseSecondSystem");
    QTest::addColumn<bool>("wholeSystemsOpen");
    QTest::addColumn<int>("queriesPerRequest");
    // A deactivated screen holds no system: each request of the list asks once for each
    // of its systems.
    QTest::newRow("served") << List << false << false << 2;
    // The second system's request is refused: nothing of the list is served.
    QTest::newRow("a system's request refused") << List << true << false << 2;
    // The systems the screen shows serve the list: nothing is asked of the platform.
    QTest::newRow("served by the systems shown") << List << false << true << 0;
    // Names that no system knows: nothing is asked of the platform.
    QTest::newRow("unknown names") << QStringList{"Nowhere:x.y"} << false << false << 0;
}

void ScreenReplaceTest::listAskedOncePerRequest()
{
    QFETCH(QStringList, names);
    QFETCH(bool, refuseSecondSystem);
    QFETCH(bool, wholeSystemsOpen);
    QFETCH(int, queriesPerRequest);
    QVERIFY(m_screen->showAlarms(QStringLiteral("LiveCfg"), 6));
    QString error;
    if (!wholeSystemsOpen) {
        QCOMPARE(m_screen->call(QStringLiteral("setActivated"), {false}, error), QVariant());
        QVERIFY(ScreenFixture::waitFor([&] { return alarmTexts().isEmpty(); }));
    }
    const int queriesBefore = listQueries();
    const bool served = !refuseSecondSystem && !names.first().startsWith(QLatin1String("Nowhere"));
    const QString refused = QStringLiteral("connection to data point list refused: ") + names.join(',');
    m_screen->clearLog();
    // The list's first system is asked for, its second refused (before anything changes).
    if (refuseSecondSystem)
        sim::refuseRequests(1, 1);
    QCOMPARE(m_screen->call(QStringLiteral("connectDps"), {names}, error), QVariant(served));
    QCOMPARE(error, served ? QString() : QStringLiteral("Could not connect to '%1'").arg(names.join(',')));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(listQueries() - queriesBefore, queriesPerRequest);
    // The panel keeps the names, and marks them as not applied when the list is not served.
    QCOMPARE(panel()->getFilter().dpNames, names);
    QCOMPARE(panelMarksModified(), !served);
    QCOMPARE(proxy()->isConnectedToDps(), served);
    // The log tells the operator why.
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Warning).filter(refused).size(), served ? 0 : 1);
    if (served)
        return;

    // Apply tries the list once more: refused again, it stays marked.
    if (refuseSecondSystem)
        sim::refuseRequests(1, 1);
    QTest::mouseClick(m_screen->child<QToolButton>("buttonApply"), Qt::LeftButton);
    QVERIFY(sim::waitForIdle());
    QCOMPARE(listQueries() - queriesBefore, 2 * queriesPerRequest);
    QVERIFY(panelMarksModified());
    QVERIFY(!proxy()->isConnectedToDps());
    QVERIFY(!proxy()->getStructuredFilter().useDpList);
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Warning).filter(refused).size(), 2);
}

QTEST_MAIN(ScreenReplaceTest)
#include "tst_screenreplace.moc"
