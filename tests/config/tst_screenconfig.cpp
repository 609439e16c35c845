/*
 * Checks how an alarm screen configuration is read, from a simulated datapoint or straight from
 * JSON text, and what it holds after success or failure. Before a test function or data row runs,
 * init builds a fresh simulated system with the datapoint Cfg1 and a project without plug-ins;
 * cleanup takes both down again. The document tests write JSON with setConfig, let fillFromDp read
 * it back and then look at the result, the error text and the shared log. The proxy tests skip the
 * datapoint and parse JSON values directly.
 */
#include "AlarmScreenConfiguration.h"
#include "ConfigTestHelpers.h"
#include "ConfigTestLog.h"
#include "PluginProject.h"
#include "Sim.h"
#include "SynchDpAccess.h"

#include <QtTest>

namespace {
const QString columns = QStringLiteral(
    "{\"columns\": [{\"id\": \"SystemName\", \"title\": \"System\"}, {\"id\": \"AddValue1\", \"title\": \"Value\"}]}");
}

// The basic configuration of an alarm screen and its proxy model configuration.
class ScreenConfigTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void emptyName();
    void readFromDp();
    void documentErrors_data();
    void documentErrors();
    void failedReadDropsEarlierContent();
    void handlersBeforeAFailureStay();
    void proxyColumns_data();
    void proxyColumns();
    void proxyEquality();
    void proxyEmbeddedFilters();

private:
    // Writes the text into the element that fillFromDp reads for Cfg1. A failed write is recorded
    // as a test failure, but QVERIFY returns from this helper alone, so the calling test still
    // goes on.
    void setConfig(const QString& text);

    // Passed by address to the configurations under test, which are locals of the test functions,
    // so it outlives them. init empties it, so checks on critical messages see nothing from an
    // earlier test.
    ConfigTestLog m_log;
    // Owned here: created in init, deleted in cleanup and null in between.
    PluginProject* m_project = nullptr;
};

void ScreenConfigTest::init()
{
    sim::reset();
    sim::addSystem(1, QStringLiteral("Sys"), true);
    sim::addType(QStringLiteral("ScreenConfig"), {{QStringLiteral("ConfigJSON"), TEXT_VAR}});
    sim::addDp(QStringLiteral("Cfg1"), QStringLiteral("ScreenConfig"));
    // The timeout is set through the class and not through an object, so deleting the project does
    // not undo it; cleanup sets it to 10000.
    SynchDpAccess::setCallbackTimeout(2000);
    m_project = new PluginProject;
    m_project->addFolder(QStringLiteral("p1"), QStringList());
    m_project->usePaths({QStringLiteral("p1")}, QStringLiteral("inst"));
    m_log.clear();
}

void ScreenConfigTest::cleanup()
{
    delete m_project;
    m_project = nullptr;
    sim::reset();
    SynchDpAccess::setCallbackTimeout(10000);
}

void ScreenConfigTest::setConfig(const QString& text)
{
    QVERIFY(sim::setValue(QStringLiteral("Cfg1.ConfigJSON"), text));
}

// An empty name is a valid request: fillFromDp succeeds and leaves no error text and no handlers.
// The flag proves that the call did something, since it is true after construction and false
// afterwards.
void ScreenConfigTest::emptyName()
{
    AlarmScreenConfiguration configuration(&m_log);
    QVERIFY(configuration.getMouseProcessorConfig().isProcessByEwo());
    QVERIFY(configuration.fillFromDp(QString()));
    QVERIFY(!configuration.getMouseProcessorConfig().isProcessByEwo());
    QVERIFY(configuration.getEwoEventProcessor(QStringLiteral("mouseEvent")).isNull());
    QVERIFY(configuration.getErrorText().isEmpty());
}

void ScreenConfigTest::readFromDp()
{
    setConfig(QStringLiteral(
        "{\"Version\": 2, \"ProxyModelConfiguration\": %1,"
        " \"EwoEventsProcessing\": {\"mouseEvent\": {\"ctrlLib\": \"lib.ctl\", \"ctrlFunc\": \"onMouse\"}},"
        " \"SpecificOptions\": {\"label\": \"Stra\u00dfe \u20ac\"},"
        " \"wildcards\": {\"matchZeroOrMoreChars\": \"#\"}}")
                  .arg(columns));
    AlarmScreenConfiguration configuration(&m_log);
    QVERIFY2(configuration.fillFromDp(QStringLiteral("Cfg1")), qPrintable(configuration.getErrorText()));
    QVERIFY(configuration.minimumConfigAvailable());
    QCOMPARE(configuration.getProxyModelConfig().getColumns().size(), 2);

    const QSharedPointer<CtrlFunctionSpec> handler = configuration.getEwoEventProcessor(QStringLiteral("mouseEvent"));
    QVERIFY(!handler.isNull());
    QCOMPARE(handler->getCtrlFunc(), QStringLiteral("onMouse"));
    // Event names are looked up with exact case, and an event that the document does not mention
    // gives a null pointer, not an empty handler.
    QVERIFY(configuration.getEwoEventProcessor(QStringLiteral("MouseEvent")).isNull());
    QVERIFY(configuration.getEwoEventProcessor(QStringLiteral("newAlarmRaised")).isNull());
    // A copy shares the handler objects.
    const AlarmScreenConfiguration copy(configuration);
    // QCOMPARE on the shared pointers compares addresses, so a second handler with equal content
    // would not pass.
    QCOMPARE(copy.getEwoEventProcessor(QStringLiteral("mouseEvent")), handler);

    // Texts beyond Latin-1 reach the parser unchanged.
    QCOMPARE(configuration.getSpecificOptions().getOption(QStringLiteral("label")).toString(),
             QStringLiteral("Stra\u00dfe \u20ac"));
}

