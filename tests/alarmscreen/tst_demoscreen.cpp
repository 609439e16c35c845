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
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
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

// The basic configuration of the demo screen as its data point holds it.
QJsonObject demoConfiguration()
{
    const QJsonObject project = QJsonDocument::fromJson(demoFile(QStringLiteral("project.json"))).object();
    for (const QJsonValue& dp : project.value(QStringLiteral("dps")).toArray()) {
        const QJsonObject object = dp.toObject();
        if (object.value(QStringLiteral("name")) == QLatin1String("DemoScreen"))
            return object.value(QStringLiteral("values")).toObject().value(QStringLiteral("ConfigJSON")).toObject();
    }
    return QJsonObject();
}

// A host script line that writes the configuration into the demo screen's data point.
QString configurationLine(const QJsonObject& configuration)
{
    return QStringLiteral("value DemoScreen.ConfigJSON ") +
           QString::fromUtf8(QJsonDocument(configuration).toJson(QJsonDocument::Compact));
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
    void unreadableConfigurationCountsAndAcknowledgesNothing_data();
    void unreadableConfigurationCountsAndAcknowledgesNothing();

private:
    QTreeView* table() const { return m_screen->child<QTreeView>("treeView"); }
    // The row of the table whose alarm text is the one given; -1 when none.
    int rowOf(const QString& text) const;

    std::unique_ptr<ScreenFixture> m_screen;
};

void DemoScreenTest::initTestCase()
{
    QVERIFY(ScreenFixture::writeColorDatabase(demoFile(QStringLiteral("colorDB/demo_colors"))));
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(demoProjectAtStart(), error), qPrintable(error));
    m_screen = std::make_unique<ScreenFixture>();
    QVERIFY2(m_screen->place(error), qPrintable(error));
    m_screen->host().panel()->resize(1200, 520);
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

void DemoScreenTest::unreadableConfigurationCountsAndAcknowledgesNothing_data()
{
    QTest::addColumn<QString>("unreadable");
    // Nothing read: the screen's proxy model has the rows of a configuration without columns.
    QTest::newRow("broken JSON") << QStringLiteral("value DemoScreen.ConfigJSON \"{broken\"");
    // The proxy model part is read, then the user settings fail: the rows behind the
    // reason are the configured ones, with their columns and selection.
    QJsonObject partly = demoConfiguration();
    partly.insert(QStringLiteral("UserSettings"), QStringLiteral("none"));
    QTest::newRow("proxy model part read") << configurationLine(partly);
}

void DemoScreenTest::unreadableConfigurationCountsAndAcknowledgesNothing()
{
    QFETCH(QString, unreadable);
    // The demo's configuration and alerts as they were, when the screen has gone.
    const QList<SimAlert> alertsBefore = sim::alerts();
    const auto restore = qScopeGuard([alertsBefore] {
        for (const SimAlert& alert : sim::alerts()) {
            const auto same = [&alert](const SimAlert& before) {
                return before.dpe == alert.dpe && before.time == alert.time && before.index == alert.index;
            };
            if (std::none_of(alertsBefore.begin(), alertsBefore.end(), same))
                sim::removeAlert(alert.dpe, alert.time, alert.index);
        }
        sim::setValue(QStringLiteral("DemoScreen.ConfigJSON"),
                      QString::fromUtf8(QJsonDocument(demoConfiguration()).toJson(QJsonDocument::Compact)));
    });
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
    // Every count the panel hears, with the rows the table has when it hears it.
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
                counts.append({name, args, screen.model() ? screen.model()->rowCount() : 0});
            });
    const auto countsOf = [&counts](int from) {
        QStringList texts;
        for (int index = from; index < counts.size(); ++index)
            texts << counts.at(index).event + QLatin1Char(' ') +
                         QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(counts.at(index).args))
                                               .toJson(QJsonDocument::Compact));
        return texts;
    };

    // The script of the operator test, up to the configuration that cannot be read.
    QString failure = runScript({QStringLiteral("property logSeverity \"Warning\""),
                                 QStringLiteral("property basicConfigDp \"DemoScreen\""),
                                 QStringLiteral("property userSettingsDp \"DemoUser\""),
                                 QStringLiteral("method ownerPanelReady"),
                                 QStringLiteral("until test_hasSystemAlarms [\"System2\"] true")});
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(ScreenFixture::waitFor([&] { return screen.model()->rowCount() == 5; }));
    QTreeView* view = screen.child<QTreeView>("treeView");
    view->selectAll();
    QVERIFY(!screen.call(QStringLiteral("getForAcknowledgementSelected")).toList().isEmpty());
    const int unacknowledged = screen.call(QStringLiteral("getForAcknowledgementAll")).toList().size();
    screen.takeLines();
    screen.clearLog();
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
                         QStringLiteral("alert pump2.alarm {\"_text\": \"x\", \"_prior\": 55, \"_value\": true}"),
                         QStringLiteral("wait 1500")});
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Behind the reason the table has the rows, the new alarm among them.
    QVERIFY(ScreenFixture::waitFor([&] { return screen.model()->rowCount() == 6; }));

    // The panel hears once that nothing is counted, and nothing else.
    QCOMPARE(countsOf(broken),
             QStringList({"rowCountsChanged {\"iFiltered\":0,\"iTotal\":0}",
                          "countPosChanged {\"iFirst\":0,\"iLast\":0,\"iTotal\":0}"}));
    QCOMPARE(screen.widget()->property("totalRowCount"), QVariant(0));
    QCOMPARE(screen.widget()->property("filteredRowCount"), QVariant(0));
    // Neither rows nor alarms to acknowledge are handed out: the acknowledgement is
    // refused with the reason, and nothing critical is logged.
    const QStringList lines = screen.takeLines();
    QVERIFY2(lines.contains(QStringLiteral("result getAllRowsData []")), qPrintable(lines.join('\n')));
    QVERIFY2(lines.contains(QStringLiteral("result getForAcknowledgementAll [] | error: ") + reason),
             qPrintable(lines.join('\n')));
    QCOMPARE(screen.logTexts(MsgLoggerEnums::Critical), QStringList());
    QCOMPARE(screen.call(QStringLiteral("getForAcknowledgementSelected"), {}, error), QVariant(QVariantList()));
    QCOMPARE(error, reason);
    QCOMPARE(screen.call(QStringLiteral("getForAcknowledgementAllGone"), {}, error), QVariant(QVariantList()));
    QCOMPARE(error, reason);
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
    // rows shown, and in the end all six.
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
    QVERIFY2(ScreenFixture::waitFor([&] {
                 return screen.model()->rowCount() == 6 &&
                        lastCount(QStringLiteral("rowCountsChanged"), QStringLiteral("iFiltered")) == 6 &&
                        lastCount(QStringLiteral("rowCountsChanged"), QStringLiteral("iTotal")) == 6 &&
                        lastCount(QStringLiteral("countPosChanged"), QStringLiteral("iTotal")) == 6;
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
    QCOMPARE(screen.logTexts(MsgLoggerEnums::Critical), QStringList());
}

QTEST_MAIN(DemoScreenTest)
#include "tst_demoscreen.moc"
