/*
 * Runs the panel factory against project folders made for each test and checks both what it
 * returns and what it logs. A test lays out folders with addFolder, activates them with usePaths,
 * sets the builder name with configure, and then asks a factory for a panel or a page. The exact
 * log lines show which folders were searched and in what order. Loaded plug-ins and failed
 * attempts stay in a cache shared by all factories of the process, which ties the tests to their
 * order and to distinct plug-in names.
 */
#include "../core/LogCapture.h"
#include "AlarmScreenConfiguration.h"
#include "BasicSourceAndFiltersUi.h"
#include "PanelTestSupport.h"
#include "PluginProject.h"
#include "SourceAndFiltersUiFactory.h"
#include "SourceAndFiltersUiFactoryPlugin.h"

#include <QDir>
#include <QtTest>

namespace
{
// The name goes into the JSON text unescaped, so a backslash in it must already be doubled. For
// "Absent" and false the text is {"FilterWidget": {"widgetBuilder": "Absent", "noSourceFiltersUi":
// false}}.
QString filterWidgetJson(const QString& builder, bool noPanel)
{
    return QStringLiteral(R"({"FilterWidget": {"widgetBuilder": "%1", "noSourceFiltersUi": %2}})")
        .arg(builder, noPanel ? QStringLiteral("true") : QStringLiteral("false"));
}
} // namespace

// Which panel a screen gets: none, the built-in one, or a plug-in's, found in the
// project folders. The plug-in cache lives as long as the program, so every
// function uses plug-in names of its own.
class tst_PanelFactory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt Test runs the slots in the order of declaration. noPanel expects "TestPanelPlugin" not to
    // be cached and builtInPanel expects an empty cache, so both must stay ahead of the functions
    // that load plug-ins.
    void noPanel();
    void builtInPanel();
    void pluginFromTheLastProjectPath();
    void missingPlugin();
    void unusablePluginFiles_data();
    void unusablePluginFiles();
    void nameMustBeAPlainFileName_data();
    void nameMustBeAPlainFileName();

private:
    bool configure(const QString& builder, bool noPanel = false);
    // The messages of the factory's operations in the log; what the panels and pages
    // that the plug-ins build log is left out.
    QStringList messages() const;

    LogCapture m_log;
    AlarmScreenConfiguration* m_configuration = nullptr;
    PluginProject* m_project = nullptr;
};

// Runs before every test function and every data row, so each starts with new folders and a new
// configuration; the plug-in cache is not reset by this.
void tst_PanelFactory::init()
{
    m_project = new PluginProject(QStringLiteral("sourcepanel/plugins"));
    m_configuration = new AlarmScreenConfiguration(&m_log);
}

void tst_PanelFactory::cleanup()
{
    delete m_configuration;
    delete m_project;
}

bool tst_PanelFactory::configure(const QString& builder, bool noPanel)
{
    const bool parsed = PanelTest::parseConfiguration(*m_configuration, filterWidgetJson(builder, noPanel));
    // Drops what parsing logged, so that a test sees just the messages of its later factory calls.
    m_log.clear();
    return parsed;
}

QStringList tst_PanelFactory::messages() const
{
    // Entries look like "0|loadPlugin: loading plugin Absent": one digit, a bar, the operation and
    // a colon. An operation that is not listed here is missing from the compared messages, so a
    // new factory operation needs an entry.
    static const QRegularExpression factoryMessage(
        QStringLiteral("^\\d\\|(create|buildStructuredFilterPageUi|loadPlugin|loadPluginInBinDir|isAcceptedName): "));
    return m_log.messages().filter(factoryMessage);
}

