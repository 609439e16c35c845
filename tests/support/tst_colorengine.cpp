/*
 * Checks how colour names become colours: from database files, from the application palette, or by
 * parsing the name itself as a definition. The first tests feed single lines to the static parser;
 * the later ones write database files below a temporary folder, point the simulated project paths
 * at them and then build an engine. Loading reads the files in a fixed order with later
 * definitions winning, puts in the palette names and resolves aliases last. Blinking is stepped by
 * calling the tick by hand, except in one test that waits for the engine's timer. The log buffer
 * and the folder are shared by all tests, so each starts with an empty log and uses its own
 * subfolder.
 */
#include "Color.h"
#include "ColorEngine.h"

#include "../core/LogCapture.h"

#include <Sim.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace
{
// A colour's entries as "<#aarrggbb or alias:name[=#aarrggbb]>/<duration>".
QStringList describe(const QSharedPointer<Color>& color)
{
    QStringList result;
    for (const QSharedPointer<Color::ColorEntry>& entry : color->getEntries()) {
        QString text;
        if (entry->isAlias()) {
            text = QStringLiteral("alias:") + entry->getAlias();
            // An alias without a valid colour prints no "=" part, so the expected texts tell
            // resolved and unresolved aliases apart.
            if (entry->getColor().isValid())
                text += QLatin1Char('=') + entry->getColor().name(QColor::HexArgb);
        } else {
            text = entry->getColor().name(QColor::HexArgb);
        }
        // The duration counts blinking ticks. Steady entries from files have 0; the palette
        // colours and the black fallback have -1.
        result << text + QLatin1Char('/') + QString::number(entry->getDuration());
    }
    return result;
}

bool writeFile(const QString& fileName, const QStringList& lines)
{
    // Creates the whole folder chain, so tests can name deep paths without preparing them.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    // Declared after the file and so destroyed before it: the stream flushes its buffer while the
    // file is still open. False is returned only when the file can't be opened.
    QTextStream stream(&file);
    for (const QString& line : lines)
        stream << line << '\n';
    return true;
}
} // namespace

// Named colours: the colour database files, palette names, aliases, names parsed as
// definitions and blinking.
class tst_ColorEngine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. The log has to be emptied
    // because the tests compare complete message lists.
    void init();

    void lines_data();
    void lines();
    void databaseTree();
    void linkedFoldersAreNotFollowed();
    void aliases();
    void namesAskedForAreCached();
    void blinking();
    void blinkingOnTheTimer();
    void receiverMayAddColoursDuringATick();
    void singleEngineLoadsOnFirstUse();

private:
    // A database tree: project paths first to last, then the further path.
    void setPaths(const QStringList& projectFolders, const QString& furtherFolder)
    {
        // The names are relative to the temporary folder and need not exist. The tests call this
        // before they create an engine, so the engine finds these paths when it searches.
        QStringList paths;
        for (const QString& folder : projectFolders)
            paths << m_dir.filePath(folder);
        sim::setProjectPaths(paths, m_dir.filePath(furtherFolder));
    }

    LogCapture m_log;
    // One folder serves the whole run, so files of earlier tests are still there. Tests stay apart
    // by their top folder, such as "tree" or "alias".
    QTemporaryDir m_dir;
};

void tst_ColorEngine::init()
{
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    m_log.clear();
    QVERIFY(m_dir.isValid());
}

