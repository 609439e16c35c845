#include "ScreenFixture.h"

#include "AlertPlayer.h"
#include "HostScript.h"
#include "Sim.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {
QByteArray demoFile(const QString& name)
{
    QFile file(QDir(QStringLiteral(ALARMSCREEN_DEMO_DIR)).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The demo project as it stands when it starts: its later steps (alerts that come, go
// or are acknowledged seconds after the start) are left out, so that what the screen
// shows does not depend on how long the machine takes to show it.
QByteArray demoProjectAtStart()
{
    QJsonObject project = QJsonDocument::fromJson(demoFile(QStringLiteral("project.json"))).object();
    QJsonArray alerts;
    for (const QJsonValue& value : project.value(QStringLiteral("alerts")).toArray()) {
        QJsonObject alert = value.toObject();
        if (alert.value(QStringLiteral("came")).toDouble() > 0)
            continue;
        for (const QString& key : {QStringLiteral("went"), QStringLiteral("acknowledged")}) {
            if (alert.contains(key) && alert.value(key).toDouble() > 0)
                alert.remove(key);
        }
        alerts.append(alert);
    }
    project.insert(QStringLiteral("alerts"), alerts);
    return QJsonDocument(project).toJson();
}

// A JSON value of a data point of the demo project, as the project holds it.
QJsonObject demoValue(const QString& dpName, const QString& element)
{
    const QJsonObject project = QJsonDocument::fromJson(demoFile(QStringLiteral("project.json"))).object();
    for (const QJsonValue& dp : project.value(QStringLiteral("dps")).toArray()) {
        const QJsonObject object = dp.toObject();
        if (object.value(QStringLiteral("name")) == dpName)
            return object.value(QStringLiteral("values")).toObject().value(element).toObject();
    }
    return QJsonObject();
}

// The basic configuration of the demo screen as its data point holds it.
QJsonObject demoConfiguration()
{
    return demoValue(QStringLiteral("DemoScreen"), QStringLiteral("ConfigJSON"));
}

// The settings of the demo user as their data point holds them.
QJsonObject demoUserSettings()
{
    return demoValue(QStringLiteral("DemoUser"), QStringLiteral("SettingJSON"));
}

QString compactText(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A host script line that writes the configuration into the demo screen's data point.
QString configurationLine(const QJsonObject& configuration)
{
    return QStringLiteral("value DemoScreen.ConfigJSON ") + compactText(configuration);
}
} // namespace

// The screen of the demo project, as its script sets it up, in a panel of the demo's
// size, with the alerts the project has at its start: an operator reads every cell,
// clicks rows without errors and sees an acknowledged alarm stop blinking; while the
// screen cannot read its configuration, its panel hears no counts and gets nothing to
// acknowledge.
class DemoScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void columnsShowWholeTexts();
    void rowClickRaisesMouseEvent();
    void acknowledgedAlarmTakesItsOwnColour();
    void embeddedFilterKeepsOperatorsView_data();
    void embeddedFilterKeepsOperatorsView();
    void unreadableConfigurationCountsAndAcknowledgesNothing_data();
    void unreadableConfigurationCountsAndAcknowledgesNothing();

private:
    QTreeView* table() const { return m_screen->child<QTreeView>("treeView"); }
    // The row of the table whose alarm text is the one given; -1 when none.
    int rowOf(const QString& text) const;
    // The texts of the header sections, sort marks included.
    QStringList headerTexts() const;
    // The cells of every row, tab-separated, in the order the table shows them.
    QStringList rowTexts() const;

    std::unique_ptr<ScreenFixture> m_screen;
};

void DemoScreenTest::initTestCase()
{
    QVERIFY(ScreenFixture::writeColorDatabase(demoFile(QStringLiteral("colorDB/demo_colors"))));
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(demoProjectAtStart(), error), qPrintable(error));
    m_screen = std::make_unique<ScreenFixture>();
    QVERIFY2(m_screen->place(error), qPrintable(error));
    // Wide enough for the footer's texts: a panel narrower than the screen's minimum
    // width is widened by its layout whenever a text changes, which would move the
    // column widths under the tests that compare them.
    m_screen->host().panel()->resize(1800, 520);
    QVERIFY(m_screen->setProperty("userSettingsDp", QStringLiteral("DemoUser")));
    QVERIFY(m_screen->showAlarms(QStringLiteral("DemoScreen"), 5));
    m_screen->call(QStringLiteral("ownerPanelReady"));
}

void DemoScreenTest::cleanupTestCase()
{
    m_screen.reset();
}

int DemoScreenTest::rowOf(const QString& text) const
{
    const QAbstractItemModel* model = m_screen->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->data(model->index(row, column)).toString() == text)
                return row;
        }
    }
    return -1;
}