void tst_PanelFactory::noPanel()
{
    m_project->addFolder(QStringLiteral("p1"), {QStringLiteral("TestPanelPlugin")});
    m_project->usePaths({QStringLiteral("p1")}, QString());
    // The plug-in is present and named, yet the noSourceFiltersUi flag must win.
    QVERIFY(configure(QStringLiteral("TestPanelPlugin"), true));

    SourceAndFiltersUiFactory factory(&m_log);
    QWidget parent;
    QVERIFY(factory.create(*m_configuration, &parent) == nullptr);
    QStringList properties;
    QVERIFY(factory.buildStructuredFilterPageUi(*m_configuration, properties) == nullptr);
    QVERIFY(properties.isEmpty());
    // Not even a failed attempt may be cached, which together with the empty log shows that no
    // loading was tried.
    QVERIFY(!SourceAndFiltersUiFactory::getAllPlugins().contains(QStringLiteral("TestPanelPlugin")));
    QCOMPARE(messages(), QStringList());
}

void tst_PanelFactory::builtInPanel()
{
    QVERIFY(configure(QString()));
    SourceAndFiltersUiFactory factory(&m_log);
    QWidget parent;
    SourceAndFiltersUi* panel = factory.create(*m_configuration, &parent);
    QVERIFY(qobject_cast<BasicSourceAndFiltersUi*>(panel) != nullptr);
    QCOMPARE(panel->parentWidget(), &parent);

    QStringList properties;
    // The page comes without a parent, so the scoped pointer has to delete it; the panel above
    // belongs to its parent widget.
    QScopedPointer<QWidget> page(factory.buildStructuredFilterPageUi(*m_configuration, properties));
    QVERIFY(qobject_cast<BasicSourceAndFiltersUi*>(page.data()) != nullptr);
    QVERIFY(page->parentWidget() == nullptr);
    QVERIFY(properties.isEmpty());
    QVERIFY(SourceAndFiltersUiFactory::getAllPlugins().isEmpty());
}