void tst_ColorEngine::lines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");  // null: the line defines nothing
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("warnings");

    // Wraps a definition as a line for the colour "c", so that most rows show only the part that
    // matters.
    const auto def = [](const QString& definition) { return QStringLiteral("\"c\" N ") + definition; };
    const QString c = QStringLiteral("c");

    QTest::newRow("255 based") << def("{255,0,0}") << c << QStringList{"#ffff0000/0"} << QStringList();
    // Percent values end at 254, not 255: 100 gives fe and 50 gives 127, which is 7f.
    QTest::newRow("percent") << def("[100,50,0]") << c << QStringList{"#fefe7f00/0"} << QStringList();
    // The fourth number is the alpha value. It is written last but printed first, so 128 appears
    // as the leading 80.
    QTest::newRow("alpha and blanks") << def("{255, 0, 0, 128}") << c << QStringList{"#80ff0000/0"} << QStringList();
    QTest::newRow("blanks before commas") << def("{255 ,0 ,0}") << c << QStringList{"#ffff0000/0"} << QStringList();
    // A failed line gives two warnings, one for the item and one for the whole definition. The
    // bracket is already consumed when the range check fails, so the text left over is empty; the
    // next row has an "x" behind the bracket, which is what remains there.
    QTest::newRow("out of range") << def("{256,0,0}") << QString() << QStringList()
                                  << QStringList{"unexpected syntax: don't known how to take next color from: ",
                                                 "failed to parse color definition: {256,0,0}, stopped on: "};
    QTest::newRow("percent out of range") << def("[101,0,0] x") << QString() << QStringList()
                                          << QStringList{"unexpected syntax: don't known how to take next color from: x",
                                                         "failed to parse color definition: [101,0,0] x, stopped on: x"};
    QTest::newRow("huge number") << def("{99999999999999999999,0,0}") << QString() << QStringList()
                                 << QStringList{"unexpected syntax: don't known how to take next color from: ",
                                                "failed to parse color definition: {99999999999999999999,0,0}, "
                                                "stopped on: "};
    QTest::newRow("several steady items") << def("{255,0,0} {0,0,255}") << c
                                          << QStringList{"#ffff0000/0", "#ff0000ff/0"} << QStringList();
    QTest::newRow("one comma between") << def("{255,0,0} , {0,0,255}") << c
                                        << QStringList{"#ffff0000/0", "#ff0000ff/0"} << QStringList();
    // One comma between items is skipped, the second is not, so parsing stops at ",{0,0,255}". The
    // failure discards the whole line, including the red item already read.
    QTest::newRow("two commas") << def("{255,0,0},,{0,0,255}") << QString() << QStringList()
                                << QStringList{"unexpected syntax: don't known how to take next color from: ,{0,0,255}",
                                               "failed to parse color definition: {255,0,0},,{0,0,255}, stopped on: "
                                               ",{0,0,255}"};
    // Between angle brackets each colour is followed by its duration in ticks.
    QTest::newRow("blinking") << def("<{255,0,0} 4 {0,0,0} 2>") << c << QStringList{"#ffff0000/4", "#ff000000/2"}
                              << QStringList();
    QTest::newRow("blinking with commas") << def("<{255,0,0},4,[0,0,100],2>") << c
                                          << QStringList{"#ffff0000/4", "#fe0000fe/2"} << QStringList();
    // The first colour is followed by another colour instead of a number and is dropped without a
    // warning. Parsing goes on, and black keeps its duration of 4.
    QTest::newRow("item without duration skipped") << def("<{255,0,0} {0,0,0} 4>") << c
                                                   << QStringList{"#ff000000/4"} << QStringList();
    // A duration of 0 ends the list before its own colour is stored, so the black item behind it
    // is lost too. The name is still defined, only without entries, and nothing is logged.
    QTest::newRow("zero duration ends") << def("<{255,0,0} 0 {0,0,0} 4>") << c << QStringList() << QStringList();
    QTest::newRow("single item without duration") << def("<{255,0,0}>") << c << QStringList() << QStringList();
    // The content of the angle brackets is parsed on its own, which is why the text left over has
    // no closing bracket. A blank at its start is not skipped, unlike blanks between items.
    QTest::newRow("blank after the bracket") << def("< {255,0,0} 4>") << QString() << QStringList()
                                             << QStringList{"unexpected syntax: don't known how to take next color "
                                                            "from:  {255,0,0} 4",
                                                            "failed to parse color definition: < {255,0,0} 4>, "
                                                            "stopped on:  {255,0,0} 4"};
    QTest::newRow("nothing after N") << QStringLiteral("\"c\" N   ") << c << QStringList() << QStringList();
    // Quoted items refer to other colours and may stand beside plain ones. Blanks inside the
    // quotes belong to the name and are kept.
    QTest::newRow("alias items") << def("\"red\" {1,2,3} \" two  words \"") << c
                                 << QStringList{"alias:red/0", "#ff010203/0", "alias: two  words /0"} << QStringList();
    // A hyphen is not accepted in the name referred to, so parsing stops at the opening quote.
    QTest::newRow("alias with a hyphen") << QStringLiteral("\"a\" \"b-c\"") << QString() << QStringList()
                                         << QStringList{"unexpected syntax: don't known how to take next color from: "
                                                        "\"b-c\"",
                                                        "failed to parse color definition: \"b-c\", stopped on: "
                                                        "\"b-c\""};
    // Without the N the line is a plain alias. Blanks and tabs around the two names don't matter.
    QTest::newRow("alias line") << QStringLiteral("  \"alarmCame\"\t\"red\"  ") << QStringLiteral("alarmCame")
                                << QStringList{"alias:red/0"} << QStringList();
    QTest::newRow("blanks inside the name stay") << QStringLiteral(" \" my red \"   N   {1,2,3}  ")
                                                 << QStringLiteral(" my red ") << QStringList{"#ff010203/0"}
                                                 << QStringList();
    QTest::newRow("quotes inside the name dropped") << QStringLiteral("\"a\"b\" N {1,2,3}") << QStringLiteral("ab")
                                                    << QStringList{"#ff010203/0"} << QStringList();
    // Lines of numbers and blanks alone are passed over silently, while an empty line or a
    // comment, as below, gives a warning.
    QTest::newRow("number line") << QStringLiteral("12") << QString() << QStringList() << QStringList();
    QTest::newRow("numbers and blanks") << QStringLiteral(" 1 2\t 3 ") << QString() << QStringList() << QStringList();
    QTest::newRow("empty line") << QString("") << QString() << QStringList()
                                << QStringList{"the syntax of color line was not recognized: "};
    QTest::newRow("comment") << QStringLiteral("# colours") << QString() << QStringList()
                             << QStringList{"the syntax of color line was not recognized: # colours"};
    QTest::newRow("other letter") << QStringLiteral("\"red\" M {255,0,0}") << QString() << QStringList()
                                  << QStringList{"the syntax of color line was not recognized: \"red\" M {255,0,0}"};
}