QStringList DemoScreenTest::headerTexts() const
{
    QStringList texts;
    const QAbstractItemModel* model = m_screen->model();
    for (int column = 0; model && column < model->columnCount(); ++column)
        texts << model->headerData(column, Qt::Horizontal).toString();
    return texts;
}

QStringList DemoScreenTest::rowTexts() const
{
    QStringList rows;
    const QAbstractItemModel* model = m_screen->model();
    for (int row = 0; model && row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->data(model->index(row, column)).toString();
        rows << cells.join(QLatin1Char('\t'));
    }
    return rows;
}

void DemoScreenTest::columnsShowWholeTexts()
{
    QTreeView* view = table();
    QHeaderView* header = view->header();
    int total = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (view->isColumnHidden(column))
            continue;
        const QString title = m_screen->model()->headerData(column, Qt::Horizontal).toString();
        // Every cell and the title fit their column: nothing is elided.
        const int indentation = column == 0 && view->rootIsDecorated() ? view->indentation() : 0;
        for (int row = 0; row < m_screen->model()->rowCount(); ++row) {
            const QModelIndex cell = m_screen->model()->index(row, column);
            const int needed = view->sizeHintForIndex(cell).width() + indentation;
            QVERIFY2(needed <= view->columnWidth(column),
                     qPrintable(QStringLiteral("%1 of %2: %3 > %4")
                                    .arg(cell.data().toString(), title)
                                    .arg(needed)
                                    .arg(view->columnWidth(column))));
        }
        QVERIFY2(header->sectionSizeHint(column) <= view->columnWidth(column), qPrintable(title));
        total += view->columnWidth(column);
    }
    // The window has room for all columns.
    QVERIFY2(total <= view->viewport()->width(), qPrintable(QString::number(total)));
}

void DemoScreenTest::rowClickRaisesMouseEvent()
{
    const int row = rowOf(QStringLiteral("pump fault"));
    QVERIFY(row >= 0);
    m_screen->clearLog();
    m_screen->takeEvents();
    QTreeView* view = table();
    const QRect cell = view->visualRect(m_screen->model()->index(row, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The press and the click reach the panel as events, and nothing is logged as failed.
    int events = 0;
    QTRY_VERIFY_WITH_TIMEOUT((events += m_screen->takeEvents(QStringLiteral("mouseEvent")).size()) >= 2, 30000);
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Critical), QStringList());
}

void DemoScreenTest::acknowledgedAlarmTakesItsOwnColour()
{
    const auto colourOf = [this](const QString& text) {
        for (const QVariant& row : m_screen->call(QStringLiteral("getAllRowsData")).toList()) {
            const QVariantMap values = row.toMap();
            if (values.value(QStringLiteral("Text")) == text)
                return values.value(QStringLiteral("AlertColor")).toString();
        }
        return QString();
    };
    QCOMPARE(colourOf(QStringLiteral("pump fault")), QStringLiteral("DemoAlarm"));
    QDateTime time;
    int index = 0;
    QString error;
    QVERIFY2(AlertPlayer::newestUnacknowledged(QStringLiteral("pump1.alarm"), time, index, error) &&
                 AlertPlayer::acknowledgePair(QStringLiteral("pump1.alarm"), time, index, error),
             qPrintable(error));
    // The acknowledged alarm shows the steady colour of its state.
    QTRY_COMPARE_WITH_TIMEOUT(colourOf(QStringLiteral("pump fault")), QStringLiteral("DemoAlarmAck"), 30000);
    const int row = rowOf(QStringLiteral("pump fault"));
    QCOMPARE(m_screen->model()->data(m_screen->model()->index(row, 0), Qt::BackgroundRole),
             QVariant(QBrush(QColor(230, 40, 40))));
}

