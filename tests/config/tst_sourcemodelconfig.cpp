/*
 * Parses JSON into the alarm source configuration and into the alarm model configuration that
 * contains it, and pins defaults, accepted ranges, exact error texts and comparison results.
 * Before a test function or data row, init sets up a project without plug-ins, because source
 * configurations compare as unequal when plug-ins cannot be loaded. Most checks parse a JSON
 * fragment and then read members and getters directly. Pairs are compared with ==, and for the
 * model also with canShareCource and explainDiff, which do not weigh the same settings.
 */
#include "AlarmModelConfiguration.h"
#include "AlarmSourceConfiguration.h"
#include "ConfigTestHelpers.h"
#include "ConfigTestLog.h"
#include "PluginProject.h"
#include "Sim.h"

#include <QThread>
#include <QtTest>

namespace {
// Used in two ways: split by pathOf it is the path given to parse, and through %1 it is the
// location in the expected messages, so both sides change together.
const QString sourcePath = QStringLiteral("<root>.ProxyModelConfiguration.AlarmModelConfiguration.AlarmSourceConfiguration");

// Turns a dotted location into the list that parse takes: a.b gives the two entries a and b. A key
// that contains a dot cannot be written this way.
QStringList pathOf(const QString& dotted)
{
    return dotted.split(QLatin1Char('.'));
}
}

// Reading and comparing the alarm source and alarm model configurations.
class SourceModelConfigTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sourceDefaults();
    void sourceErrors_data();
    void sourceErrors();
    void archiveSource_data();
    void archiveSource();
    void rejectedArchiveSourceIsNotKept();
    void threadCount_data();
    void threadCount();
    void autoConnection_data();
    void autoConnection();
    void sourceEquality_data();
    void sourceEquality();
    void unequalWithoutExtensions();
    void modeRelatedStrings_data();
    void modeRelatedStrings();
    void modelDefaults();
    void modelErrors_data();
    void modelErrors();
    void modelEquality_data();
    void modelEquality();
    void embeddedFilters();

private:
    // Collects messages from the configurations under test. init empties it, so
    // unequalWithoutExtensions can compare the full list of critical messages.
    ConfigTestLog m_log;
    PluginProject* m_project = nullptr;
};

void SourceModelConfigTest::init()
{
    sim::reset();
    // An empty plug-ins folder: loading without configured plug-ins succeeds.
    m_project = new PluginProject;
    m_project->addFolder(QStringLiteral("p1"), QStringList());
    m_project->usePaths({QStringLiteral("p1")}, QStringLiteral("inst"));
    m_log.clear();
}

void SourceModelConfigTest::cleanup()
{
    delete m_project;
    m_project = nullptr;
    sim::reset();
}

void SourceModelConfigTest::sourceDefaults()
{
    AlarmSourceConfiguration configuration(&m_log);
    QVERIFY(configuration.parse(pathOf(sourcePath), configtest::json(QStringLiteral("{}"))));
    QVERIFY(configuration.isValid());
    QCOMPARE(configuration.m_archiveSource, Constants::ArchiveOracle);
    QCOMPARE(configuration.m_maxValarchValues, 1000);
    QCOMPARE(configuration.m_maxThreadCount, 1);
    QCOMPARE(configuration.m_maxWaitForDpGet, 10);
    QCOMPARE(configuration.m_useOldMetaData, false);
    QVERIFY(configuration.m_queryFilter.isEmpty());
    QVERIFY(configuration.m_autoConnectionFilter.m_includes.isEmpty());
    QVERIFY(configuration.getPlugins().isEmpty());
    // The order matters, since the message for an unexpected template key lists the accepted keys
    // in this order.
    QCOMPARE(AlarmSourceConfiguration::queryFilterKeys(),
             QStringList({QStringLiteral("onlineWhere"), QStringLiteral("onlineFrom"),
                          QStringLiteral("oracleWhereElements"), QStringLiteral("oracleWhereAlerts")}));
}

