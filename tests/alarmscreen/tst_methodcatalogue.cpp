#include "ScreenFixture.h"

#include "BaseExternWidget.h"
#include "Sim.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {
// Two systems with one pending alert each; the configuration connects both.
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}, {"number": 2, "name": "Sys2"}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Plant": {"a": "bool"}},
    "dps": [{"name": "CatCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {
                        "autoConnectIncludes": ["*"], "archiveSource": "ArchiveValarch"}},
                    "columns": [{"id": "Text", "title": "Text"}, {"id": "Priority", "title": "Prio"}]},
                "UserSettings": {"visibleColumns": [{"columnTitle": "Text", "width": 100, "visible": "always"},
                                                    {"columnTitle": "Prio", "width": 50, "visible": "always"}]}}}},
            {"name": "p1", "type": "Plant"}, {"name": "p3", "type": "Plant", "system": "Sys2"}],
    "alerts": [
        {"dpe": "p1.a", "came": -50, "attributes": {"_text": "one", "_prior": 90}},
        {"dpe": "Sys2:p3.a", "came": -40, "attributes": {"_text": "two", "_prior": 70}}]
})";

// The basic configuration of rows that need alarms on the screen, and their number.
const QString Config = QStringLiteral("CatCfg");
const int ConfigRows = 2;

// Every method the host object dispatches: the 53 of its method list and the five
// that the list does not declare.
const QStringList Catalogue{
    "connectSystem", "disconnectSystem", "getConnectedSystems", "connectDps", "disconnectDps", "queryArchived",
    "queryArchivedDps", "setFixedDpNames", "test_compareActiveAlarms", "test_isPauseModeEnabled",
    "test_pauseAlarmScreen", "test_resumeAlarmScreen", "getAllProperties", "getTableColumns",
    "getColumnVisibilityNames", "getReducedColumnVisibilityNames", "toggleTableColumnVisibility",
    "showAllTableColumns", "getTableRowAsString", "test_hasSystemAlarms", "getAllRowsData", "getSelectedRowsData",
    "getVisibleRowsData", "getForAcknowledgementAll", "getForAcknowledgementSelected",
    "getForAcknowledgementAllGone", "applyUserSettings", "getUserSettings", "getFilter", "applyFilter",
    "applyEmbeddedFilter", "getFilterStatistics", "exportToCsv", "getAllActions", "setFixedActionState",
    "resetFixedActionState", "setActionEnabled", "ownerPanelReady", "setQueryFilterParams", "addCustomButton",
    "getSpecificOption", "getUniqueId", "setOracleRdbPass", "sysConnectDist", "getSourceStatistics", "setActivated",
    "debugPrintCounts", "enableAutoFooter", "setFooterText", "isViewFiltered", "enableAckBtn", "scrollTo",
    "scrollToTop", "getSourceMode", "getFooterText", "updateFooterText", "enableWarningPopup",
    "toggleSelectedFilterViewFilter"};

// Methods whose handlers and rows come with the other areas' work. Until then a row
// of such a method is skipped when the method is not dispatched, and the method need
// not have rows; empty this list once every area's rows are in the table.
const QStringList Pending{
    "connectDps", "disconnectDps", "queryArchived", "queryArchivedDps", "setFixedDpNames", "getAllProperties",
    "getTableColumns", "toggleTableColumnVisibility", "showAllTableColumns", "getTableRowAsString",
    "getAllRowsData", "getSelectedRowsData", "getVisibleRowsData", "getUserSettings", "getFilter", "applyFilter",
    "getFilterStatistics", "setQueryFilterParams", "scrollTo", "scrollToTop",
    // handled, rows with their area
    "connectSystem", "disconnectSystem", "getConnectedSystems", "test_isPauseModeEnabled", "test_pauseAlarmScreen",
    "test_resumeAlarmScreen", "getColumnVisibilityNames", "getReducedColumnVisibilityNames",
    "getForAcknowledgementAll", "getForAcknowledgementSelected", "getForAcknowledgementAllGone", "getAllActions",
    "setFixedActionState", "resetFixedActionState", "setActionEnabled", "addCustomButton", "getSpecificOption",
    "setOracleRdbPass", "sysConnectDist", "getSourceStatistics", "setActivated", "debugPrintCounts",
    "enableAutoFooter", "isViewFiltered", "enableAckBtn", "getSourceMode", "getFooterText", "updateFooterText",
    "toggleSelectedFilterViewFilter", "exportToCsv"};

