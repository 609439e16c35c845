/*
 * Tests how an alarm-source configuration finds, loads and uses its extension plug-ins. Test
 * functions lay out a throw-away project with folders for project paths and an installation path,
 * parse a plug-in list into an AlarmSourceConfiguration, and then check return values and the
 * exact messages captured in the shared log. Searching starts at the last project path, goes back
 * to the first and ends at the installation path. Further tests cover what loaded plug-ins
 * contribute: properties, alarm values, late deliveries through a signal, and criteria builders.
 * The late deliveries and the criteria chain depend on connectPluginSignals() having been called
 * first.
 */
#include "AlarmSourceConfiguration.h"
#include "ConfigTestHelpers.h"
#include "ConfigTestLog.h"
#include "PluginProject.h"
#include "PropertyId.h"
#include "Sim.h"

#include <QPointer>
#include <QtTest>

namespace {
// Exposes the plug-in part of the criteria chains with a builder type of the test.
class ChainConfiguration : public AlarmSourceConfiguration
{
public:
    using AlarmSourceConfiguration::AlarmSourceConfiguration;

    // Minimal stand-alone builder type that records just which plug-in it was made for, so the
    // order of a chain can be compared as a list of names.
    struct Builder
    {
        QString plugin;
    };

    // Returns the plug-in names in the order in which their builders are collected. The factory
    // hands out raw pointers, and the collected list holds them in shared pointers, so nothing is
    // deleted here.
    QStringList chain() const
    {
        const QList<QSharedPointer<Builder>> builders = collectPluginCriteriaBuilders<Builder>(
            [](const SourcePluginConfig& plugin) { return new Builder{plugin.getName()}; });
        QStringList names;
        for (const QSharedPointer<Builder>& builder : builders)
            names << builder->plugin;
        return names;
    }
};

// Receives the properties that plug-ins deliver later.
class Receiver : public QObject
{
    Q_OBJECT

public slots:
    // Adds to what was received before instead of replacing it, so an unexpected second delivery
    // shows up as an extra element in the compared lists.
    void applyExtendedProperties(const QList<AlarmIdent>& alarmIds, const PropertiesSet& alarmValues)
    {
        m_ids << alarmIds;
        m_values << alarmValues.getProperty(QStringLiteral("Shared"), Qt::DisplayRole, false).toString();
        // sender() gives the emitting object only while a slot runs through a signal, so it has to
        // be stored here and cannot be asked for later.
        m_sender = sender();
    }

public:
    QList<AlarmIdent> m_ids;
    QStringList m_values;
    // A QPointer turns null by itself when the object is destroyed. That lets a test observe the
    // lifetime of the emitting object without owning it.
    QPointer<QObject> m_sender;
};

// The slot is passed as text and looked up by Qt at run time. If the signature of the slot changes
// and this text does not, the code still compiles but the connection fails.
const char* const receiverSlot = SLOT(applyExtendedProperties(const QList<AlarmIdent>&, const PropertiesSet&));

// Joins the names with quote, comma, quote: A and B give {"plugins": ["A", "B"]}. Names are
// inserted without JSON escaping, and an empty list gives [""], which is one entry with an empty
// name and not an empty array.
QJsonValue pluginsJson(const QStringList& names)
{
    return configtest::json(QStringLiteral("{\"plugins\": [\"%1\"]}").arg(names.join(QStringLiteral("\", \""))));
}

// All alarms get the same fixed time of 1000 seconds after the epoch, so the index is what tells
// their idents apart.
QSharedPointer<AlarmInstance> newAlarm(const MsgLoggingProducer* producer, int index)
{
    const AlarmIdent ident = AlarmIdent::create(AlarmIdent(), QDateTime::fromSecsSinceEpoch(1000), index);
    return QSharedPointer<AlarmInstance>(new AlarmInstance(producer, ident, Constants::Online));
}
}

// Finding and loading the alarm-source extension plug-ins, and what the source
// configuration does with them.
class SourcePluginsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function, and around each row where a
    // function has a _data() partner. The _data() functions themselves run before init(), when
    // m_project is null.
    void init();
    void cleanup();
    void searchWithoutPlugins_data();
    void searchWithoutPlugins();
    void pluginFromLastProjectPath();
    void failingFilesTryTheNextFolder_data();
    void failingFilesTryTheNextFolder();
    void allPluginsFromOneFolder_data();
    void allPluginsFromOneFolder();
    void successStaysAfterRepeatedCalls();
    void propertyTable();
    void extendAndQueryAlarms();
    void criteriaChainOrder();
    void copiesSharePropertySource();
    void pluginEntries_data();
    void pluginEntries();
    void invalidNameNeverLoads();