void tst_PanelFactory::pluginFromTheLastProjectPath()
{
    m_project->addFolder(QStringLiteral("p1"), {QStringLiteral("TestPanelPlugin")});
    // The last argument leaves this folder without a plugins directory.
    m_project->addFolder(QStringLiteral("p2"), QStringList(), false);
    // Both p1 and p3 hold the plug-in. The expected messages name p3 alone, so the last path is
    // tried first and the search ends at the first hit.
    m_project->addFolder(QStringLiteral("p3"), {QStringLiteral("TestPanelPlugin")});
    m_project->usePaths({QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3")}, QString());
    QVERIFY(configure(QStringLiteral("TestPanelPlugin")));

    SourceAndFiltersUiFactory factory(&m_log);
    QWidget parent;
    SourceAndFiltersUi* panel = factory.create(*m_configuration, &parent);
    QVERIFY(panel != nullptr);
    QCOMPARE(panel->objectName(), QStringLiteral("testPanel"));
    QCOMPARE(panel->parentWidget(), &parent);
    QCOMPARE(panel->getTabGroups().size(), 2);

    const QString bin = m_project->path(QStringLiteral("p3")) + QStringLiteral("bin/");
    const QString file = m_project->pluginsDir(QStringLiteral("p3")) + QStringLiteral("TestPanelPlugin.so");
    QCOMPARE(messages(), QStringList({"0|loadPlugin: loading plugin TestPanelPlugin",
                                      "0|loadPluginInBinDir: trying to load " + file,
                                      "0|loadPluginInBinDir: plugin loaded " + file,
                                      "0|loadPlugin: plugin TestPanelPlugin has been loaded from " + bin}));
    QVERIFY(!SourceAndFiltersUiFactory::getAllPlugins().value(QStringLiteral("TestPanelPlugin")).isNull());

    // Later requests take the cached plug-in, for panels and pages alike.
    m_log.clear();
    // A second factory object shows that the cache is not tied to the instance: the page arrives
    // without any loading message.
    SourceAndFiltersUiFactory second(&m_log);
    // Filled beforehand to show that the plug-in appends its property and keeps what the caller
    // had.
    QStringList properties{QStringLiteral("Priority")};
    QScopedPointer<QWidget> page(second.buildStructuredFilterPageUi(*m_configuration, properties));
    QCOMPARE(page->objectName(), QStringLiteral("testPage"));
    QVERIFY(page->parentWidget() == nullptr);
    QCOMPARE(properties, QStringList({"Priority", "Text"}));
    QCOMPARE(messages(), QStringList());
}

void tst_PanelFactory::missingPlugin()
{
    m_project->addFolder(QStringLiteral("p1"), {QStringLiteral("TestPanelPlugin")});
    m_project->addFolder(QStringLiteral("p2"), QStringList(), false);
    m_project->usePaths({QStringLiteral("p1"), QStringLiteral("p2")}, QString());
    QVERIFY(configure(QStringLiteral("Absent")));

    SourceAndFiltersUiFactory factory(&m_log);
    QWidget parent;
    QVERIFY(factory.create(*m_configuration, &parent) == nullptr);
    // The folders are searched from last to first: p2 is reported for its missing plugins
    // directory, then p1 for the missing file. chopped(1) removes the trailing slash, which the
    // message does not have.
    QCOMPARE(messages(),
             QStringList({"0|loadPlugin: loading plugin Absent",
                          "0|loadPluginInBinDir: no plugins directory under " + m_project->path("p2") + "bin/",
                          "0|loadPluginInBinDir: file Absent.so does not exist in "
                              + m_project->pluginsDir("p1").chopped(1),
                          "2|loadPlugin: Plugin for building source & filters UI (Absent) is not loaded",
                          "2|create: No plugin found/loaded: Absent"}));
    // A failed load is kept as an entry with a null plug-in, so contains is true while the value
    // is null.
    QVERIFY(SourceAndFiltersUiFactory::getAllPlugins().contains(QStringLiteral("Absent")));
    QVERIFY(SourceAndFiltersUiFactory::getAllPlugins().value(QStringLiteral("Absent")).isNull());

    // The failure is remembered: the file that appears later is not looked for.
    m_project->copyPluginAs(QStringLiteral("p1"), QStringLiteral("TestPanelPlugin"), QStringLiteral("Absent"));
    m_log.clear();
    QStringList properties;
    QVERIFY(factory.buildStructuredFilterPageUi(*m_configuration, properties) == nullptr);
    // The single message comes from the page request itself; lines from loadPlugin would mean a
    // new search.
    QCOMPARE(messages(), QStringList{"2|buildStructuredFilterPageUi: No plugin found/loaded: Absent"});
}

void tst_PanelFactory::unusablePluginFiles_data()
{
    QTest::addColumn<QString>("name");
    // Holds the beginning of the first warning's text, after the operation name.
    QTest::addColumn<QString>("warning");
    QTest::newRow("wrong interface") << "Wrong" << "loaded plugin is of wrong type ";
    QTest::newRow("no library") << "Broken" << "plugin is not loaded: ";
}

void tst_PanelFactory::unusablePluginFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, warning);

    m_project->addFolder(QStringLiteral("p1"), QStringList());
    // One row uses a real library with another interface, the other a file that is no library, so
    // loading fails at two different stages.
    if (name == QLatin1String("Wrong"))
        m_project->copyPluginAs(QStringLiteral("p1"), QStringLiteral("WrongPanelPlugin"), name);
    else
        m_project->writeBrokenPlugin(QStringLiteral("p1"), name);
    m_project->usePaths({QStringLiteral("p1")}, QString());
    QVERIFY(configure(name));

    SourceAndFiltersUiFactory factory(&m_log);
    QWidget parent;
    QVERIFY(factory.create(*m_configuration, &parent) == nullptr);
    // There is no built-in panel in place of a plug-in that cannot be used.
    QVERIFY(parent.findChildren<SourceAndFiltersUi*>().isEmpty());
    // Keeps the messages of level 2 and drops the progress lines of level 0.
    const QStringList warnings = messages().filter(QRegularExpression(QStringLiteral("^2\\|")));
    // One warning each is expected from loadPluginInBinDir, loadPlugin and create, in that order.
    QCOMPARE(warnings.size(), 3);
    QVERIFY2(warnings.at(0).startsWith(QStringLiteral("2|loadPluginInBinDir: ") + warning), qPrintable(warnings.at(0)));
    // For the wrong interface the rest of the message must be exactly the file path. For the
    // broken file the rest is left unchecked.
    if (name == QLatin1String("Wrong"))
        QCOMPARE(warnings.at(0).mid(warnings.at(0).indexOf(warning) + warning.size()),
                 m_project->pluginsDir(QStringLiteral("p1")) + name + QStringLiteral(".so"));
    QCOMPARE(warnings.at(2), QStringLiteral("2|create: No plugin found/loaded: ") + name);
}