const QVariant None;
const QVariant Missing(QStringLiteral("Missing argument"));
const QVariant Invalid(QStringLiteral("Invalid argument"));

// One call of the catalogue table: the screen's basic configuration (empty: none, so
// no alarms), the method and its arguments, the result and the error text expected.
// A result that is a regular expression is matched against the result's text.
struct Call
{
    const char* tag;
    QString config;
    QString method;
    QVariantList arguments;
    QVariant result;
    QString error;
};

// The description the platform's count check leaves for the call.
QString countError(const QString& method, const QVariantList& arguments, int count)
{
    QString error;
    BaseExternWidget::hasNumArgs(method, arguments, count, error);
    return error;
}

QString unknown(const QString& method)
{
    return QStringLiteral("Unknown method %1 for this EWO").arg(method);
}

QList<Call> catalogueTable()
{
    const QVariantMap mapping{{QStringLiteral("a"), 1}};
    const QDateTime time(QDate(2024, 5, 1), QTime(10, 0));
    QList<Call> calls;
    auto add = [&calls](const char* tag, const QString& config, const QString& method, const QVariantList& arguments,
                        const QVariant& result, const QString& error) {
        calls.append(Call{tag, config, method, arguments, result, error});
    };
    // A count check that fails; the result is the method's count-failure result.
    auto addCount = [&add](const char* tag, const QString& method, const QVariantList& arguments, int count,
                           const QVariant& result) {
        add(tag, QString(), method, arguments, result, countError(method, arguments, count));
    };

    // ---- dispatch: exact, case-sensitive names
    add("unknown: case differs", QString(), "connectsystem", {"Sys1"}, false, unknown("connectsystem"));
    add("unknown: no such method", QString(), "frobnicate", {}, false, unknown("frobnicate"));
    add("unknown: empty name", QString(), "", {}, false, unknown(""));
    add("unknown: trailing blank", QString(), "getUniqueId ", {}, false, unknown("getUniqueId "));
    add("unknown: handler name", QString(), "invokeGetUniqueId", {}, false, unknown("invokeGetUniqueId"));

    // ---- self-test and panel/identity
    addCount("test_compareActiveAlarms: no argument", "test_compareActiveAlarms", {}, 1, None);
    addCount("test_compareActiveAlarms: two arguments", "test_compareActiveAlarms", {"a", "b"}, 1, None);
    add("test_compareActiveAlarms: started", Config, "test_compareActiveAlarms", {"request"}, true, "");
    add("test_compareActiveAlarms: request converted", QString(), "test_compareActiveAlarms", {mapping}, true, "");
    addCount("test_hasSystemAlarms: no argument", "test_hasSystemAlarms", {}, 1, None);
    addCount("test_hasSystemAlarms: two arguments", "test_hasSystemAlarms", {"Sys1", "Sys2"}, 1, None);
    add("test_hasSystemAlarms: own system", Config, "test_hasSystemAlarms", {"Sys1"}, true, "");
    add("test_hasSystemAlarms: remote system", Config, "test_hasSystemAlarms", {"Sys2"}, true, "");
    add("test_hasSystemAlarms: unknown system", Config, "test_hasSystemAlarms", {"Sys3"}, false, "");
    add("test_hasSystemAlarms: case differs", Config, "test_hasSystemAlarms", {"sys2"}, false, "");
    add("test_hasSystemAlarms: number converted", Config, "test_hasSystemAlarms", {2}, false, "");
    add("test_hasSystemAlarms: empty screen", QString(), "test_hasSystemAlarms", {"Sys1"}, false, "");
    add("ownerPanelReady", Config, "ownerPanelReady", {}, Config, "");
    add("ownerPanelReady: no data point", QString(), "ownerPanelReady", {}, QString(), "");
    add("ownerPanelReady: arguments unchecked", Config, "ownerPanelReady", {"x", 1}, Config, "");
    add("getUniqueId", QString(), "getUniqueId", {},
        QRegularExpression(QStringLiteral("^DRAVIK_EWO_[1-9a-f][0-9a-f]*$")), "");
    add("getUniqueId: arguments unchecked", QString(), "getUniqueId", {1},
        QRegularExpression(QStringLiteral("^DRAVIK_EWO_[1-9a-f][0-9a-f]*$")), "");

    // ---- the count check: the platform's description stays untouched
    addCount("count: too few", "enableWarningPopup", {}, 1, Missing);
    addCount("count: too many", "enableWarningPopup", {true, false}, 1, Missing);
    addCount("count: result false", "getSpecificOption", {}, 1, false);
    addCount("count: description as result", "queryArchived", {time, time}, 3,
             countError("queryArchived", {time, time}, 3));

    // ---- optional arguments
    add("optional: required one missing", QString(), "applyUserSettings", {},
        "argument # 1 (jsonString) is missing in call of applyUserSettings() method",
        "argument # 1 (jsonString) is missing in call of applyUserSettings() method");
    add("optional: required one without value", QString(), "applyUserSettings", {QVariant(), 1},
        "the value for argument # 1 (jsonString) is required for call of applyUserSettings() method",
        "the value for argument # 1 (jsonString) is required for call of applyUserSettings() method");
    add("optional: default completed", QString(), "applyUserSettings", {"{\"Version\": 1}"}, QString(), "");
    add("optional: value without value takes the default", QString(), "applyUserSettings",
        {"{\"Version\": 1}", QVariant()}, QString(), "");
    add("optional: given value checked", QString(), "applyUserSettings", {"{\"Version\": 1}", 4},
        "unexpected value 4 for DefaultFilterAction", "unexpected value 4 for DefaultFilterAction");
    add("optional: defaults of an empty call", QString(), "applyEmbeddedFilter", {}, Missing,
        "applyEmbeddedFilter: the jsonText argument cannot be empty");
    add("optional: default for a value without value", QString(), "applyEmbeddedFilter", {QVariant(), true},
        Missing, "applyEmbeddedFilter: the jsonText argument cannot be empty");
    add("optional: further values left alone", QString(), "setFooterText", {"text", "extra"}, None, "");

    // ---- data role of row data
    add("data role: unexpected text", Config, "getAllRowsData", {"row"}, None,
        "getAllRowsData: unexpected value 'row' for argument, expected one of 'edit' of 'display'");
    add("data role: text with blanks", Config, "getVisibleRowsData", {" edit"}, None,
        "getVisibleRowsData: unexpected value ' edit' for argument, expected one of 'edit' of 'display'");
    add("data role: not a string", Config, "getSelectedRowsData", {mapping}, None,
        "getSelectedRowsData: the argument is not string");

    // ---- time arguments
    add("time: start no time", QString(), "queryArchived", {5, time, QStringList{"Sys1"}},
        "The first argument (startTime) is not a time: 5", "The first argument (startTime) is not a time: 5");
    add("time: end no time", QString(), "queryArchivedDps", {time, true, QStringList{"p1"}},
        "The second argument (endTime) is not a time: true", "The second argument (endTime) is not a time: true");
    return calls;
}
} // namespace

