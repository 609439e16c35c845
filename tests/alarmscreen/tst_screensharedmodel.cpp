#include "ScreenFixture.h"

#include "AlarmsProxyModel.h"
#include "Sim.h"
#include "SysConnectMonitor.h"

#include <QAbstractItemModel>
#include <QtTest>

#include <memory>

namespace {
// The own system, a remote one and one that is not connected; every screen of the
// configuration connects every system by itself, so screens with it share one alarm
// model.
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}, {"number": 2, "name": "Sys2"},
                {"number": 3, "name": "Sys3", "connected": false}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Plant": {"a": "bool", "b": "bool"},
              "Set": [{"SetName": "string"}, {"ConfigDp": "string"}, {"SetJSON": "string"}],
              "Filter": [{"FilterName": "string"}, {"FilterJSON": "string"}]},
    "dps": [{"name": "SharedCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {"autoConnectIncludes": ["*"]}},
                    "columns": [{"id": "Text", "title": "Text"}, {"id": "SystemName", "title": "System"}]}}}},
            {"name": "SharedSet", "type": "Set", "values": {"SetName": "Shared", "ConfigDp": "SharedCfg",
                "SetJSON": {"Version": 1, "grid": {"itemTextFormat": "%{name}: %{total}", "filters": [
                    {"filterDp": "AllFilter", "row": 0, "column": 0},
                    {"filterDp": "HighFilter", "row": 0, "column": 1}]}}}},
            {"name": "AllFilter", "type": "Filter", "values": {"FilterName": "all", "FilterJSON": {
                "Version": 1, "matchCase": false, "filterRulesSets": []}}},
            {"name": "HighFilter", "type": "Filter", "values": {"FilterName": "high", "FilterJSON": {
                "Version": 1, "matchCase": false, "filterRulesSets": [{"include": true, "filters": [
                    {"filter": {"valueId": "Priority", "numbers": ">65"}}]}]}}},
            {"name": "p1", "type": "Plant"}, {"name": "p2", "type": "Plant", "system": "Sys2"}],
    "alerts": [{"dpe": "p1.a", "came": -50, "attributes": {"_text": "own a", "_prior": 90}},
               {"dpe": "Sys2:p2.a", "came": -40, "attributes": {"_text": "remote a", "_prior": 70}},
               {"dpe": "Sys2:p2.b", "came": -35, "attributes": {"_text": "remote b", "_prior": 60}}]
})";

const char* const GroupBySystem =
    R"({"GroupingConfiguration": {"groupHeader": "Groups", "columnWidth": 60,
                                  "groupingRules": [{"alarmPropId": "SystemName"}]}})";
} // namespace

// Two screens whose views share one alarm model: each shows every active alarm of the
// systems it wants, whatever the other screen connected before it, when a system
// comes back after it was lost and when the operator's own rules change.
class ScreenSharedModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void systemComesBack_data();
    void systemComesBack();
    void userRulesWhileOtherViewHoldsSystems();
    // The system list changes after the operator let go of a system the other view keeps.
    void untickedSystemStaysOut_data();
    void untickedSystemStaysOut();
    // Each screen's tiles count the alarms its own table shows, not every alarm of the
    // shared model: a system one screen unticked, lost and back, and ticked again.
    void tilesCountTheirScreensRows_data();
    void tilesCountTheirScreensRows();

private:
    std::unique_ptr<ScreenFixture> place();
    // The texts of the alarm rows, sorted; group rows are left out.
    static QStringList alarmTexts(const ScreenFixture& screen);
    // The texts of the alerts the platform holds pending, sorted; with a system
    // name, of that system only.
    static QStringList activeTexts(const QString& system = QString());
    // Waits until the screen shows exactly these alarms and counts them in its footer.
    static bool shows(const ScreenFixture& screen, const QStringList& texts);
    // Waits until the screen's tiles count the rows its table shows: the "all" tile
    // every row, the "high" tile the rows whose alert has a priority above 65.
    static bool tilesAgree(const ScreenFixture& screen);

    std::unique_ptr<ScreenFixture> m_first;
    std::unique_ptr<ScreenFixture> m_second;
};

void ScreenSharedModelTest::initTestCase()
{
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
}