void SourceModelConfigTest::sourceErrors_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("wait 0") << QStringLiteral("{\"maxWaitForDpGet\": 0}")
                            << QStringLiteral("the value for %1.maxWaitForDpGet must be positive, but it is 0").arg(sourcePath);
    QTest::newRow("wait text") << QStringLiteral("{\"maxWaitForDpGet\": \"5\"}")
                               << QStringLiteral("The value of %1.maxWaitForDpGet is not a number.").arg(sourcePath);
    QTest::newRow("threads text") << QStringLiteral("{\"maxThreadCount\": true}")
                                  << QStringLiteral("The value of %1.maxThreadCount is not a number.").arg(sourcePath);
    QTest::newRow("old meta text") << QStringLiteral("{\"useOldMetaData\": 1}")
                                   << QStringLiteral("The value of %1.useOldMetaData is not a boolean.").arg(sourcePath);
    // Archive names are matched with exact case, so this one cannot be interpreted at all. The
    // Online row below differs: that name is understood but not allowed as an archive, hence the
    // other message.
    QTest::newRow("archive lower case") << QStringLiteral("{\"archiveSource\": \"archiveoracle\"}")
                                        << QStringLiteral("can't interpret value 'archiveoracle' for %1.archiveSource").arg(sourcePath);
    QTest::newRow("archive online") << QStringLiteral("{\"archiveSource\": \"Online\"}")
                                    << QStringLiteral("value 'Online' can't be used for %1.archiveSource").arg(sourcePath);
    QTest::newRow("archive number") << QStringLiteral("{\"archiveSource\": 2}")
                                    << QStringLiteral("the value of %1.archiveSource is not string").arg(sourcePath);
    // Template keys are case-sensitive too: onlineFrom is accepted, onlineFROM is not.
    QTest::newRow("template key case")
        << QStringLiteral("{\"queryFilter\": {\"onlineFROM\": \"x\"}}")
        << QStringLiteral("unexpected key 'onlineFROM' at '%1.queryFilter', expecting one of: "
                          "onlineWhere|onlineFrom|oracleWhereElements|oracleWhereAlerts").arg(sourcePath);
    QTest::newRow("template number") << QStringLiteral("{\"queryFilter\": {\"onlineWhere\": 3}}")
                                     << QStringLiteral("value for 'onlineWhere' is not string at %1.queryFilter").arg(sourcePath);
    QTest::newRow("unknown key") << QStringLiteral("{\"threads\": 3}")
                                 << QStringLiteral("Unexpected key threads in %1. No parser found for such value.").arg(sourcePath);
}

void SourceModelConfigTest::sourceErrors()
{
    QFETCH(QString, json);
    QFETCH(QString, error);
    AlarmSourceConfiguration configuration(&m_log);
    QVERIFY(!configuration.parse(pathOf(sourcePath), configtest::json(json)));
    QVERIFY(!configuration.isValid());
    QCOMPARE(configuration.getErrorText(), error);
}

// The mode is kept as int, so the enum needs no meta-type registration and its numeric values are
// pinned. Value 1 is missing because it belongs to Online, which is refused as an archive.
void SourceModelConfigTest::archiveSource_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::newRow("value archive") << QStringLiteral("ArchiveValarch") << 3;
    QTest::newRow("oracle") << QStringLiteral("ArchiveOracle") << 2;
    QTest::newRow("none") << QStringLiteral("None") << 0;
}

void SourceModelConfigTest::archiveSource()
{
    QFETCH(QString, name);
    QFETCH(int, mode);
    AlarmSourceConfiguration configuration(&m_log);
    QVERIFY(configuration.parse(QStringList(),
                                configtest::json(QStringLiteral("{\"archiveSource\": \"%1\"}").arg(name))));
    QCOMPARE(int(configuration.m_archiveSource), mode);
}