void tst_ColorEngine::lines()
{
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, warnings);

    const QSharedPointer<Color> color = ColorEngine::parseColorLine(&m_log, line);
    // A null name in the row stands for a rejected line, for which the parser returns a null
    // pointer.
    QCOMPARE(color.isNull(), name.isNull());
    if (color) {
        QCOMPARE(color->getName(), name);
        QCOMPARE(describe(color), entries);
        // An alias has no colour until the aliases of a table are resolved.
        QCOMPARE(color->getCurrentColor().isValid(), !entries.isEmpty() && !entries.first().startsWith("alias"));
    }
    // Compared for accepted lines too, which proves that they log nothing.
    QCOMPARE(m_log.messages(MsgLoggerEnums::Warning), warnings);
}

void tst_ColorEngine::databaseTree()
{
    // Reading order: project paths from the last to the first, then the further path;
    // in a folder its files by name ignoring case, then its subfolders.
    QVERIFY(writeFile(m_dir.filePath("tree/p2/colorDB/a.txt"),
                      {"\"shared\" N {2,2,2}", "\"onlyP2\" N {3,3,3}", "\"toP1\" \"onlyP1\""}));
    QVERIFY(writeFile(m_dir.filePath("tree/p1/colorDB/a"), {"\"shared\" N {1,1,1}", "\"sameFile\" N {1,0,0}",
                                                           "\"sameFile\" N {2,0,0}", "\"onlyP1\" N {4,4,4}"}));
    QVERIFY(writeFile(m_dir.filePath("tree/p1/colorDB/B.cfg"), {"\"order\" N {0,0,1}"}));
    QVERIFY(writeFile(m_dir.filePath("tree/p1/colorDB/0sub/deep/z"), {"\"order\" N {0,0,3}"}));
    QVERIFY(writeFile(m_dir.filePath("tree/p1/colorDB/c"), {"\"order\" N {0,0,2}"}));
    QVERIFY(writeFile(m_dir.filePath("tree/p1/colorDB/.hidden"), {"\"onlyP1\" N {9,9,9}"}));
    QVERIFY(writeFile(m_dir.filePath("tree/p1/colorDB/.git/x"), {"\"onlyP1\" N {9,9,9}"}));
    // Names are case sensitive: "Shared" is a colour of its own and does not replace "shared".
    QVERIFY(writeFile(m_dir.filePath("tree/inst/colorDB/sub/further"), {"\"shared\" N {5,5,5}", "\"Shared\" N {6,6,6}",
                                                                      "\"_3DFace\" N {7,7,7}"}));
    // "tree/missing" is never created. It adds no files, and the empty log at the end shows that
    // it is not reported either.
    setPaths({"tree/p1", "tree/p2", "tree/missing"}, "tree/inst");

    ColorEngine engine(&m_log);
    const QString root = QDir(m_dir.filePath("tree")).absolutePath();
    // With case ignored "a" comes before "B.cfg". "0sub" would sort ahead of both but is a folder,
    // so it follows the files. The hidden file and the hidden folder are left out.
    QCOMPARE(engine.getColorDbs(),
             (QVector<QString>{root + "/p2/colorDB/a.txt", root + "/p1/colorDB/a", root + "/p1/colorDB/B.cfg",
                               root + "/p1/colorDB/c", root + "/p1/colorDB/0sub/deep/z",
                               root + "/inst/colorDB/sub/further"}));
    engine.loadAllColorDbs();

    const auto colorOf = [&engine](const QString& name) { return describe(engine.getColor(name)); };
    // The last definition read wins: "shared" is 2 in p2, then 1 in p1, then 5 in the further
    // path. In the same way "order" goes from 1 in B.cfg over 2 in c to 3 in the subfolder.
    QCOMPARE(colorOf("shared"), QStringList{"#ff050505/0"});
    QCOMPARE(colorOf("Shared"), QStringList{"#ff060606/0"});
    QCOMPARE(colorOf("onlyP1"), QStringList{"#ff040404/0"});
    QCOMPARE(colorOf("onlyP2"), QStringList{"#ff030303/0"});
    QCOMPARE(colorOf("sameFile"), QStringList{"#ff020000/0"});
    QCOMPARE(colorOf("order"), QStringList{"#ff000003/0"});
    // An alias may name a colour of any file.
    QCOMPARE(colorOf("toP1"), QStringList{"alias:onlyP1=#ff040404/0"});

    // The palette names replace database colours of the same name.
    const QPalette palette = QGuiApplication::palette();
    const QList<QPair<QString, QPalette::ColorRole>> roles{
        {"_3DFace", QPalette::Window},         {"_3DText", QPalette::WindowText}, {"_Button", QPalette::Button},
        {"_ButtonText", QPalette::ButtonText}, {"_ButtonShadow", QPalette::Shadow}, {"_Window", QPalette::Base},
        {"_WindowText", QPalette::Text},       {"_ToolTip", QPalette::ToolTipBase},
        {"_ToolTipText", QPalette::ToolTipText}};
    // The duration of -1 marks the palette entries. For "_3DFace" it proves the replacement, since
    // the database entry {7,7,7} would show 0.
    for (const auto& role : roles) {
        QCOMPARE(colorOf(role.first),
                 QStringList{palette.color(QPalette::Active, role.second).name(QColor::HexArgb) + "/-1"});
    }
    QCOMPARE(colorOf("_Transparent"), QStringList{"#00000000/-1"});
    QCOMPARE(m_log.messages(MsgLoggerEnums::Warning), QStringList());
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), QStringList());
}