private:
    bool configure(AlarmSourceConfiguration& configuration, const QStringList& plugins);

    // Lives as long as the test object and is shared by all test functions. The configurations get
    // its address, and being a member it outlives those created inside a test.
    ConfigTestLog m_log;
    // Owned here: created in init() and deleted in cleanup(), so each test or data row starts with
    // an empty project.
    PluginProject* m_project = nullptr;
};

void SourcePluginsTest::init()
{
    // Begins from a reset simulation even if something ran before. The log is cleared last, so
    // that messages from the setup cannot enter the exact comparisons.
    sim::reset();
    m_project = new PluginProject;
    m_log.clear();
}

void SourcePluginsTest::cleanup()
{
    // The deletion is here and not in the tests because a failing QVERIFY or QCOMPARE returns
    // early from the test function, while cleanup() still runs.
    delete m_project;
    m_project = nullptr;
    sim::reset();
}

// Parses the names below the path "src", which is the prefix seen in parser error texts. The log
// is cleared afterwards, so later checks see just the messages of loading. Callers must check the
// result, as a failed parse leaves no message behind.
bool SourcePluginsTest::configure(AlarmSourceConfiguration& configuration, const QStringList& plugins)
{
    const bool parsed = configuration.parse(QStringList{QStringLiteral("src")}, pluginsJson(plugins));
    m_log.clear();
    return parsed;
}

void SourcePluginsTest::searchWithoutPlugins_data()
{
    QTest::addColumn<QStringList>("foldersWithPlugins");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QStringList>("messages");

    // The texts carry relative folder names because the project, and with it the real root path,
    // does not exist yet when the rows are built. The test function puts the root in.
    const QString p1 = QStringLiteral("p1/bin/");
    const QString p2 = QStringLiteral("p2/bin/");
    const QString inst = QStringLiteral("inst/bin/");
    QTest::newRow("last project path") << QStringList{QStringLiteral("p2")} << true
                                       << QStringList{QStringLiteral("path # 1: ") + p2};
    QTest::newRow("installation path") << QStringList{QStringLiteral("inst")} << true
                                       << QStringList{QStringLiteral("path # 1: ") + p2,
                                                      QStringLiteral("no plugins directory under ") + p2,
                                                      QStringLiteral("path # 2: ") + p1,
                                                      QStringLiteral("no plugins directory under ") + p1,
                                                      QStringLiteral("path # 3: ") + inst};
    // With no folder to be found, each location is reported twice, once as tried and once as
    // lacking the directory, before the closing message.
    QTest::newRow("nowhere") << QStringList() << false
                             << QStringList{QStringLiteral("path # 1: ") + p2,
                                            QStringLiteral("no plugins directory under ") + p2,
                                            QStringLiteral("path # 2: ") + p1,
                                            QStringLiteral("no plugins directory under ") + p1,
                                            QStringLiteral("path # 3: ") + inst,
                                            QStringLiteral("no plugins directory under ") + inst,
                                            QStringLiteral("alarm source plugins are not loaded")};
}

void SourcePluginsTest::searchWithoutPlugins()
{
    QFETCH(QStringList, foldersWithPlugins);
    QFETCH(bool, loaded);
    QFETCH(QStringList, messages);

    // The last argument decides whether the folder gets a plug-in directory. The configuration
    // lists no plug-ins here, so finding such a directory is enough for loadExtensions() to
    // succeed.
    for (const QString& folder : {QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("inst")})
        m_project->addFolder(folder, QStringList(), foldersWithPlugins.contains(folder));
    m_project->usePaths({QStringLiteral("p1"), QStringLiteral("p2")}, QStringLiteral("inst"));

    AlarmSourceConfiguration configuration(&m_log);
    QCOMPARE(configuration.loadExtensions(), loaded);
    QStringList expected;
    // Puts the project root before each folder name: with the root /tmp/x/, "path # 1: p2/bin/"
    // becomes "path # 1: /tmp/x/p2/bin/". The path of an empty name has one character too many at
    // its end, which chopped(1) drops. Messages without a folder name stay as they are.
    for (const QString& message : messages)
        expected << QString(message).replace(QRegularExpression(QStringLiteral("(\\w+/bin/)")),
                                             m_project->path(QString()).chopped(1) + QStringLiteral("\\1"));
    QCOMPARE(m_log.messages(), expected);

    // The attempt is not repeated.
    m_log.clear();
    QCOMPARE(configuration.loadExtensions(), loaded);
    QCOMPARE(m_log.messages(), QStringList());
}