void SourceModelConfigTest::rejectedArchiveSourceIsNotKept()
{
    AlarmSourceConfiguration configuration(&m_log);
    // ArchiveValarch is not the default, which is ArchiveOracle, so a fall-back to the default can
    // be told apart from keeping the accepted value.
    QVERIFY(configuration.parse(QStringList(), configtest::json(QStringLiteral("{\"archiveSource\": \"ArchiveValarch\"}"))));
    // Online is a known mode that is refused here and Nothing is an unknown name, so two ways to
    // reject a value are covered. The successful parse at the end of a round also shows that the
    // error does not stick.
    for (const QString& rejected : {QStringLiteral("Online"), QStringLiteral("Nothing")})
    {
        QVERIFY(!configuration.parse(QStringList(),
                                     configtest::json(QStringLiteral("{\"archiveSource\": \"%1\"}").arg(rejected))));
        // A later successful parse without the key keeps the last accepted archive.
        QVERIFY(configuration.parse(QStringList(), configtest::json(QStringLiteral("{}"))));
        QCOMPARE(configuration.m_archiveSource, Constants::ArchiveValarch);
    }
}

void SourceModelConfigTest::threadCount_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("threads");
    // The expected fallback depends on the machine, so it is worked out here and not written as a
    // constant. qMax keeps it at 1 or more.
    const int ideal = qMax(1, QThread::idealThreadCount());
    QTest::newRow("two") << QStringLiteral("2") << 2 << 2;
    // A count of zero or below is stored as given, but the getter answers with the ideal thread
    // count.
    QTest::newRow("zero") << QStringLiteral("0") << 0 << ideal;
    // 2.5 is not a whole number and is stored as 0, which the getter then treats like an explicit
    // 0; it is neither rounded nor reported as an error.
    QTest::newRow("fraction") << QStringLiteral("2.5") << 0 << ideal;
    QTest::newRow("negative") << QStringLiteral("-3") << -3 << ideal;
}

void SourceModelConfigTest::threadCount()
{
    QFETCH(QString, value);
    QFETCH(int, stored);
    QFETCH(int, threads);
    AlarmSourceConfiguration configuration(&m_log);
    QVERIFY(configuration.parse(QStringList(), configtest::json(QStringLiteral("{\"maxThreadCount\": %1}").arg(value))));
    QCOMPARE(configuration.m_maxThreadCount, stored);
    QCOMPARE(configuration.getMaxThreadCount(), threads);
}

void SourceModelConfigTest::autoConnection_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("connected");
    // The include star admits any name and the exclude then takes some out. Test? needs exactly
    // one character after Test, so test1 is excluded regardless of case, while Test12 has two and
    // stays connected.
    const QString rules = QStringLiteral("{\"autoConnectIncludes\": [\"*\"], \"autoConnectExcludes\": [\"Test?\"]}");
    QTest::newRow("included") << rules << QStringLiteral("System1") << true;
    QTest::newRow("excluded in other case") << rules << QStringLiteral("test1") << false;
    QTest::newRow("exclude must match whole") << rules << QStringLiteral("Test12") << true;
    // Without an include nothing is connected: Y is not excluded, but no include matches it
    // either.
    QTest::newRow("no include") << QStringLiteral("{\"autoConnectExcludes\": [\"X\"]}") << QStringLiteral("Y") << false;
}