void ScreenSharedModelTest::init()
{
    m_first = place();
    m_second = place();
    QVERIFY(m_first && m_second);
    QVERIFY(shows(*m_first, activeTexts()));
    QVERIFY(shows(*m_second, activeTexts()));
}

void ScreenSharedModelTest::cleanup()
{
    m_first.reset();
    m_second.reset();
}

std::unique_ptr<ScreenFixture> ScreenSharedModelTest::place()
{
    auto screen = std::make_unique<ScreenFixture>();
    QString error;
    if (!screen->place(error)) {
        qWarning() << error;
        return nullptr;
    }
    screen->setProperty("basicConfigDp", QStringLiteral("SharedCfg"));
    return screen->model() ? std::move(screen) : nullptr;
}

QStringList ScreenSharedModelTest::alarmTexts(const ScreenFixture& screen)
{
    return screen.alarmTexts(QStringLiteral("Text"));
}

QStringList ScreenSharedModelTest::activeTexts(const QString& system)
{
    QStringList texts;
    for (const SimAlert& alert : sim::alerts()) {
        const QString ofSystem = alert.dpe.contains(QLatin1Char(':')) ? alert.dpe.section(QLatin1Char(':'), 0, 0)
                                                                       : QStringLiteral("Sys1");
        // A came alert whose went half is stored names it as its partner.
        const QDateTime partner = alert.attributes.value(QStringLiteral("_partner")).toDateTime();
        const bool pending = !partner.isValid() || partner.toSecsSinceEpoch() <= 0;
        if (pending && (system.isEmpty() || ofSystem == system))
            texts << alert.attributes.value(QStringLiteral("_text")).toString();
    }
    texts.sort();
    return texts;
}

bool ScreenSharedModelTest::shows(const ScreenFixture& screen, const QStringList& texts)
{
    const bool shown = ScreenFixture::waitFor([&screen, &texts] {
        return alarmTexts(screen) == texts && screen.widget()->property("totalRowCount").toInt() == texts.size() &&
               screen.widget()->property("filteredRowCount").toInt() == texts.size();
    });
    if (!shown) {
        qWarning() << "shown" << alarmTexts(screen) << "counted" << screen.widget()->property("totalRowCount").toInt()
                   << screen.widget()->property("filteredRowCount").toInt() << "expected" << texts;
    }
    return shown;
}

bool ScreenSharedModelTest::tilesAgree(const ScreenFixture& screen)
{
    QMap<QString, int> priorities;
    for (const SimAlert& alert : sim::alerts())
        priorities.insert(alert.attributes.value(QStringLiteral("_text")).toString(),
                          alert.attributes.value(QStringLiteral("_prior")).toInt());
    int all = 0;
    int high = 0;
    const auto counted = [&screen](const char* filterId) {
        const QVariantMap statistics =
            const_cast<ScreenFixture&>(screen).call(QStringLiteral("getFilterStatistics"), {filterId}).toMap();
        return statistics.value(QStringLiteral("%{total}"), -1).toInt();
    };
    const bool agree = ScreenFixture::waitFor([&] {
        const QStringList texts = alarmTexts(screen);
        all = texts.size();
        high = 0;
        for (const QString& text : texts)
            high += priorities.value(text) > 65 ? 1 : 0;
        return counted("AllFilter") == all && counted("HighFilter") == high;
    });
    if (!agree) {
        qWarning() << "rows" << alarmTexts(screen) << "tiles" << counted("AllFilter") << counted("HighFilter")
                   << "expected" << all << high;
    }
    return agree;
}

void ScreenSharedModelTest::systemComesBack_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<bool>("connectedInDelay");

    QTest::newRow("plain views") << false << false;
    // The first screen's panel asks for the system while the monitor still delays it: it
    // is taken, and served with the delay's end, for both views.
    QTest::newRow("plain views, connected in the delay") << false << true;
    // With grouping the inner proxy of each chain filters.
    QTest::newRow("grouped views, connected in the delay") << true << true;
}