void SourcePluginsTest::pluginFromLastProjectPath()
{
    // The same plug-in lies in all three folders, so only the search order can decide which file
    // is used.
    m_project->addFolder(QStringLiteral("p1"), {QStringLiteral("ExtAlpha")});
    m_project->addFolder(QStringLiteral("p2"), {QStringLiteral("ExtAlpha")});
    m_project->addFolder(QStringLiteral("inst"), {QStringLiteral("ExtAlpha")});
    m_project->usePaths({QStringLiteral("p1"), QStringLiteral("p2")}, QStringLiteral("inst"));

    AlarmSourceConfiguration configuration(&m_log);
    QVERIFY(configure(configuration, {QStringLiteral("ExtAlpha")}));
    QVERIFY(configuration.loadExtensions());
    const QString file = m_project->pluginsDir(QStringLiteral("p2")) + QStringLiteral("ExtAlpha.so");
    // The whole debug list is compared, which also proves that p1 and the installation path were
    // not looked at once p2 had delivered.
    QCOMPARE(m_log.messages(MsgLoggerEnums::Debug),
             QStringList({QStringLiteral("path # 1: ") + m_project->path(QStringLiteral("p2")) + QStringLiteral("bin/"),
                          QStringLiteral("trying to load ") + file, QStringLiteral("plugin loaded ") + file}));
    QCOMPARE(m_log.messages(MsgLoggerEnums::Warning), QStringList());
}

void SourcePluginsTest::failingFilesTryTheNextFolder_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("missing file") << QStringLiteral("missing");
    QTest::newRow("wrong interface") << QStringLiteral("wrong type");
    QTest::newRow("no library") << QStringLiteral("broken");
}

void SourcePluginsTest::failingFilesTryTheNextFolder()
{
    QFETCH(QString, fault);

    // p1 holds the good file but is searched second. p2 comes first and gets a plug-in directory
    // without the file, which the branches below fill with a faulty one under the expected name.
    m_project->addFolder(QStringLiteral("p1"), {QStringLiteral("ExtAlpha")});
    m_project->addFolder(QStringLiteral("p2"), QStringList());
    if (fault == QLatin1String("wrong type"))
        m_project->copyPluginAs(QStringLiteral("p2"), QStringLiteral("ExtWrongType"), QStringLiteral("ExtAlpha"));
    else if (fault == QLatin1String("broken"))
        m_project->writeBrokenPlugin(QStringLiteral("p2"), QStringLiteral("ExtAlpha"));
    // The installation path has no plug-in directory, so success can come only from p1.
    m_project->addFolder(QStringLiteral("inst"), QStringList(), false);
    m_project->usePaths({QStringLiteral("p1"), QStringLiteral("p2")}, QStringLiteral("inst"));

    AlarmSourceConfiguration configuration(&m_log);
    QVERIFY(configure(configuration, {QStringLiteral("ExtAlpha")}));
    QVERIFY(configuration.loadExtensions());

    const QString failed = m_project->pluginsDir(QStringLiteral("p2")) + QStringLiteral("ExtAlpha.so");
    const QString loaded = m_project->pluginsDir(QStringLiteral("p1")) + QStringLiteral("ExtAlpha.so");
    const QStringList debug = m_log.messages(MsgLoggerEnums::Debug);
    const QStringList warnings = m_log.messages(MsgLoggerEnums::Warning);
    if (fault == QLatin1String("missing"))
    {
        // A missing file is an ordinary step of the search and is logged at debug level, without a
        // warning. pluginsDir() ends in a slash that the message does not have, hence chopped(1).
        QVERIFY(debug.contains(QStringLiteral("file ExtAlpha.so does not exist in ")
                               + m_project->pluginsDir(QStringLiteral("p2")).chopped(1)));
        QCOMPARE(warnings, QStringList());
    }
    else if (fault == QLatin1String("wrong type"))
    {
        QCOMPARE(warnings, QStringList{QStringLiteral("loaded plugin is of wrong type ") + failed});
    }
    else
    {
        // Only the start of the text is compared, because what follows describes the loader
        // failure and is not fixed by this test.
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().startsWith(QStringLiteral("plugin is not loaded: ")), qPrintable(warnings.first()));
    }
    QCOMPARE(debug.last(), QStringLiteral("plugin loaded ") + loaded);
    // Plug-in properties come after the built-in ones, so AlphaProp in last place shows that the
    // file from p1 is really in use and not just reported as loaded.
    QVERIFY(configuration.getAllAlarmProps().constLast().m_id == QLatin1String("AlphaProp"));
}