void SourceModelConfigTest::autoConnection()
{
    QFETCH(QString, json);
    QFETCH(QString, system);
    QFETCH(bool, connected);
    AlarmSourceConfiguration configuration(&m_log);
    QVERIFY(configuration.parse(QStringList(), configtest::json(json)));
    QCOMPARE(configuration.m_autoConnectionFilter.isSystemToBeAutoConnected(system), connected);

    // "autoConnectIncludes" is visited before "autoConnectSystems"; both fill the include list.
    QVERIFY(configuration.parse(QStringList(), configtest::json(QStringLiteral(
        "{\"autoConnectSystems\": [\"B*\"], \"autoConnectIncludes\": [\"A*\"]}"))));
    // The size of 2 also proves that the includes from the row's own JSON were replaced, as the
    // rows with a star would otherwise give 3.
    const QList<QRegExp>& includes = configuration.m_autoConnectionFilter.m_includes;
    QCOMPARE(includes.size(), 2);
    QCOMPARE(includes.at(0).pattern(), QStringLiteral("A*"));
    QCOMPARE(includes.at(1).pattern(), QStringLiteral("B*"));
}

void SourceModelConfigTest::sourceEquality_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("equal");
    // Two templates with the placeholder %1 count as different even when their texts match; with 1
    // in its place the same text compares as equal. No arg call follows, so %1 reaches the parser
    // as it stands.
    QTest::newRow("placeholder") << QStringLiteral("{\"queryFilter\": {\"onlineWhere\": \"_DP = %1\"}}")
                                 << QStringLiteral("{\"queryFilter\": {\"onlineWhere\": \"_DP = %1\"}}") << false;
    QTest::newRow("plain text") << QStringLiteral("{\"queryFilter\": {\"onlineWhere\": \"_DP = 1\"}}")
                                << QStringLiteral("{\"queryFilter\": {\"onlineWhere\": \"_DP = 1\"}}") << true;
    QTest::newRow("template on one side") << QStringLiteral("{}")
                                          << QStringLiteral("{\"queryFilter\": {\"onlineFrom\": \"FROM 'x'\"}}") << false;
    // Five settings differ here and the result is still equal, so == cannot tell whether one of
    // them has changed.
    QTest::newRow("settings that are not compared")
        << QStringLiteral("{\"maxThreadCount\": 3, \"archiveSource\": \"ArchiveValarch\", \"maxValarchValues\": 5,"
                          " \"maxWaitForDpGet\": 4, \"useOldMetaData\": true}")
        << QStringLiteral("{}") << true;
    QTest::newRow("includes") << QStringLiteral("{\"autoConnectIncludes\": [\"A\"]}") << QStringLiteral("{}") << false;
    QTest::newRow("plug-in count") << QStringLiteral("{\"plugins\": [\"A\"]}") << QStringLiteral("{}") << false;
    // A failed parse leaves the configuration invalid, and here an invalid one is not equal to a
    // valid one.
    QTest::newRow("invalid one") << QStringLiteral("{\"maxWaitForDpGet\": 0}") << QStringLiteral("{}") << false;
}

void SourceModelConfigTest::sourceEquality()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, equal);
    AlarmSourceConfiguration one(&m_log);
    AlarmSourceConfiguration two(&m_log);
    // The return values are left unchecked because the row with an invalid configuration fails to
    // parse on purpose.
    one.parse(QStringList(), configtest::json(first));
    two.parse(QStringList(), configtest::json(second));
    QCOMPARE(one == two, equal);
}

void SourceModelConfigTest::unequalWithoutExtensions()
{
    // Replaces the paths from init so that plug-ins cannot be loaded. Two untouched configurations
    // are then unequal, and exactly one critical message is logged, although two objects are
    // involved.
    sim::setProjectPaths(QStringList(), m_project->path(QStringLiteral("none")));
    AlarmSourceConfiguration one(&m_log);
    AlarmSourceConfiguration two(&m_log);
    QVERIFY(!(one == two));
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), QStringList{QStringLiteral("alarm source plugins are not loaded")});
}