void ScreenConfigTest::documentErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // Parse failures carry the datapoint name in front, so the expected texts depend on the name
    // Cfg1 used in init and documentErrors.
    const QString prefix = QStringLiteral("Parsing basic config from DP Cfg1 failed: ");
    QTest::newRow("empty text") << QString() << prefix + QStringLiteral("illegal value");
    QTest::newRow("array") << QStringLiteral("[]") << prefix + QStringLiteral("the root of alarm screen JSON configuration is not object");
    QTest::newRow("version lower case") << QStringLiteral("{\"version\": 1}")
                                        << prefix + QStringLiteral("Unexpected key version in <root>. No parser found for such value.");
    QTest::newRow("version text") << QStringLiteral("{\"Version\": \"1\"}")
                                  << prefix + QStringLiteral("The value of <root>.Version is not number");
    QTest::newRow("handler without function")
        << QStringLiteral("{\"EwoEventsProcessing\": {\"mouseEvent\": {\"ctrlLib\": \"lib.ctl\"}}}")
        << prefix + QStringLiteral("empty ctrlFunc for non-empty ctrlLib at <root>.EwoEventsProcessing.mouseEvent");
    // Both values have the wrong type, yet the error names wildcards. Document order and key order
    // would both put EwoEventsProcessing first, so this row pins that wildcards are read before
    // the handlers.
    QTest::newRow("wildcards first")
        << QStringLiteral("{\"EwoEventsProcessing\": 3, \"wildcards\": 4}")
        << prefix + QStringLiteral("the value of <root>.wildcards is not object");
    QTest::newRow("nested source")
        << QStringLiteral("{\"ProxyModelConfiguration\": {\"AlarmModelConfiguration\": {\"AlarmSourceConfiguration\":"
                          " {\"maxWaitForDpGet\": 0}}}}")
        << prefix + QStringLiteral("the value for <root>.ProxyModelConfiguration.AlarmModelConfiguration."
                                   "AlarmSourceConfiguration.maxWaitForDpGet must be positive, but it is 0");
}

void ScreenConfigTest::documentErrors()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    setConfig(text);
    AlarmScreenConfiguration configuration(&m_log);
    QVERIFY(!configuration.fillFromDp(QStringLiteral("Cfg1")));
    QCOMPARE(configuration.getErrorText(), error);
    // A document that was read but not accepted is reported through the error text and not as a
    // critical message; failedReadDropsEarlierContent shows that a failed read does log one.
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), QStringList());
}

void ScreenConfigTest::failedReadDropsEarlierContent()
{
    setConfig(QStringLiteral(
        "{\"EwoEventsProcessing\": {\"mouseEvent\": {\"ctrlLib\": \"lib.ctl\", \"ctrlFunc\": \"f\"}}}"));
    AlarmScreenConfiguration configuration(&m_log);
    QVERIFY(configuration.fillFromDp(QStringLiteral("Cfg1")));
    QVERIFY(!configuration.getEwoEventProcessor(QStringLiteral("mouseEvent")).isNull());

    // The simulation has no datapoint named Missing, so the read itself fails. The first,
    // successful read is needed: without a stored handler the null check below would prove
    // nothing.
    QVERIFY(!configuration.fillFromDp(QStringLiteral("Missing")));
    QVERIFY(configuration.getEwoEventProcessor(QStringLiteral("mouseEvent")).isNull());
    QVERIFY(!configuration.getErrorText().isEmpty());
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical).constLast(),
             QStringLiteral("Reading DPE value for AlarmScreenConfiguration failed: ") + configuration.getErrorText());
}

void ScreenConfigTest::handlersBeforeAFailureStay()
{
    AlarmScreenConfiguration configuration(&m_log);
    // The handlers are met in the order customAction, mouseEvent, newAlarmRaised. The second has a
    // ctrlFunc but no ctrlLib and stops the parse, so the first stays stored, the second is not
    // stored and the third is not reached.
    QVERIFY(!configuration.parseConfigText(QStringLiteral(
        "{\"EwoEventsProcessing\": {\"customAction\": {\"ctrlLib\": \"a\", \"ctrlFunc\": \"b\"},"
        " \"mouseEvent\": {\"ctrlFunc\": \"f\"}, \"newAlarmRaised\": {\"ctrlLib\": \"a\", \"ctrlFunc\": \"b\"}}}")));
    QVERIFY(!configuration.getEwoEventProcessor(QStringLiteral("customAction")).isNull());
    QVERIFY(configuration.getEwoEventProcessor(QStringLiteral("mouseEvent")).isNull());
    QVERIFY(configuration.getEwoEventProcessor(QStringLiteral("newAlarmRaised")).isNull());
}