void SourcePluginsTest::allPluginsFromOneFolder_data()
{
    QTest::addColumn<QStringList>("inFirstPath");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("earlier path holds both") << QStringList{QStringLiteral("ExtAlpha"), QStringLiteral("ExtBeta")}
                                             << true;
    // Here p2 has ExtAlpha and p1 has ExtBeta. Each plug-in exists somewhere, but no single folder
    // has both, so loading must fail.
    QTest::newRow("earlier path holds only the second") << QStringList{QStringLiteral("ExtBeta")} << false;
}

void SourcePluginsTest::allPluginsFromOneFolder()
{
    QFETCH(QStringList, inFirstPath);
    QFETCH(bool, loaded);

    m_project->addFolder(QStringLiteral("p1"), inFirstPath);
    m_project->addFolder(QStringLiteral("p2"), {QStringLiteral("ExtAlpha")});
    m_project->addFolder(QStringLiteral("inst"), QStringList(), false);
    m_project->usePaths({QStringLiteral("p1"), QStringLiteral("p2")}, QStringLiteral("inst"));

    // The order of the names matters: in p2 ExtAlpha loads first and ExtBeta is then found
    // missing, which makes the search drop p2 and go on to p1.
    AlarmSourceConfiguration configuration(&m_log);
    QVERIFY(configure(configuration, {QStringLiteral("ExtAlpha"), QStringLiteral("ExtBeta")}));
    QCOMPARE(configuration.loadExtensions(), loaded);
    const QStringList debug = m_log.messages(MsgLoggerEnums::Debug);
    // The last path served the first plug-in but not the second.
    QVERIFY(debug.contains(QStringLiteral("plugin loaded ") + m_project->pluginsDir(QStringLiteral("p2"))
                           + QStringLiteral("ExtAlpha.so")));
    QVERIFY(debug.contains(QStringLiteral("file ExtBeta.so does not exist in ")
                           + m_project->pluginsDir(QStringLiteral("p2")).chopped(1)));

    // Without a complete folder no plug-in is used, the one loaded from the last path included.
    QVector<AlarmProp> expected = AlarmProp::getAll();
    // On success the list is refilled from the configuration and must end with the property of the
    // second plug-in. On failure it keeps the built-in properties, and an equal size shows that
    // AlphaProp was not left behind.
    if (loaded)
    {
        expected.clear();
        for (const AlarmProp& prop : configuration.getAllAlarmProps())
            expected << prop;
        QCOMPARE(expected.constLast().m_id, QStringLiteral("BetaProp"));
    }
    else
    {
        QCOMPARE(configuration.getAllAlarmProps().size(), expected.size());
        // Exactly one critical message is expected although getAllAlarmProps() was called after
        // the failed attempt, so the failure is neither retried nor reported again.
        QCOMPARE(m_log.messages(MsgLoggerEnums::Critical),
                 QStringList{QStringLiteral("alarm source plugins are not loaded")});
    }
}

void SourcePluginsTest::successStaysAfterRepeatedCalls()
{
    m_project->addFolder(QStringLiteral("p1"), {QStringLiteral("ExtAlpha"), QStringLiteral("ExtBeta")});
    m_project->usePaths({QStringLiteral("p1")}, QStringLiteral("inst"));

    // Two configurations with equal plug-in lists are needed because the comparison of them is
    // what triggers the first load.
    AlarmSourceConfiguration configuration(&m_log);
    AlarmSourceConfiguration other(&m_log);
    QVERIFY(configure(configuration, {QStringLiteral("ExtAlpha"), QStringLiteral("ExtBeta")}));
    QVERIFY(configure(other, {QStringLiteral("ExtAlpha"), QStringLiteral("ExtBeta")}));

    // The first attempt through the equality creates no property source; the
    // plug-ins must stay usable all the same.
    QVERIFY(configuration == other);
    QVERIFY(configuration.loadExtensions());
    QVERIFY(configuration == other);
    Receiver receiver;
    // Connecting needs the property source that the comparison did not create. The calls around it
    // check that the stored success holds both before and after this step.
    QVERIFY(configuration.connectPluginSignals(&receiver, receiverSlot));
    QVERIFY(configuration.loadExtensions());
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), QStringList());
}