void ScreenSharedModelTest::systemComesBack()
{
    QFETCH(bool, grouped);
    QFETCH(bool, connectedInDelay);
    QString error;
    if (grouped) {
        for (ScreenFixture* screen : {m_first.get(), m_second.get()}) {
            QCOMPARE(screen->call(QStringLiteral("applyUserSettings"), {QString::fromLatin1(GroupBySystem)}, error),
                     QVariant(QString()));
            QVERIFY(shows(*screen, activeTexts()));
        }
    }

    SysConnectMonitor* monitor =
        SysConnectMonitor::getInstance(dynamic_cast<const MsgLoggingProducer*>(m_first->widget()));
    // Long enough for the steps made in the delay, where there are any.
    monitor->setReconnectDelay(connectedInDelay ? 5000 : 100);
    QVERIFY2(m_first->host().setSystemConnected(QStringLiteral("Sys2"), false, error), qPrintable(error));
    QVERIFY(shows(*m_first, activeTexts(QStringLiteral("Sys1"))));
    QVERIFY(shows(*m_second, activeTexts(QStringLiteral("Sys1"))));

    QVERIFY2(m_first->host().setSystemConnected(QStringLiteral("Sys2"), true, error), qPrintable(error));
    if (connectedInDelay) {
        // Nothing is asked of a system in its reconnection delay: the request is taken, and
        // the system comes once the delay is over.
        QCOMPARE(m_first->call(QStringLiteral("connectSystem"), {QStringLiteral("Sys2")}, error), QVariant(true));
        QVERIFY(shows(*m_first, activeTexts(QStringLiteral("Sys1"))));
    }
    // Once the delay is over, both screens want the system again and show all of it.
    QVERIFY(shows(*m_first, activeTexts()));
    QVERIFY(shows(*m_second, activeTexts()));
    QCOMPARE(m_second->call(QStringLiteral("getConnectedSystems")), QVariant(QStringList{"Sys1", "Sys2"}));
    monitor->setReconnectDelay(20000);
}

void ScreenSharedModelTest::userRulesWhileOtherViewHoldsSystems()
{
    const auto apply = [this](const char* json) {
        QString error;
        QCOMPARE(m_first->call(QStringLiteral("applyUserSettings"), {QString::fromLatin1(json)}, error),
                 QVariant(QString()));
    };
    // The own system leaves the first view only: the second still holds it in the model.
    apply(R"({"overrideDefaultAutoConnectRules": true, "autoConnectIncludes": ["Sys2"]})");
    QVERIFY(shows(*m_first, activeTexts(QStringLiteral("Sys2"))));
    QVERIFY(shows(*m_second, activeTexts()));
    // It comes back to the first view from the model; the remote system stays shown.
    apply(R"({"overrideDefaultAutoConnectRules": true, "autoConnectIncludes": ["*"]})");
    QVERIFY(shows(*m_first, activeTexts()));
    QVERIFY(shows(*m_second, activeTexts()));
}

void ScreenSharedModelTest::untickedSystemStaysOut_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::newRow("plain view") << false;
    QTest::newRow("grouped view") << true;
}

void ScreenSharedModelTest::untickedSystemStaysOut()
{
    QFETCH(bool, grouped);
    QString error;
    if (grouped) {
        QCOMPARE(m_first->call(QStringLiteral("applyUserSettings"), {QString::fromLatin1(GroupBySystem)}, error),
                 QVariant(QString()));
        QVERIFY(shows(*m_first, activeTexts()));
    }
    QCOMPARE(m_first->call(QStringLiteral("disconnectSystem"), {QStringLiteral("Sys2")}, error), QVariant(true));
    QVERIFY(shows(*m_first, activeTexts(QStringLiteral("Sys1"))));

    // The third system is announced and lost again: the list changes twice.
    for (const char* reason : {"connected", "disconnected"}) {
        const QVariantMap event{{QStringLiteral("reason"), QString::fromLatin1(reason)},
                                {QStringLiteral("systemName"), QStringLiteral("Sys3")},
                                {QStringLiteral("system"), 3}};
        m_first->call(QStringLiteral("sysConnectDist"), {event}, error);
        QCOMPARE(error, QString());
    }
    QCOMPARE(m_first->call(QStringLiteral("getConnectedSystems")), QVariant(QStringList{"Sys1"}));
    QVERIFY(shows(*m_first, activeTexts(QStringLiteral("Sys1"))));
    QVERIFY(shows(*m_second, activeTexts()));
}