// The method catalogue of the alarm screen's host object, called through invokeMethod
// of the loaded plug-in as a panel script calls it: results and error texts for valid
// arguments, wrong counts and wrong types, and the argument routines the methods share.
class MethodCatalogueTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void catalogueCovered();
    void calls_data();
    void calls();
    void optionalArgumentsFilled_data();
    void optionalArgumentsFilled();
    void dataRoles_data();
    void dataRoles();
    void timeSpec_data();
    void timeSpec();
    void uniqueIdPerHostObject();

private:
    // Sets the basic configuration and waits for its alarms.
    bool configure(const QString& config);
    // Calls the method; skips the test when it belongs to a pending area and is not dispatched yet.
    QVariant call(const QString& method, const QVariantList& arguments, QString& error, bool& skipped);

    std::unique_ptr<ScreenFixture> m_screen;
};

void MethodCatalogueTest::initTestCase()
{
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
}

void MethodCatalogueTest::init()
{
    m_screen = std::make_unique<ScreenFixture>();
    QString error;
    QVERIFY2(m_screen->place(error), qPrintable(error));
}

void MethodCatalogueTest::cleanup()
{
    m_screen.reset();
    // Self-tests still running dispose of themselves when their answers come.
    QVERIFY(sim::waitForIdle());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool MethodCatalogueTest::configure(const QString& config)
{
    if (config.isEmpty())
        return true;
    m_screen->setProperty("basicConfigDp", config);
    return ScreenFixture::waitFor(
        [this] { return m_screen->model() && m_screen->model()->rowCount() == ConfigRows; });
}

QVariant MethodCatalogueTest::call(const QString& method, const QVariantList& arguments, QString& error,
                                   bool& skipped)
{
    const QVariant result = m_screen->call(method, arguments, error);
    skipped = Pending.contains(method) && result == QVariant(false) && error == unknown(method);
    return result;
}

void MethodCatalogueTest::catalogueCovered()
{
    QCOMPARE(Catalogue.size(), 58);
    QCOMPARE(QSet<QString>(Catalogue.cbegin(), Catalogue.cend()).size(), 58);
    // Every declared method is in the catalogue.
    for (const QString& declaration : m_screen->object()->methodList()) {
        const QString name = declaration.section(QLatin1Char('('), 0, 0).section(QLatin1Char(' '), -1);
        QVERIFY2(Catalogue.contains(name), qPrintable(name));
    }
    QSet<QString> tabled;
    for (const Call& call : catalogueTable())
        tabled.insert(call.method);
    for (const QString& method : Catalogue)
        QVERIFY2(tabled.contains(method) || Pending.contains(method), qPrintable(method + " has no rows"));
}

void MethodCatalogueTest::calls_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QString>("error");
    for (const Call& call : catalogueTable())
        QTest::newRow(call.tag) << call.config << call.method << call.arguments << call.result << call.error;
}