void SourcePluginsTest::propertyTable()
{
    m_project->addFolder(QStringLiteral("p1"), {QStringLiteral("ExtAlpha"), QStringLiteral("ExtBeta")});
    m_project->usePaths({QStringLiteral("p1")}, QStringLiteral("inst"));

    AlarmSourceConfiguration configuration(&m_log);
    QVERIFY(configure(configuration, {QStringLiteral("ExtAlpha"), QStringLiteral("ExtBeta")}));

    // There is no explicit loadExtensions() call in this test: asking for the properties loads the
    // plug-ins on demand.
    const QVector<AlarmProp> builtIn = AlarmProp::getAll();
    const QVector<AlarmProp> props = configuration.getAllAlarmProps();
    // Just two entries are added, at the indexes N and N + 1 for N built-in ones. Overriding
    // entries replace existing ones in place; if they were appended instead, the size would be
    // larger.
    QCOMPARE(props.size(), builtIn.size() + 2);
    for (int index = 0; index < builtIn.size(); ++index)
        QCOMPARE(props.at(index).m_id, builtIn.at(index).m_id);
    QCOMPARE(props.at(builtIn.size()).m_id, QStringLiteral("AlphaProp"));
    QCOMPARE(props.at(builtIn.size() + 1).m_id, QStringLiteral("BetaProp"));

    // The overridden built-in entry keeps its place and loses its alert attribute.
    AlarmProp* addValue1 = configuration.findAlarmProperty(PropertyId::AddValue1);
    QVERIFY(addValue1 != nullptr);
    QVERIFY(addValue1->m_alertAttribute.isEmpty());
    // AlphaProp is no built-in property, so its message means that the plug-ins supply it more
    // than once, and still it fills one place. Each message appears once, so findAlarmProperty()
    // did not merge the table a second time.
    QCOMPARE(m_log.messages(MsgLoggerEnums::Info),
             QStringList({QStringLiteral("Alarm property 'AddValue1' is overwritten by extension"),
                          QStringLiteral("Alarm property 'AlphaProp' is overwritten by extension")}));
    // The lookup is case-sensitive.
    QVERIFY(configuration.findAlarmProperty(QStringLiteral("addvalue1")) == nullptr);

    // A property with an empty alert attribute is left out of the attribute list. AddValue2, which
    // is not overridden, serves as the counter-check.
    QStringList attributes;
    for (const AlarmProp& prop : configuration.getAllAlarmAttributes())
        attributes << prop.m_id;
    QVERIFY(!attributes.contains(PropertyId::AddValue1));
    QVERIFY(attributes.contains(PropertyId::AddValue2));
}

void SourcePluginsTest::extendAndQueryAlarms()
{
    m_project->addFolder(QStringLiteral("p1"), {QStringLiteral("ExtAlpha"), QStringLiteral("ExtBeta")});
    m_project->usePaths({QStringLiteral("p1")}, QStringLiteral("inst"));

    AlarmSourceConfiguration configuration(&m_log);
    // Uses the object form of the entries, where each plug-in gets its own options. The values "a"
    // and "b" must come back in AlphaProp and BetaProp, which shows that options are not mixed up
    // between plug-ins.
    QVERIFY(configuration.parse(QStringList(), configtest::json(QStringLiteral(
        "{\"plugins\": [{\"name\": \"ExtAlpha\", \"options\": {\"value\": \"a\"}},"
        " {\"name\": \"ExtBeta\", \"options\": {\"value\": \"b\"}}]}"))));

    AlarmInstance alarm(&m_log, AlarmIdent(), Constants::Online);
    configuration.extendAlarm(alarm);
    // "Beta" is the value from ExtBeta, the plug-in listed last.
    QCOMPARE(alarm.getProperty(QStringLiteral("Shared"), Qt::DisplayRole, false).toString(), QStringLiteral("Beta"));
    QCOMPARE(alarm.getProperty(QStringLiteral("AlphaProp"), Qt::DisplayRole, false).toString(), QStringLiteral("a"));
    QCOMPARE(alarm.getProperty(QStringLiteral("BetaProp"), Qt::DisplayRole, false).toString(), QStringLiteral("b"));

    Receiver receiver;
    // Must come before the query. The received lists are checked below without an event loop
    // running, so the delivery takes place during the query and would be lost without a receiver.
    QVERIFY(configuration.connectPluginSignals(&receiver, receiverSlot));
    QMap<AlarmIdent, QSharedPointer<AlarmInstance>> alarms;
    const QSharedPointer<AlarmInstance> first = newAlarm(&m_log, 1);
    alarms.insert(first->getIdent(), first);
    QMap<AlarmIdent, QSharedPointer<AlarmInstance>> ready;
    // ExtAlpha completes the alarm at once, ExtBeta delivers later.
    QVERIFY(configuration.queryExtendedProperties(Constants::Online, alarms, ready));
    // The same alarm is expected in both places: in the ready map through ExtAlpha, and at the
    // receiver through the later delivery of ExtBeta.
    QCOMPARE(ready.keys(), alarms.keys());
    QCOMPARE(receiver.m_ids, alarms.keys());
    QCOMPARE(receiver.m_values, QStringList{QStringLiteral("Beta")});
}