void DemoScreenTest::embeddedFilterKeepsOperatorsView_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("priorities");
    // Each row applies another embedded filter, each of which passes every alarm of the demo.
    QTest::newRow("sort of the user settings") << QString() << QStringLiteral(">10");
    QTest::newRow("sort by a header click") << QStringLiteral("header") << QStringLiteral(">20");
    QTest::newRow("quick filter typed in the field") << QStringLiteral("quick filter") << QStringLiteral(">30");
}

void DemoScreenTest::embeddedFilterKeepsOperatorsView()
{
    QFETCH(QString, step);
    QFETCH(QString, priorities);
    QTreeView* view = table();
    QLineEdit* field = nullptr;
    for (QLineEdit* edit : m_screen->widget()->findChildren<QLineEdit*>()) {
        if (edit->inherits("QuickFilterEditor"))
            field = edit;
    }
    QVERIFY(field);
    const int total = m_screen->widget()->property("totalRowCount").toInt();
    QVERIFY(total >= 5);
    if (step == QLatin1String("header")) {
        // The operator sorts by system with a click on its title.
        QHeaderView* header = view->header();
        int section = -1;
        for (int column = 0; column < header->count(); ++column) {
            if (m_screen->model()->headerData(column, Qt::Horizontal, Qt::EditRole) == QLatin1String("System"))
                section = column;
        }
        QVERIFY(section >= 0);
        const QPoint title(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                           header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, title);
        QVERIFY(ScreenFixture::waitFor(
            [&] { return headerTexts().value(section) == QString(QChar(0x2191)) + QStringLiteral(" System"); }));
    } else if (step == QLatin1String("quick filter")) {
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, QStringLiteral("pump*"));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(ScreenFixture::waitFor([&] { return m_screen->model()->rowCount() < total; }));
        QVERIFY(m_screen->call(QStringLiteral("isViewFiltered")).toBool());
    }
    const QStringList headers = headerTexts();
    const QStringList rows = rowTexts();
    QVERIFY(rows.size() >= 2);
    QCOMPARE(rows.filter(QStringLiteral("level")).isEmpty(), step == QLatin1String("quick filter"));
    const QJsonObject settings =
        QJsonDocument::fromJson(m_screen->call(QStringLiteral("getUserSettings"), {true}).toString().toUtf8()).object();
    QVERIFY(!settings.value(QStringLiteral("sortingOrder")).toArray().isEmpty());
    QWidget* panel = m_screen->host().panel();
    QVERIFY2(panel->minimumSizeHint().width() <= panel->width(), qPrintable(QString::number(panel->minimumSizeHint().width())));
    QVERIFY(ScreenFixture::waitFor([&] { return view->header()->length() == view->viewport()->width(); }));
    const QVariant columns = m_screen->call(QStringLiteral("getTableColumns"));

    const QString filter = QStringLiteral(R"({"Version": 1, "matchCase": false, "filterRulesSets": [{"include": true,
        "filters": [{"filter": {"valueId": "Priority", "numbers": "%1"}}]}]})").arg(priorities);
    const QAbstractItemModel* before = m_screen->model();
    QCOMPARE(m_screen->call(QStringLiteral("applyEmbeddedFilter"), {filter}), QVariant(QString()));
    QVERIFY(m_screen->model() != before);
    // Once the alarms are back, the table shows them as the operator had it: the same
    // rows in the same order, the same sort marks and columns.
    QVERIFY2(ScreenFixture::waitFor([&] {
                 return m_screen->widget()->property("totalRowCount").toInt() == total && rowTexts() == rows;
             }),
             qPrintable(rowTexts().join(QLatin1Char('\n'))));
    QCOMPARE(headerTexts(), headers);
    QCOMPARE(QJsonDocument::fromJson(m_screen->call(QStringLiteral("getUserSettings"), {true}).toString().toUtf8())
                 .object()
                 .value(QStringLiteral("sortingOrder")),
             settings.value(QStringLiteral("sortingOrder")));
    // The last column's width follows the view's, once the header has laid its sections out.
    QVERIFY2(ScreenFixture::waitFor([&] { return m_screen->call(QStringLiteral("getTableColumns")) == columns; }),
             qPrintable(QString::fromUtf8(
                 QJsonDocument::fromVariant(m_screen->call(QStringLiteral("getTableColumns"))).toJson())));
    // The quick filter field and the screen's answer agree with what the table applies.
    QCOMPARE(field->text(), step == QLatin1String("quick filter") ? QStringLiteral("pump*") : QString());
    QCOMPARE(m_screen->call(QStringLiteral("isViewFiltered")).toBool(), step == QLatin1String("quick filter"));
}