void SourceModelConfigTest::modeRelatedStrings_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("stored");
    // A plain string is stored under mode 0, the same key that ALL gets in the next row. The
    // stored column writes the map as mode=text pairs in ascending mode order.
    QTest::newRow("text") << QStringLiteral("\"T\"") << QString() << QStringLiteral("0=T");
    // ALL here and all further down are the same mode, so unlike the archive names these are
    // matched without regard to case.
    QTest::newRow("modes") << QStringLiteral("{\"ALL\": \"a\", \"Online\": \"o\", \"oraclerdb\": \"r\"}") << QString()
                           << QStringLiteral("0=a 1=o 2=r");
    QTest::newRow("value archive") << QStringLiteral("{\"valarch\": \"v\"}")
                                   << QStringLiteral("Unknown source mode valarch at a.b") << QString();
    QTest::newRow("mode number") << QStringLiteral("{\"online\": 1}")
                                 << QStringLiteral("The value for source mode online is not string at a.b") << QString();
    // Both keys mean the same mode. Capitals sort first, so ALL is taken and the message names the
    // second one, all.
    QTest::newRow("twice") << QStringLiteral("{\"all\": \"a\", \"ALL\": \"b\"}")
                           << QStringLiteral("Duplicating specification for source mode all at a.b") << QString();
    QTest::newRow("number") << QStringLiteral("3") << QStringLiteral("The value is neither object nor string for a.b")
                            << QString();
}

void SourceModelConfigTest::modeRelatedStrings()
{
    QFETCH(QString, json);
    QFETCH(QString, error);
    QFETCH(QString, stored);
    AlarmSourceConfiguration configuration(&m_log);
    QMap<Constants::SourceMode, QString> config;
    QCOMPARE(configuration.parseModeRelatedStringConfig(pathOf(QStringLiteral("a.b")), configtest::json(json), config),
             error.isEmpty());
    QCOMPARE(configuration.getErrorText(), error);
    // For failing rows the map is not checked, so their empty stored column makes no claim about
    // it.
    if (error.isEmpty())
    {
        QStringList entries;
        for (auto it = config.constBegin(); it != config.constEnd(); ++it)
            entries << QStringLiteral("%1=%2").arg(int(it.key())).arg(it.value());
        QCOMPARE(entries.join(QLatin1Char(' ')), stored);
        // A text for all modes may be given once only.
        QCOMPARE(configuration.parseModeRelatedStringConfig(pathOf(QStringLiteral("a.b")),
                                                            configtest::json(QStringLiteral("\"x\"")), config),
                 false);
        // The map was passed in again and still holds an entry for mode 0, from the text T or the
        // key ALL, so the second call met a duplicate.
        QCOMPARE(configuration.getErrorText(), QStringLiteral("Duplicating specification for FROM template at a.b"));
    }
}

void SourceModelConfigTest::modelDefaults()
{
    AlarmModelConfiguration configuration(&m_log);
    QVERIFY(configuration.parse(QStringList(), configtest::json(QStringLiteral("{}"))));
    QVERIFY(configuration.isValid());
    QCOMPARE(configuration.m_liveValuesTriggerType, 0);
    // The default equals the lowest period that parse accepts: modelErrors_data refuses 4999 and
    // passes 5000.
    QCOMPARE(configuration.m_liveDpeRefreshPeriod, 5000);
    QCOMPARE(int(configuration.m_maxDpesInDpGetRequest), 128);
    QCOMPARE(int(configuration.m_maxDpGetRequests), 16);
    QCOMPARE(int(configuration.m_blockingTime), 0);
    QVERIFY(!configuration.m_keepUnmatched && !configuration.m_notifyPartner);
    QVERIFY(configuration.m_embeddedFilters.isNull());
    // Without embedded filters a match is reported even for a null alarm pointer.
    QVERIFY(configuration.alarmMatchesEmbeddedFilters(QSharedPointer<AlarmInstance>()));
}