void SourcePluginsTest::criteriaChainOrder()
{
    m_project->addFolder(QStringLiteral("p1"), {QStringLiteral("ExtAlpha"), QStringLiteral("ExtBeta")});
    m_project->usePaths({QStringLiteral("p1")}, QStringLiteral("inst"));

    ChainConfiguration configuration(&m_log);
    QVERIFY(configure(configuration, {QStringLiteral("ExtAlpha"), QStringLiteral("ExtBeta")}));
    // Loaded but not yet active: the plug-ins add nothing to a chain.
    QCOMPARE(configuration.chain(), QStringList());
    Receiver receiver;
    QVERIFY(configuration.connectPluginSignals(&receiver, receiverSlot));
    // The chain runs against the order of configuration: ExtAlpha is listed first but comes last,
    // so the plug-in listed later is placed ahead.
    QCOMPARE(configuration.chain(), QStringList({QStringLiteral("ExtBeta"), QStringLiteral("ExtAlpha")}));

    ChainConfiguration none(&m_log);
    QCOMPARE(none.chain(), QStringList());
}

void SourcePluginsTest::copiesSharePropertySource()
{
    m_project->addFolder(QStringLiteral("p1"), {QStringLiteral("ExtBeta")});
    m_project->usePaths({QStringLiteral("p1")}, QStringLiteral("inst"));

    Receiver receiver;
    // Both configurations are created on the heap so that the test can choose the moment at which
    // each one is destroyed.
    auto* configuration = new AlarmSourceConfiguration(&m_log);
    QVERIFY(configure(*configuration, {QStringLiteral("ExtBeta")}));
    QVERIFY(configuration->connectPluginSignals(&receiver, receiverSlot));
    // Copied after connecting. The copy makes no connection of its own, so its query can reach the
    // receiver only through the property source it shares with the original.
    auto* copy = new AlarmSourceConfiguration(*configuration);

    QMap<AlarmIdent, QSharedPointer<AlarmInstance>> alarms;
    QMap<AlarmIdent, QSharedPointer<AlarmInstance>> ready;
    // The alarm map is empty, yet ExtBeta still sends its signal, which is all that is needed to
    // learn the sender.
    QVERIFY(copy->queryExtendedProperties(Constants::Online, alarms, ready));
    QVERIFY(!receiver.m_sender.isNull());

    // The sender must survive the first deletion, because the copy still uses it, and must go with
    // the second. This holds the source to shared ownership, with neither an early deletion nor a
    // leak.
    delete configuration;
    QVERIFY(!receiver.m_sender.isNull());
    delete copy;
    QVERIFY(receiver.m_sender.isNull());
}