void MethodCatalogueTest::calls()
{
    QFETCH(QString, config);
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(QVariant, result);
    QFETCH(QString, error);
    QVERIFY(configure(config));
    QString actualError;
    bool skipped = false;
    const QVariant actual = call(method, arguments, actualError, skipped);
    if (skipped)
        QSKIP("the method's handler is not dispatched in this build");
    if (result.type() == QVariant::RegularExpression) {
        QCOMPARE(actual.type(), QVariant::String);
        QVERIFY2(result.toRegularExpression().match(actual.toString()).hasMatch(), qPrintable(actual.toString()));
    } else {
        QCOMPARE(actual, result);
    }
    QCOMPARE(actualError, error);
}

void MethodCatalogueTest::optionalArgumentsFilled_data()
{
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("footer");
    QTest::newRow("default") << QVariantList() << QString();
    QTest::newRow("given") << QVariantList{"given"} << "given";
    QTest::newRow("no value") << QVariantList{QVariant()} << QString();
    QTest::newRow("further values") << QVariantList{"first", "second"} << "first";
}

void MethodCatalogueTest::optionalArgumentsFilled()
{
    // Defaults fill what the call leaves out or passes without value.
    QFETCH(QVariantList, arguments);
    QFETCH(QString, footer);
    QVERIFY(configure(Config));
    m_screen->call(QStringLiteral("setFooterText"), {QStringLiteral("before")});
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("setFooterText"), arguments, error), None);
    QCOMPARE(error, QString());
    QCOMPARE(m_screen->call(QStringLiteral("getFooterText")), QVariant(footer));
}