void tst_ColorEngine::linkedFoldersAreNotFollowed()
{
    // A link back to the database folder would make the search recurse without end.
    QVERIFY(writeFile(m_dir.filePath("links/p/colorDB/a"), {"\"linked\" N {1,2,3}"}));
    QVERIFY(writeFile(m_dir.filePath("links/elsewhere/b"), {"\"linked\" N {9,9,9}"}));
    QVERIFY(QFile::link(m_dir.filePath("links/p/colorDB"), m_dir.filePath("links/p/colorDB/loop")));
    QVERIFY(QFile::link(m_dir.filePath("links/elsewhere"), m_dir.filePath("links/p/colorDB/other")));
    QVERIFY(QFile::link(m_dir.filePath("links/elsewhere/b"), m_dir.filePath("links/p/colorDB/linkedFile")));
    setPaths({"links/p"}, "links/none");

    ColorEngine engine(&m_log);
    const QString folder = QDir(m_dir.filePath("links/p/colorDB")).absolutePath();
    // Only links to folders are skipped. The link to a file is read like a file, and as it comes
    // after "a" its {9,9,9} wins below.
    QCOMPARE(engine.getColorDbs(), (QVector<QString>{folder + "/a", folder + "/linkedFile"}));
    engine.loadAllColorDbs();
    QCOMPARE(describe(engine.getColor("linked")), QStringList{"#ff090909/0"});
}