void SourcePluginsTest::pluginEntries_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty name") << QStringLiteral("[\"\"]") << QStringLiteral("error parsing item 0 of src.plugins: empty plugin name");
    QTest::newRow("number") << QStringLiteral("[5]") << QStringLiteral("the value of src.plugins.0 is not object");
    // The first entry is valid and the second is not, so this row also shows that one bad entry
    // makes the whole list fail.
    QTest::newRow("object without name") << QStringLiteral("[\"A\", {}]") << QStringLiteral("empty plugin name");
    QTest::newRow("options not an object") << QStringLiteral("[{\"name\": \"A\", \"options\": 3}]")
                                           << QStringLiteral("the value of src.plugins.0.options is not object");
    QTest::newRow("unknown key") << QStringLiteral("[{\"name\": \"A\", \"title\": \"x\"}]")
                                 << QStringLiteral("Unexpected key title in src.plugins.0. No parser found for such value.");
    QTest::newRow("not an array") << QStringLiteral("{}") << QStringLiteral("the value of src.plugins is not array");
    // A name becomes a file name in the plug-in folder: only plain names are taken.
    QTest::newRow("parent folder") << QStringLiteral("[\"../ExtAlpha\"]")
                                   << QStringLiteral("error parsing item 0 of src.plugins: invalid plugin name");
    QTest::newRow("path in object") << QStringLiteral("[{\"name\": \"sub/ExtAlpha\"}]")
                                    << QStringLiteral("invalid plugin name");
    // Escaped twice: four backslashes in the source are two in the JSON text and one in the parsed
    // name, sub\ExtAlpha.
    QTest::newRow("backslash") << QStringLiteral("[\"sub\\\\ExtAlpha\"]")
                               << QStringLiteral("error parsing item 0 of src.plugins: invalid plugin name");
    QTest::newRow("hidden file") << QStringLiteral("[\".ExtAlpha\"]")
                                 << QStringLiteral("error parsing item 0 of src.plugins: invalid plugin name");
    // Two dots in a row are refused even inside a name that has no path separator.
    QTest::newRow("two dots inside") << QStringLiteral("[\"Ext..Alpha\"]")
                                     << QStringLiteral("error parsing item 0 of src.plugins: invalid plugin name");
}

void SourcePluginsTest::pluginEntries()
{
    QFETCH(QString, json);
    QFETCH(QString, error);

    AlarmSourceConfiguration configuration(&m_log);
    QVERIFY(!configuration.parse(QStringList{QStringLiteral("src")},
                                 configtest::json(QStringLiteral("{\"plugins\": %1}").arg(json))));
    QVERIFY(!configuration.isValid());
    QCOMPARE(configuration.getErrorText(), error);

    // The same object is parsed again, and nothing of the failed attempt may remain. After the row
    // ["A", {}], a leftover A would make three plug-ins instead of two. The list also mixes the
    // string form and the object form of an entry.
    QVERIFY(configuration.parse(QStringList{QStringLiteral("src")},
                                configtest::json(QStringLiteral("{\"plugins\": [\"A\", {\"name\": \"B\"}]}"))));
    QCOMPARE(configuration.getPlugins().size(), 2);
    QCOMPARE(configuration.getPlugins().at(0).getName(), QStringLiteral("A"));
    QCOMPARE(configuration.getPlugins().at(1).getName(), QStringLiteral("B"));
}

void SourcePluginsTest::invalidNameNeverLoads()
{
    // The file does exist where the odd name points, so a refusal can come only from the check of
    // the name and not from a missing file.
    m_project->addFolder(QStringLiteral("p1"), {QStringLiteral("ExtAlpha")});
    QDir dir(m_project->pluginsDir(QStringLiteral("p1")));
    // The name leads back into the same folder, yet is no plain file name.
    const SourcePluginConfig plugin(&m_log, QStringLiteral("../plugins/ExtAlpha"));
    QVERIFY(!plugin.isValid());
    QCOMPARE(plugin.getErrorText(), QStringLiteral("invalid plugin name"));
    // The name is checked again on loading, so an invalid entry is refused even if the caller did
    // not ask isValid() first.
    QVERIFY(!plugin.loadPlugin(dir));
    QCOMPARE(m_log.messages(MsgLoggerEnums::Warning),
             QStringList{QStringLiteral("invalid plugin name ../plugins/ExtAlpha")});
    // A plug-in entry that was not loaded gives no filter and returns null.
    QVERIFY(plugin.getOracleValueFilter(nullptr) == nullptr);

    // Counter-check with the same folder and file: the plain name loads, so the folder itself was
    // not the cause of the refusal.
    const SourcePluginConfig plain(&m_log, QStringLiteral("ExtAlpha"));
    QVERIFY(plain.isValid());
    QVERIFY(plain.loadPlugin(dir));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_GUILESS_MAIN(SourcePluginsTest)
#include "tst_sourceplugins.moc"