void MethodCatalogueTest::dataRoles_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("property");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("same");
    // The format decides, ignoring case; an empty one leaves the widget's role.
    for (const char* method : {"getAllRowsData", "getVisibleRowsData"}) {
        const QString name = QString::fromLatin1(method);
        QTest::addRow("%s DISPLAY", method) << name << 0 << "DISPLAY" << "display";
        QTest::addRow("%s Edit", method) << name << 1 << "Edit" << "edit";
        QTest::addRow("%s empty, edit role", method) << name << 0 << "" << "edit";
        QTest::addRow("%s empty, display role", method) << name << 1 << "" << "display";
        QTest::addRow("%s no value, display role", method) << name << 1 << QString() << "display";
    }
}

void MethodCatalogueTest::dataRoles()
{
    QFETCH(QString, method);
    QFETCH(int, property);
    QFETCH(QString, format);
    QFETCH(QString, same);
    QVERIFY(configure(Config));
    QVERIFY(m_screen->setProperty("alarmDataRole", property));
    QString error;
    bool skipped = false;
    const QVariant reference = call(method, {same}, error, skipped);
    if (skipped)
        QSKIP("the method's handler is not dispatched in this build");
    QCOMPARE(error, QString());
    QCOMPARE(reference.toList().size(), ConfigRows);
    // The two roles give different row data (the priority as number and as text).
    const QVariant other = call(method, {same == QLatin1String("edit") ? "display" : "edit"}, error, skipped);
    QVERIFY(other != reference);
    const QVariantList arguments = format.isNull() ? QVariantList{QVariant()} : QVariantList{format};
    QCOMPARE(call(method, arguments, error, skipped), reference);
    QCOMPARE(error, QString());
}

void MethodCatalogueTest::timeSpec_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QDateTime>("expected");
    const QDate day(2024, 5, 1);
    QTest::newRow("UTC") << "UTC" << QDateTime(day, QTime(10, 0), Qt::UTC);
    QTest::newRow("local time") << "LocalTime" << QDateTime(day, QTime(10, 0), Qt::LocalTime);
}

void MethodCatalogueTest::timeSpec()
{
    // A time the script passes is read in the widget's time spec, its clock time kept:
    // the value-archive query reads the history from that moment.
    QFETCH(QString, spec);
    QFETCH(QDateTime, expected);
    QVERIFY(configure(Config));
    QString error;
    QVERIFY2(m_screen->host().setWidgetProperty(QStringLiteral("timeSpec"), spec, error), qPrintable(error));
    // A clock time without a spec of its own; UTC it would be another moment.
    const QDateTime start(QDate(2024, 5, 1), QTime(10, 0), Qt::OffsetFromUTC, 3 * 3600);
    const QDateTime end = start.addSecs(3600);
    bool skipped = false;
    const int queriesBefore = sim::queryTexts().size();
    const QVariant result = call(QStringLiteral("queryArchived"), {start, end, QStringList{"Sys1"}}, error, skipped);
    if (skipped)
        QSKIP("the method's handler is not dispatched in this build");
    Q_UNUSED(result)
    const QStringList queries = sim::queryTexts().mid(queriesBefore);
    QVERIFY(!queries.isEmpty());
    // The archive query's time range starts at the expected moment, in the platform's writing.
    const QString written = expected.toLocalTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"));
    QVERIFY2(queries.last().contains(written), qPrintable(queries.last() + " lacks " + written));
}

void MethodCatalogueTest::uniqueIdPerHostObject()
{
    // One text per host object, the same on every call, another for another object.
    const QString id = m_screen->call(QStringLiteral("getUniqueId")).toString();
    QCOMPARE(m_screen->call(QStringLiteral("getUniqueId")).toString(), id);
    QCOMPARE(id, QStringLiteral("DRAVIK_EWO_%1")
                     .arg(reinterpret_cast<quintptr>(static_cast<QObject*>(m_screen->object())), 0, 16));
    ScreenFixture other;
    QString error;
    QVERIFY2(other.place(error), qPrintable(error));
    QVERIFY(other.call(QStringLiteral("getUniqueId")).toString() != id);
}

QTEST_MAIN(MethodCatalogueTest)
#include "tst_methodcatalogue.moc"