void ScreenSharedModelTest::tilesCountTheirScreensRows_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QStringList>("secondList");
    QTest::addColumn<bool>("connectedInDelay");

    QTest::newRow("plain views") << false << QStringList() << false;
    // With grouping the inner proxy of the chain filters the rows.
    QTest::newRow("grouped first view") << true << QStringList() << false;
    // The other screen takes its alarms by a list of data points.
    QTest::newRow("second screen on a list") << false << QStringList{"p1.a", "Sys2:p2.a"} << false;
    // The first screen takes the system back while the monitor still delays it: the
    // second screen finds it in the model when it decides to want it again.
    QTest::newRow("taken back in the delay") << false << QStringList() << true;
}

void ScreenSharedModelTest::tilesCountTheirScreensRows()
{
    QFETCH(bool, grouped);
    QFETCH(QStringList, secondList);
    QFETCH(bool, connectedInDelay);
    QString error;
    // The user settings place the tiles: grouping comes first.
    if (grouped) {
        QCOMPARE(m_first->call(QStringLiteral("applyUserSettings"), {QString::fromLatin1(GroupBySystem)}, error),
                 QVariant(QString()));
    }
    for (ScreenFixture* screen : {m_first.get(), m_second.get()}) {
        QVERIFY(screen->setProperty("showFilterView", QStringLiteral("Top")));
        QVERIFY(screen->setProperty("filterSetDps", QStringList{QStringLiteral("SharedSet")}));
    }
    QVERIFY(tilesAgree(*m_first));
    if (!secondList.isEmpty()) {
        QCOMPARE(m_second->call(QStringLiteral("connectDps"), {secondList}, error), QVariant(true));
        const AlarmsProxyModel* proxy = qobject_cast<const AlarmsProxyModel*>(m_second->model());
        QVERIFY(proxy && proxy->isConnectedToDps());
    }
    QVERIFY(tilesAgree(*m_second));

    // The first screen unticks the remote system, which the second keeps in the model.
    QCOMPARE(m_first->call(QStringLiteral("disconnectSystem"), {QStringLiteral("Sys2")}, error), QVariant(true));
    QVERIFY(shows(*m_first, activeTexts(QStringLiteral("Sys1"))));
    QVERIFY(tilesAgree(*m_first));
    QVERIFY(tilesAgree(*m_second));

    // The system is lost: neither screen shows it.
    SysConnectMonitor* monitor =
        SysConnectMonitor::getInstance(dynamic_cast<const MsgLoggingProducer*>(m_first->widget()));
    monitor->setReconnectDelay(connectedInDelay ? 5000 : 100);
    QVERIFY2(m_first->host().setSystemConnected(QStringLiteral("Sys2"), false, error), qPrintable(error));
    QVERIFY(shows(*m_first, activeTexts(QStringLiteral("Sys1"))));
    QVERIFY(tilesAgree(*m_first));
    QVERIFY(tilesAgree(*m_second));
    // It comes back: the automatic connection takes it again for both screens.
    QVERIFY2(m_first->host().setSystemConnected(QStringLiteral("Sys2"), true, error), qPrintable(error));
    if (connectedInDelay) {
        // Nothing is asked of a system in its reconnection delay: the request is taken, and
        // the system comes once the delay is over.
        QCOMPARE(m_first->call(QStringLiteral("connectSystem"), {QStringLiteral("Sys2")}, error), QVariant(true));
        QVERIFY(tilesAgree(*m_first));
    }
    QVERIFY(shows(*m_first, activeTexts()));
    if (secondList.isEmpty())
        QVERIFY(shows(*m_second, activeTexts()));
    QVERIFY(tilesAgree(*m_first));
    QVERIFY(tilesAgree(*m_second));
    monitor->setReconnectDelay(20000);

    // Unticked and ticked again while the other screen keeps it in the model.
    QCOMPARE(m_first->call(QStringLiteral("disconnectSystem"), {QStringLiteral("Sys2")}, error), QVariant(true));
    QVERIFY(shows(*m_first, activeTexts(QStringLiteral("Sys1"))));
    QVERIFY(tilesAgree(*m_first));
    QCOMPARE(m_first->call(QStringLiteral("connectSystem"), {QStringLiteral("Sys2")}, error), QVariant(true));
    QVERIFY(shows(*m_first, activeTexts()));
    QVERIFY(tilesAgree(*m_first));
    QVERIFY(tilesAgree(*m_second));
}

QTEST_MAIN(ScreenSharedModelTest)
#include "tst_screensharedmodel.moc"