// An empty error marks a row that must pass, which lets limits be checked from both sides.
void SourceModelConfigTest::modelErrors_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("period 4999") << QStringLiteral("{\"liveDpeRefreshPeriod\": 4999}")
                                 << QStringLiteral("The value of m.liveDpeRefreshPeriod shall not be below 5000, but it is 4999");
    // A negative period gets its own message, although -1 is also below 5000, so the sign is
    // tested before the lower limit.
    QTest::newRow("period -1") << QStringLiteral("{\"liveDpeRefreshPeriod\": -1}")
                               << QStringLiteral("The value of m.liveDpeRefreshPeriod is negative");
    QTest::newRow("period 5000") << QStringLiteral("{\"liveDpeRefreshPeriod\": 5000}") << QString();
    // The trigger word is accepted in capitals, unlike the archive names, whose case must match.
    QTest::newRow("trigger capitals") << QStringLiteral("{\"liveValuesTriggerType\": \"FILTERED\"}") << QString();
    QTest::newRow("trigger word") << QStringLiteral("{\"liveValuesTriggerType\": \"some\"}")
                                  << QStringLiteral("unexpedted value 'some' for m.liveValuesTriggerType");
    QTest::newRow("requests 0") << QStringLiteral("{\"maxDpGetRequests\": 0}")
                                << QStringLiteral("The value of m.maxDpGetRequests must be positive");
    QTest::newRow("elements fraction") << QStringLiteral("{\"maxDpesInDpGetRequest\": 0.5}")
                                       << QStringLiteral("The value of m.maxDpesInDpGetRequest must be positive");
    // Zero is a valid blocking time, whereas the two request limits have to be positive. The upper
    // limit is the same for the three: 65536 fails for each of them.
    QTest::newRow("blocking 0") << QStringLiteral("{\"blockingTime\": 0}") << QString();
    QTest::newRow("blocking -1") << QStringLiteral("{\"blockingTime\": -1}")
                                 << QStringLiteral("The value of m.blockingTime is negative");
    QTest::newRow("blocking text") << QStringLiteral("{\"blockingTime\": \"1\"}")
                                   << QStringLiteral("The value of m.blockingTime is not number");
    QTest::newRow("blocking 65535") << QStringLiteral("{\"blockingTime\": 65535}") << QString();
    QTest::newRow("blocking 65536") << QStringLiteral("{\"blockingTime\": 65536}")
                                    << QStringLiteral("The value of m.blockingTime shall not be above 65535, but it is 65536");
    QTest::newRow("requests 65536") << QStringLiteral("{\"maxDpGetRequests\": 65536}")
                                    << QStringLiteral("The value of m.maxDpGetRequests shall not be above 65535, but it is 65536");
    QTest::newRow("elements 65536") << QStringLiteral("{\"maxDpesInDpGetRequest\": 65536}")
                                    << QStringLiteral("The value of m.maxDpesInDpGetRequest shall not be above 65535, but it is 65536");
    QTest::newRow("warning text") << QStringLiteral("{\"displayEmbeddedFiltersWarning\": \"yes\"}")
                                  << QStringLiteral("The value of m.displayEmbeddedFiltersWarning is not bool");
    QTest::newRow("keep text") << QStringLiteral("{\"keepUnmatched\": \"yes\"}")
                               << QStringLiteral("The value of m.keepUnmatched is not a boolean.");
    // The error of the nested source configuration becomes the error of the model, with the key
    // AlarmSourceConfiguration inserted in the path.
    QTest::newRow("source fails") << QStringLiteral("{\"AlarmSourceConfiguration\": {\"maxWaitForDpGet\": -2}}")
                                  << QStringLiteral("the value for m.AlarmSourceConfiguration.maxWaitForDpGet must be positive, but it is -2");
}

void SourceModelConfigTest::modelErrors()
{
    QFETCH(QString, json);
    QFETCH(QString, error);
    AlarmModelConfiguration configuration(&m_log);
    QCOMPARE(configuration.parse(QStringList{QStringLiteral("m")}, configtest::json(json)), error.isEmpty());
    QCOMPARE(configuration.isValid(), error.isEmpty());
    QCOMPARE(configuration.getErrorText(), error);
}