void tst_PanelFactory::nameMustBeAPlainFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << "../TestPanelPlugin";
    QTest::newRow("subfolder") << "sub/TestPanelPlugin";
    // The four backslashes are two in the string, and JSON parsing turns those into one, so the
    // configured name is sub\TestPanelPlugin.
    QTest::newRow("backslash") << "sub\\\\TestPanelPlugin";
    QTest::newRow("two dots") << "Test..Panel";
    QTest::newRow("hidden file") << ".TestPanelPlugin";
}

void tst_PanelFactory::nameMustBeAPlainFileName()
{
    QFETCH(QString, name);

    // A plug-in that such a name would reach from the plugins folder.
    m_project->addFolder(QStringLiteral("p1"), {QStringLiteral("TestPanelPlugin")});
    // The subfolder has to exist before the plug-in is copied into it.
    QDir(m_project->pluginsDir(QStringLiteral("p1"))).mkpath(QStringLiteral("sub"));
    m_project->copyPluginAs(QStringLiteral("p1"), QStringLiteral("TestPanelPlugin"), QStringLiteral("sub/TestPanelPlugin"));
    m_project->copyPluginAs(QStringLiteral("p1"), QStringLiteral("TestPanelPlugin"), QStringLiteral(".TestPanelPlugin"));
    m_project->copyPluginAs(QStringLiteral("p1"), QStringLiteral("TestPanelPlugin"), QStringLiteral("Test..Panel"));
    m_project->usePaths({QStringLiteral("p1")}, QString());
    // Puts a copy one level above the plugins folder for the "../" row. QFile::copy does not
    // overwrite, so it is tried only when the file is not there yet.
    QVERIFY(QFile::exists(m_project->pluginsDir(QStringLiteral("p1")) + QStringLiteral("../TestPanelPlugin.so"))
            || QFile::copy(m_project->pluginsDir(QStringLiteral("p1")) + QStringLiteral("TestPanelPlugin.so"),
                           m_project->pluginsDir(QStringLiteral("p1")) + QStringLiteral("../TestPanelPlugin.so")));
    QVERIFY(configure(name));
    // Read back from the configuration because the parsed name can differ from the test data, as
    // in the backslash row.
    const QString configured = m_configuration->getFilterWidgetConfig().getWidgetBuilder();

    SourceAndFiltersUiFactory factory(&m_log);
    QWidget parent;
    QVERIFY(factory.create(*m_configuration, &parent) == nullptr);
    // No "trying to load" line appears: the name is refused before a folder is searched, although
    // matching files exist.
    QCOMPARE(messages(),
             QStringList({"0|loadPlugin: loading plugin " + configured,
                          "2|isAcceptedName: plugin name refused, it is no plain file name: " + configured,
                          "2|loadPlugin: Plugin for building source & filters UI (" + configured + ") is not loaded",
                          "2|create: No plugin found/loaded: " + configured}));

    // Asked for one folder directly, the name is refused as well.
    m_log.clear();
    // This call bypasses loadPlugin, so the check must also be made here; the refusal is then the
    // only message.
    QVERIFY(factory.loadPluginInBinDir(m_project->path(QStringLiteral("p1")) + QStringLiteral("bin/"), configured)
                .isNull());
    QCOMPARE(messages(),
             QStringList{"2|isAcceptedName: plugin name refused, it is no plain file name: " + configured});
}

QTEST_MAIN(tst_PanelFactory)
#include "tst_panelfactory.moc"