void ScreenConfigTest::proxyColumns_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("columnCount");
    QTest::newRow("no columns") << QStringLiteral("{}") << QString() << 0;
    QTest::newRow("empty columns") << QStringLiteral("{\"columns\": []}") << QString() << 0;
    QTest::newRow("two columns") << columns << QString() << 2;
    // Column numbers in the message start at 0, so # 1 is the second entry. The first one has been
    // stored by then, which gives a count of 1.
    QTest::newRow("second fails") << QStringLiteral("{\"columns\": [{\"id\": \"SystemName\"}, {\"id\": 5}]}")
                                  << QStringLiteral("error parsing column # 1 for p.columns: the value of p.columns.id is not string")
                                  << 1;
    // The column is well formed and is counted, although its unknown id makes the parse fail. The
    // message names the column by its title.
    QTest::newRow("unknown property") << QStringLiteral("{\"columns\": [{\"id\": \"NoSuch\", \"title\": \"T\"}]}")
                                      << QStringLiteral("unknown alarm property 'NoSuch' for column 'T'") << 1;
    QTest::newRow("columns object") << QStringLiteral("{\"columns\": {}}")
                                    << QStringLiteral("the value of p.columns is not array") << 0;
}

void ScreenConfigTest::proxyColumns()
{
    QFETCH(QString, json);
    QFETCH(QString, error);
    QFETCH(int, columnCount);
    ProxyModelConfiguration configuration(&m_log);
    // An empty expected error stands for success, so one data column decides both the return value
    // and isValid.
    QCOMPARE(configuration.parse(QStringList{QStringLiteral("p")}, configtest::json(json)), error.isEmpty());
    QCOMPARE(configuration.isValid(), error.isEmpty());
    QCOMPARE(configuration.getErrorText(), error);
    QCOMPARE(configuration.getColumns().size(), columnCount);
    if (QTest::currentDataTag() == QLatin1String("unknown property"))
        QVERIFY(configuration.isError());
}

void ScreenConfigTest::proxyEquality()
{
    ProxyModelConfiguration one(&m_log);
    ProxyModelConfiguration two(&m_log);
    QVERIFY(one.parse(QStringList(), configtest::json(columns)));
    QVERIFY(two.parse(QStringList(), configtest::json(columns)));
    // Separately parsed columns make two configurations unequal even when the text is the same,
    // while a copy equals its source.
    QVERIFY(!(one == two));
    const ProxyModelConfiguration copy(one);
    QVERIFY(copy == one);

    // Without columns the two compare as equal, although one now has a header format and the other
    // has none: that format takes no part in the comparison.
    QVERIFY(one.parse(QStringList(), configtest::json(QStringLiteral("{\"oldColumnHeaderFormat\": \"Old %1\"}"))));
    QVERIFY(two.parse(QStringList(), configtest::json(QStringLiteral("{}"))));
    QVERIFY(one == two);
    QVERIFY(one.parse(QStringList(), configtest::json(QStringLiteral("{}"))));
    QCOMPARE(one.m_oldColumnHeaderFormat, QString());

    // The two parses fail on different keys, yet the configurations still compare as equal.
    QVERIFY(!one.parse(QStringList(), configtest::json(QStringLiteral("{\"columns\": 1}"))));
    QVERIFY(!two.parse(QStringList(), configtest::json(QStringLiteral("{\"oldColumnHeaderFormat\": 1}"))));
    QVERIFY(one == two);
}

void ScreenConfigTest::proxyEmbeddedFilters()
{
    ProxyModelConfiguration configuration(&m_log);
    configuration.setDisplayEmbeddedFilterWarning(true);
    QVERIFY(configuration.getDisplayEmbeddedFilterWarning());
    QVERIFY(configuration.m_modelConfig.m_displayEmbeddedFiltersWarning);

    SourceAndFilter filter(new FilterRuleContainer(WildcardConfig(&m_log), QList<FilterRuleSet>(), true),
                           QStringLiteral("embedded"));
    filter.systems = QStringList{QStringLiteral("Sys")};
    filter.sourceMode = Constants::ArchiveValarch;
    configuration.applyEmbeddedFilters(filter);
    const SourceAndFilter& applied = configuration.m_modelConfig.m_embeddedFilters;
    // Equal data() pointers mean that the filter container is shared and not cloned; the name,
    // systems and source mode travel along with it.
    QCOMPARE(applied.data(), filter.data());
    QCOMPARE(applied.name, QStringLiteral("embedded"));
    QCOMPARE(applied.systems, filter.systems);
    QCOMPARE(applied.sourceMode, Constants::ArchiveValarch);
}

// Runs without a GUI application. The moc output is included below because the Q_OBJECT class is
// defined in a source file and not in a header.
QTEST_GUILESS_MAIN(ScreenConfigTest)
#include "tst_screenconfig.moc"