void tst_ColorEngine::aliases()
{
    QVERIFY(writeFile(m_dir.filePath("alias/p/colorDB/colors"),
                      {"\"a\" \"b\"", "\"b\" \"c\"", "\"c\" N {1,2,3}", "\"x\" \"y\"", "\"y\" \"x\"", "\"self\" \"self\"",
                       "\"lost\" \"nowhere\"", "\"face\" \"_3DFace\"", "\"_3DFace\" N {7,7,7}",
                       "\"toBlink\" \"blink\"", "\"blink\" N <{10,0,0} 2 {20,0,0} 2>", "\"toEmpty\" \"empty\"",
                       "\"empty\" N <{1,1,1}>", "\"mixed\" N {9,9,9} \"c\""}));
    setPaths({"alias/p"}, "alias/none");
    ColorEngine engine(&m_log);
    engine.loadAllColorDbs();

    const auto colorOf = [&engine](const QString& name) { return describe(engine.getColor(name)); };
    // A chain is followed to its end, but the entry keeps the name it refers to directly: "a"
    // shows "b" with the colour of "c".
    QCOMPARE(colorOf("a"), QStringList{"alias:b=#ff010203/0"});
    QCOMPARE(colorOf("b"), QStringList{"alias:c=#ff010203/0"});
    QCOMPARE(colorOf("x"), QStringList{"alias:y/0"});
    QCOMPARE(colorOf("y"), QStringList{"alias:x/0"});
    QVERIFY(!engine.getColor("x")->getCurrentColor().isValid());
    QCOMPARE(colorOf("self"), QStringList{"alias:self/0"});
    QCOMPARE(colorOf("lost"), QStringList{"alias:nowhere/0"});
    const QString face = QGuiApplication::palette().color(QPalette::Active, QPalette::Window).name(QColor::HexArgb);
    // The alias gets the palette colour, not {7,7,7} from the file, so the palette names must be
    // in the table before aliases are resolved.
    QCOMPARE(colorOf("face"), QStringList{"alias:_3DFace=" + face + "/0"});
    // An alias of a blinking colour takes only its first colour, here 10 or 0a, and keeps duration
    // 0, so it doesn't blink itself.
    QCOMPARE(colorOf("toBlink"), QStringList{"alias:blink=#ff0a0000/0"});
    // The target exists but has no entries, so the alias stays without a colour. This isn't an
    // error and is missing from the messages below.
    QCOMPARE(colorOf("toEmpty"), QStringList{"alias:empty/0"});
    QCOMPARE(colorOf("mixed"), (QStringList{"#ff090909/0", "alias:c=#ff010203/0"}));

    // The messages follow the names of the colours that hold the aliases, lost, self, x and y, not
    // the order in the file. A loop of two is reported once from each side: the search for "x"
    // starts at its target and runs y:x, the one for "y" runs x:y.
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical),
             (QStringList{"alias 'nowhere' is not found in loaded colors",
                          "infinite loop detected while searching for alias: self, search stack is self",
                          "infinite loop detected while searching for alias: y, search stack is y:x",
                          "infinite loop detected while searching for alias: x, search stack is x:y"}));
}