void DemoScreenTest::unreadableConfigurationCountsAndAcknowledgesNothing_data()
{
    QTest::addColumn<QString>("unreadable");
    QTest::addColumn<bool>("grouping");
    QTest::addColumn<bool>("rowsBehind");
    // Nothing read: the screen's proxy model has the rows of a configuration without columns.
    const QString broken = QStringLiteral("value DemoScreen.ConfigJSON \"{broken\"");
    QTest::newRow("broken JSON") << broken << false << true;
    QTest::newRow("broken JSON, grouping") << broken << true << true;
    // The proxy model part is read, then the user settings fail: the rows behind the
    // reason are the configured ones, with their columns and selection.
    QJsonObject partly = demoConfiguration();
    partly.insert(QStringLiteral("UserSettings"), QStringLiteral("none"));
    QTest::newRow("proxy model part read") << configurationLine(partly) << false << true;
    QTest::newRow("proxy model part read, grouping") << configurationLine(partly) << true << true;
    // No proxy model at all.
    QJsonObject noProxy = demoConfiguration();
    noProxy.insert(QStringLiteral("ProxyModelConfiguration"), QStringLiteral("none"));
    QTest::newRow("proxy model part unreadable") << configurationLine(noProxy) << false << false;
}

void DemoScreenTest::unreadableConfigurationCountsAndAcknowledgesNothing()
{
    QFETCH(QString, unreadable);
    QFETCH(bool, grouping);
    QFETCH(bool, rowsBehind);
    // The demo's configuration, settings and alerts as they were, when the screen has gone.
    const QList<SimAlert> alertsBefore = sim::alerts();
    const auto restore = qScopeGuard([alertsBefore] {
        for (const SimAlert& alert : sim::alerts()) {
            const auto same = [&alert](const SimAlert& before) {
                return before.dpe == alert.dpe && before.time == alert.time && before.index == alert.index;
            };
            if (std::none_of(alertsBefore.begin(), alertsBefore.end(), same))
                sim::removeAlert(alert.dpe, alert.time, alert.index);
        }
        sim::setValue(QStringLiteral("DemoScreen.ConfigJSON"), compactText(demoConfiguration()));
        sim::setValue(QStringLiteral("DemoUser.SettingJSON"), compactText(demoUserSettings()));
    });
    // The demo user groups by system, if the row asks for it.
    QJsonObject userSettings = demoUserSettings();
    if (grouping) {
        userSettings.insert(QStringLiteral("GroupingConfiguration"),
                            QJsonObject{{QStringLiteral("groupHeader"), QStringLiteral("Groups")},
                                        {QStringLiteral("columnWidth"), 60},
                                        {QStringLiteral("groupingRules"),
                                         QJsonArray{QJsonObject{{QStringLiteral("alarmPropId"),
                                                                 QStringLiteral("SystemName")}}}}});
    }
    QVERIFY(sim::setValue(QStringLiteral("DemoUser.SettingJSON"), compactText(userSettings)));
    // One screen on the demo project, as the panel's script sets it up, with a custom
    // button that asks the panel to acknowledge all alarms.
    m_screen.reset();
    ScreenFixture screen;
    QString error;
    QVERIFY2(screen.place(error), qPrintable(error));
    QCOMPARE(screen.call(QStringLiteral("addCustomButton"),
                         {QStringLiteral("ackAll"), QStringLiteral("Ack all"), QString(), QString()}),
             QVariant(QString()));
    const auto runScript = [&screen](const QStringList& lines) {
        HostScript script;
        QString problem;
        if (!script.parse(lines.join(QLatin1Char('\n')), problem))
            return problem;
        QSignalSpy finished(&screen.host(), &PanelHost::finished);
        screen.host().run(script.commands());
        if (!finished.wait(120000))
            return QStringLiteral("the script did not end");
        return finished.at(0).at(0).toInt() == 0 ? QString() : QStringLiteral("a command failed");
    };
    // The alarm rows of the table (below the groups, if it groups).
    const auto alarmRows = [&screen]() {
        int rows = 0;
        const QAbstractItemModel* model = screen.model();
        std::function<void(const QModelIndex&)> count = [&](const QModelIndex& parent) {
            for (int row = 0; model && row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (model->hasChildren(index))
                    count(index);
                else
                    ++rows;
            }
        };
        count(QModelIndex());
        return rows;
    };
    // Every count the panel hears, with the alarm rows the table has when it hears it.
    struct Count
    {
        QString event;
        QVariantMap args;
        int rows;
    };
    QList<Count> counts;
    connect(screen.object(), &BaseExternWidget::eventRaised, this,
            [&](const QString& name, const QList<QVariant>& values) {
                if (name != QLatin1String("rowCountsChanged") && name != QLatin1String("countPosChanged"))
                    return;
                QVariantMap args = values.value(0).toMap();
                for (const QString& key : {QStringLiteral("sCtrlLib"), QStringLiteral("sCtrlFunc"),
                                           QStringLiteral("sourceMode")})
                    args.remove(key);
                counts.append({name, args, alarmRows()});
            });
    const auto countsOf = [&counts](int from) {
        QStringList texts;
        for (int index = from; index < counts.size(); ++index)
            texts << counts.at(index).event + QLatin1Char(' ') +
                         QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(counts.at(index).args))
                                               .toJson(QJsonDocument::Compact));
        return texts;
    };
    // The tiles of the filter view the operator sees.
    const auto visibleTiles = [&screen]() {
        QStringList texts;
        for (QLabel* tile : screen.widget()->findChildren<QLabel*>()) {
            if (tile->inherits("FilterStatisticsWidget") && tile->isVisible())
                texts << tile->text();
        }
        return texts;
    };

    // The script of the operator test, up to the configuration that cannot be read.
    QString failure = runScript({QStringLiteral("property logSeverity \"Warning\""),
                                 QStringLiteral("property basicConfigDp \"DemoScreen\""),
                                 QStringLiteral("property userSettingsDp \"DemoUser\""),
                                 QStringLiteral("method ownerPanelReady"),
                                 QStringLiteral("until test_hasSystemAlarms [\"System2\"] true")});
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(ScreenFixture::waitFor([&] { return alarmRows() == 5; }));
    // The filter view's tile counts the alarms of high priority.
    QVERIFY(ScreenFixture::waitFor([&] { return visibleTiles().size() == 1; }));
    const QString highPriority = QStringLiteral("DemoFilterHigh");
    QVERIFY(ScreenFixture::waitFor([&] {
        return screen.call(QStringLiteral("getFilterStatistics"), {highPriority}).toMap().value("%{total}").toInt() > 0;
    }));
    QTreeView* view = screen.child<QTreeView>("treeView");
    view->selectAll();
    QVERIFY(!screen.call(QStringLiteral("getForAcknowledgementSelected")).toList().isEmpty());
    const int unacknowledged = screen.call(QStringLiteral("getForAcknowledgementAll")).toList().size();
    screen.takeLines();
    screen.clearLog();
    screen.takeEvents();
    const int broken = counts.size();

    // The rest of it (without its quit, which would end the host): the configuration
    // that cannot be read, whose reason is logged, then the calls and a new alarm.
    failure = runScript({unreadable, QStringLiteral("property basicConfigDp \"DemoScreen\""),
                         QStringLiteral("wait 1000")});
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QString reason = screen.child<QLabel>("labelErrorText")->text();
    QVERIFY2(reason.startsWith(QStringLiteral("Parsing basic config from DP DemoScreen failed: ")), qPrintable(reason));
    QCOMPARE(screen.logTexts(MsgLoggerEnums::Critical).value(0), reason);
    screen.clearLog();
    failure = runScript({QStringLiteral("method getAllRowsData"), QStringLiteral("method getForAcknowledgementAll"),
                         QStringLiteral("method getTableRowAsString [[0]]"),
                         QStringLiteral("method test_hasSystemAlarms [\"System1\"]"),
                         QStringLiteral("method scrollTo [[0]]"),
                         QStringLiteral("alert pump2.alarm {\"_text\": \"x\", \"_prior\": 95, \"_value\": true}"),
                         QStringLiteral("wait 1500")});
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Behind the reason the table has the rows, the new alarm among them.
    if (rowsBehind)
        QVERIFY(ScreenFixture::waitFor([&] { return alarmRows() == 6; }));
    else
        QVERIFY(!screen.model());

    // The panel hears once that nothing is counted, and nothing else.
    QCOMPARE(countsOf(broken),
             QStringList({"rowCountsChanged {\"iFiltered\":0,\"iTotal\":0}",
                          "countPosChanged {\"iFirst\":0,\"iLast\":0,\"iTotal\":0}"}));
    QCOMPARE(screen.widget()->property("totalRowCount"), QVariant(0));
    QCOMPARE(screen.widget()->property("filteredRowCount"), QVariant(0));
    // No alarm is announced, and each statistics tells once that it counts nothing.
    const QList<ScreenFixture::Event> events = screen.takeEvents();
    QStringList statistics;
    for (const ScreenFixture::Event& event : events) {
        QVERIFY2(event.name != QLatin1String("newAlarmRaised"), qPrintable(event.name));
        if (event.name != QLatin1String("filterStatisticsChanged"))
            continue;
        const QString id = event.args.value(QStringLiteral("sFilterId")).toString();
        QVERIFY2(!statistics.contains(id), qPrintable(id));
        statistics << id;
        const QVariantMap content = event.args.value(QStringLiteral("mContent")).toMap();
        for (auto value = content.constBegin(); value != content.constEnd(); ++value) {
            if (value->type() == QVariant::Int || value->type() == QVariant::LongLong)
                QVERIFY2(value->toInt() == 0, qPrintable(id + QLatin1Char(' ') + value.key()));
            if (value->type() == QVariant::DateTime)
                QVERIFY2(!value->toDateTime().isValid(), qPrintable(id + QLatin1Char(' ') + value.key()));
        }
    }
    QVERIFY(statistics.contains(highPriority));
    // The tile is not shown, and the statistics are refused with the reason.
    QCOMPARE(visibleTiles(), QStringList());
    QCOMPARE(screen.call(QStringLiteral("getFilterStatistics"), {highPriority}),
             QVariant(QVariantMap{{QStringLiteral("error"), reason}}));
    QCOMPARE(screen.widget()->property("filterStatisticsIds").toStringList(), QStringList());
    // Neither rows nor alarms to acknowledge are handed out: each row method answers
    // empty with the reason, and nothing critical is logged.
    const QStringList lines = screen.takeLines();
    for (const QString& expected :
         {QStringLiteral("result getAllRowsData [] | error: "), QStringLiteral("result getForAcknowledgementAll [] | error: "),
          QStringLiteral("result getTableRowAsString \"\" | error: "),
          QStringLiteral("result test_hasSystemAlarms false | error: "), QStringLiteral("result scrollTo null | error: ")})
        QVERIFY2(lines.contains(expected + reason), qPrintable(expected + '\n' + lines.filter("result ").join('\n')));
    QCOMPARE(screen.logTexts(MsgLoggerEnums::Critical), QStringList());
    QCOMPARE(screen.logTexts(MsgLoggerEnums::Warning), QStringList());
    QCOMPARE(screen.call(QStringLiteral("getForAcknowledgementSelected"), {}, error), QVariant(QVariantList()));
    QCOMPARE(error, reason);
    QCOMPARE(screen.call(QStringLiteral("getForAcknowledgementAllGone"), {}, error), QVariant(QVariantList()));
    QCOMPARE(error, reason);
    QCOMPARE(screen.call(QStringLiteral("getVisibleRowsData"), {}, error), QVariant(QVariantList()));
    QCOMPARE(error, reason);
    // Nothing is exported.
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("alarms.csv"));
    QCOMPARE(screen.call(QStringLiteral("exportToCsv"), {fileName, true}), QVariant(reason));
    QVERIFY(!QFile::exists(fileName));
    // No control asks the panel to acknowledge.
    QVERIFY(!screen.child<QToolButton>("buttonAck")->isEnabled());
    QToolButton* ackAll = nullptr;
    for (QToolButton* button : screen.widget()->findChildren<QToolButton*>()) {
        if (button->property("ctrlActionName") == QLatin1String("ackAll"))
            ackAll = button;
    }
    QVERIFY(ackAll);
    QVERIFY(!ackAll->isEnabled());
    screen.call(QStringLiteral("enableAckBtn"), {true});
    QVERIFY(!screen.child<QToolButton>("buttonAck")->isEnabled());

    // A readable configuration again: the first counts the panel hears are those of the
    // rows shown, and in the end all six; the tile counts again.
    const int restored = counts.size();
    failure = runScript(
        {configurationLine(demoConfiguration()), QStringLiteral("property basicConfigDp \"DemoScreen\"")});
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const auto lastCount = [&](const QString& event, const QString& key) {
        for (int index = counts.size() - 1; index >= restored; --index) {
            if (counts.at(index).event == event)
                return counts.at(index).args.value(key).toInt();
        }
        return -1;
    };
    // A grouping table reports no row positions.
    QVERIFY2(ScreenFixture::waitFor([&] {
                 return alarmRows() == 6 &&
                        lastCount(QStringLiteral("rowCountsChanged"), QStringLiteral("iFiltered")) == 6 &&
                        lastCount(QStringLiteral("rowCountsChanged"), QStringLiteral("iTotal")) == 6 &&
                        (grouping || lastCount(QStringLiteral("countPosChanged"), QStringLiteral("iTotal")) == 6);
             }),
             qPrintable(countsOf(restored).join('\n')));
    for (int index = restored; index < counts.size(); ++index) {
        const Count& count = counts.at(index);
        const bool rowCounts = count.event == QLatin1String("rowCountsChanged");
        const int shown = count.args.value(rowCounts ? QStringLiteral("iFiltered") : QStringLiteral("iTotal")).toInt();
        QVERIFY2(shown == count.rows, qPrintable(countsOf(restored).join('\n')));
    }
    QCOMPARE(screen.call(QStringLiteral("getFooterText")), QVariant(QStringLiteral("Displaying 6 of 6 alarms")));
    QVERIFY(screen.child<QToolButton>("buttonAck")->isEnabled());
    QVERIFY(ackAll->isEnabled());
    QCOMPARE(screen.call(QStringLiteral("getForAcknowledgementAll"), {}, error).toList().size(), unacknowledged + 1);
    QCOMPARE(error, QString());
    QVERIFY(ScreenFixture::waitFor([&] { return visibleTiles().size() == 1; }));
    const int high = screen.call(QStringLiteral("getFilterStatistics"), {highPriority}).toMap().value("%{total}").toInt();
    QVERIFY(high > 0);
    QVERIFY(ScreenFixture::waitFor([&] {
        for (const ScreenFixture::Event& event : screen.takeEvents(QStringLiteral("filterStatisticsChanged"))) {
            if (event.args.value(QStringLiteral("sFilterId")) == highPriority &&
                event.args.value(QStringLiteral("mContent")).toMap().value("%{total}").toInt() == high)
                return true;
        }
        return false;
    }));
    QVERIFY(screen.call(QStringLiteral("test_hasSystemAlarms"), {QStringLiteral("System1")}, error).toBool());
    QCOMPARE(error, QString());
    QCOMPARE(screen.logTexts(MsgLoggerEnums::Critical), QStringList());
}

QTEST_MAIN(DemoScreenTest)
#include "tst_demoscreen.moc"