// Expected answers for one pair: equal for ==, share for canShareCource and diff for the text of
// explainDiff, in which "this" is the object the call is made on.
void SourceModelConfigTest::modelEquality_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<bool>("share");
    QTest::addColumn<QString>("diff");
    // The trigger type and the request limit differ, but none of the three results counts that as
    // a difference.
    QTest::newRow("live settings only") << QStringLiteral("{\"liveValuesTriggerType\": \"all\", \"maxDpGetRequests\": 3}")
                                        << QStringLiteral("{}") << true << true << QStringLiteral("no difference");
    // keepUnmatched is the one valid setting in these rows that prevents sharing. The partner
    // flag, the blocking time and the source settings make the pair unequal but leave it
    // shareable.
    QTest::newRow("keep unmatched") << QStringLiteral("{\"keepUnmatched\": true}") << QStringLiteral("{}") << false
                                    << false << QStringLiteral("keepUnmatched: this 1 other 0");
    QTest::newRow("notify partner") << QStringLiteral("{\"notifyPartner\": true}") << QStringLiteral("{}") << false
                                    << true << QStringLiteral("notifyPartner: this 1 other 0");
    QTest::newRow("blocking time") << QStringLiteral("{\"blockingTime\": 7}") << QStringLiteral("{}") << false << true
                                   << QStringLiteral("blockngTime: this 7 other 0");
    QTest::newRow("source") << QStringLiteral("{\"AlarmSourceConfiguration\": {\"autoConnectIncludes\": [\"A\"]}}")
                            << QStringLiteral("{}") << false << true << QStringLiteral("source configs");
    // -7 is refused, so the first configuration is invalid. explainDiff reports that and not the
    // blocking time, and the pair cannot be shared.
    QTest::newRow("valid") << QStringLiteral("{\"blockingTime\": -7}") << QStringLiteral("{}") << false << false
                           << QStringLiteral("valid: this 0 other 1");
}

void SourceModelConfigTest::modelEquality()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, equal);
    QFETCH(bool, share);
    QFETCH(QString, diff);
    AlarmModelConfiguration one(&m_log);
    AlarmModelConfiguration two(&m_log);
    one.parse(QStringList(), configtest::json(first));
    two.parse(QStringList(), configtest::json(second));
    QCOMPARE(one == two, equal);
    QCOMPARE(one.canShareCource(two), share);
    QCOMPARE(one.explainDiff(two), diff);
}

void SourceModelConfigTest::embeddedFilters()
{
    const QString filter = QStringLiteral("{\"embeddedFilters\": {\"Version\": 1, \"matchCase\": false, \"filterRulesSets\": []}}");
    AlarmModelConfiguration one(&m_log);
    AlarmModelConfiguration two(&m_log);
    QVERIFY(one.parse(QStringList(), configtest::json(filter)));
    QVERIFY(two.parse(QStringList(), configtest::json(filter)));
    QVERIFY(!one.m_embeddedFilters.isNull());
    QVERIFY(one == two);
    // == accepts two containers that were parsed from the same text, but explainDiff still reports
    // them as different. For a copy it reports nothing, so a text from explainDiff does not prove
    // that == is false.
    QVERIFY(one.explainDiff(two).startsWith(QStringLiteral("embeddedFilters: this ")));
    const AlarmModelConfiguration copy(one);
    QCOMPARE(one.explainDiff(copy), QStringLiteral("no difference"));

    // A rejected filter leaves no container behind.
    QVERIFY(!one.parse(QStringList(), configtest::json(QStringLiteral("{\"embeddedFilters\": {\"bad\": 1}}"))));
    QVERIFY(!one.isValid());
    // The first parse had stored a container, so the null check also shows that the earlier one
    // was dropped.
    QVERIFY(one.m_embeddedFilters.isNull());
}

QTEST_GUILESS_MAIN(SourceModelConfigTest)
#include "tst_sourcemodelconfig.moc"