void tst_ColorEngine::namesAskedForAreCached()
{
    ColorEngine engine(&m_log);
    // No database is loaded here, so the name itself is parsed as a definition.
    const QSharedPointer<Color> green = engine.getColor("{0,128,0}");
    QCOMPARE(describe(green), QStringList{"#ff008000/0"});
    QCOMPARE(green->getCurrentColor(), QColor(0, 128, 0));
    // This compares the pointers, so the second request must return the very same object.
    QCOMPARE(engine.getColor("{0,128,0}"), green);

    const QSharedPointer<Color> nonsense = engine.getColor("nonsense");
    // A name that can't be parsed gives opaque black with duration -1. That result is stored as
    // well, so asking again neither parses nor warns a second time.
    QCOMPARE(describe(nonsense), QStringList{"#ff000000/-1"});
    QCOMPARE(engine.getColor("nonsense"), nonsense);
    QCOMPARE(m_log.messages(MsgLoggerEnums::Warning),
             (QStringList{"unexpected syntax: don't known how to take next color from: nonsense",
                          "failed to parse color definition: nonsense, stopped on: nonsense"}));
    // One match for two requests shows that the green definition was parsed only once.
    QCOMPARE(m_log.messages(MsgLoggerEnums::Debug).filter("255 based").size(), 1);

    QCOMPARE(describe(engine.getColor(QString())), QStringList{"#ff000000/-1"});
    // Items before a failure stay; an alias in a name is not resolved.
    QCOMPARE(describe(engine.getColor("{1,2,3} ?")), QStringList{"#ff010203/0"});
    QCOMPARE(describe(engine.getColor("\"red\"")), QStringList{"alias:red/0"});
    QVERIFY(!engine.getColor("\"red\"")->getCurrentColor().isValid());
}

void tst_ColorEngine::blinking()
{
    QVERIFY(writeFile(m_dir.filePath("blink/p/colorDB/colors"),
                      {"\"blink\" N <{255,0,0} 4 {0,0,0} 2>", "\"steady\" N {255,0,0} {0,0,255}",
                       "\"other\" N <{1,1,1} 1 {2,2,2} 1>"}));
    setPaths({"blink/p"}, "blink/none");
    ColorEngine engine(&m_log);
    engine.loadAllColorDbs();
    const QSharedPointer<Color> blink = engine.getColor("blink");
    const QSharedPointer<Color> steady = engine.getColor("steady");
    QSignalSpy changes(&engine, &ColorEngine::colorChanged);

    // Not in use: the colours advance, nothing is announced.
    QStringList seen;
    // Red lasts 4 ticks and black 2. The starting state counts as the first step of red, so black
    // appears on tick 4 and red returns on tick 6. Six ticks are one full period, so each loop in
    // this test starts at the same point.
    for (int tick = 0; tick < 6; ++tick) {
        engine.blinkingTimeout();
        seen << blink->getCurrentColor().name();
    }
    QCOMPARE(seen, (QStringList{"#ff0000", "#ff0000", "#ff0000", "#000000", "#000000", "#ff0000"}));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(steady->getCurrentColor(), QColor(255, 0, 0));

    engine.incrementColorUsage("blink");
    engine.incrementColorUsage("steady");
    for (int tick = 0; tick < 6; ++tick)
        engine.blinkingTimeout();
    // One period brings two changes, on ticks 4 and 6; ticks that keep the colour send nothing.
    // "steady" is in use and has two colours, but with duration 0 it never moves on, and "other"
    // blinks unannounced because nobody uses it.
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(0), (QVariantList{"blink", QColor(0, 0, 0)}));
    QCOMPARE(changes.at(1), (QVariantList{"blink", QColor(255, 0, 0)}));
    QCOMPARE(steady->getCurrentColor(), QColor(255, 0, 0));

    // Usage is counted, and this takes the count back to zero, so the colour goes silent again.
    engine.decrementColorUsage("blink");
    for (int tick = 0; tick < 6; ++tick)
        engine.blinkingTimeout();
    QCOMPARE(changes.count(), 2);
}

void tst_ColorEngine::blinkingOnTheTimer()
{
    ColorEngine engine(&m_log);
    const QSharedPointer<Color> blink = engine.getColor("<{255,0,0} 1 {0,0,255} 1>");
    // The definition text serves as the colour's name, and usage is counted under that name.
    engine.incrementColorUsage(blink->getName());
    QSignalSpy changes(&engine, &ColorEngine::colorChanged);
    // The wait runs the event loop, which the timer needs to fire, and ends as soon as two changes
    // have arrived. The 30 seconds are only the upper limit.
    QTRY_VERIFY_WITH_TIMEOUT(changes.count() >= 2, 30000);
    QCOMPARE(changes.at(0).at(1).value<QColor>(), QColor(0, 0, 255));
    QCOMPARE(changes.at(1).at(1).value<QColor>(), QColor(255, 0, 0));
}

void tst_ColorEngine::receiverMayAddColoursDuringATick()
{
    ColorEngine engine(&m_log);
    for (const char* name : {"<{1,0,0} 1 {2,0,0} 1>", "<{3,0,0} 1 {4,0,0} 1>"})
        engine.incrementColorUsage(engine.getColor(name)->getName());
    int added = 0;
    // The connection is direct, so the lambda runs inside the tick while the engine is still going
    // through its colours. Adding entries at that point would break a plain iteration over a
    // container that may reallocate or rehash.
    connect(&engine, &ColorEngine::colorChanged, this, [&engine, &added] {
        for (int i = 0; i < 50; ++i)
            engine.getColor(QStringLiteral("<{%1,0,0} 1 {0,0,0} 1>").arg(++added % 256));
    });
    for (int tick = 0; tick < 4; ++tick)
        engine.blinkingTimeout();
    // Both colours change on every tick, as their durations are 1. Four ticks of two signals with
    // 50 requests each make 400; a smaller number would mean that a colour was passed over.
    QVERIFY(added >= 400);
}

void tst_ColorEngine::singleEngineLoadsOnFirstUse()
{
    QVERIFY(writeFile(m_dir.filePath("single/p/colorDB/colors"), {"\"fromDb\" N {1,2,3}"}));
    // The paths must be set before the first getInstance call, because the database is loaded
    // without a call to loadAllColorDbs. The other tests construct engines of their own and so
    // don't create the shared one.
    setPaths({"single/p"}, "single/none");
    LogCapture other;
    const QSharedPointer<ColorEngine> engine = ColorEngine::getInstance(&m_log);
    QVERIFY(engine);
    QCOMPARE(ColorEngine::getInstance(&other), engine);
    QCOMPARE(engine->getColor("fromDb")->getCurrentColor(), QColor(1, 2, 3));
    // The engine logs into the buffer of the first caller.
    engine->getColor("nonsense");
    // Two warnings are what one unparsable name produces.
    QCOMPARE(m_log.messages(MsgLoggerEnums::Warning).size(), 2);
    QVERIFY(other.messages().isEmpty());
}

// The palette checks need the application object that this macro creates.
QTEST_MAIN(tst_ColorEngine)
#include "tst_colorengine.moc"
