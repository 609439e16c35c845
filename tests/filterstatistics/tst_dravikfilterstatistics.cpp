/*
 * Loads the Hovrin widget library, creates its object on a parent widget and calls its methods by
 * name, then reads the outcome back from the grid of the FilterStatisticsTab it shows. The
 * simulated plant and the library are set up once, while parent and object are new for each test
 * and each data row. Most tests first show a set of two cells through showTwoCells, so that a
 * later call can be seen to replace, clear or keep it. The last test runs the same calls in a
 * separate host process and compares its printed output.
 */
#include "EwoLibrary.h"

#include "EmptyPluginProject.h"
#include "TestPlant.h"

#include "FilterStatisticsTab.h"
#include "FilterStatisticsWidget.h"
#include "Sim.h"

#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
// The exact text methodList has to report, parameter names included.
const QString ApplyConfig =
    QStringLiteral("string applyConfig(const string &setName, const string &basicConfigDp, const string &setJson)");

// Builds the JSON of one rule set with one filter on Priority; a limit of 5 gives the condition
// ">5".
QString filterAbove(int limit)
{
    return QStringLiteral(R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Priority", "numbers": ">%1"}}]}]})")
        .arg(limit);
}

// TestPlant's systems with the filter configuration data points "fHigh" (filter
// "High") and "fAll" (filter "All").
bool buildPlant()
{
    // The chain stops at the first failure, and its order matters: the type must exist before its
    // data points, and these before their values. Waiting for idle comes last so that the tests
    // start with the values in place.
    return TestPlant::build() &&
           sim::addType(QStringLiteral("FilterConfig"),
                        {{QStringLiteral("FilterName"), TEXT_VAR}, {QStringLiteral("FilterJSON"), TEXT_VAR}}) &&
           sim::addDp(QStringLiteral("fHigh"), QStringLiteral("FilterConfig")) &&
           sim::addDp(QStringLiteral("fAll"), QStringLiteral("FilterConfig")) &&
           sim::setValue(QStringLiteral("fHigh.FilterJSON"), filterAbove(5)) &&
           sim::setValue(QStringLiteral("fHigh.FilterName"), QStringLiteral("High")) &&
           sim::setValue(QStringLiteral("fAll.FilterJSON"), filterAbove(-1)) &&
           sim::setValue(QStringLiteral("fAll.FilterName"), QStringLiteral("All")) && sim::waitForIdle();
}

// A grid layout of fHigh at (0, 0) and fAll at (1, 2), or of the given cells.
QString grid(const QJsonArray& filters = QJsonArray{QJsonObject{{"filterDp", "fHigh"}, {"row", 0}, {"column", 0}},
                                                    QJsonObject{{"filterDp", "fAll"}, {"row", 1}, {"column", 2}}})
{
    // The text format makes a cell readable as one string, for example "High: 0", which is what
    // cellsOf returns after the equals sign.
    const QJsonObject layout{{"itemTextFormat", "%{name}: %{total}"}, {"filters", filters}};
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"Version", 1}, {"grid", layout}}).toJson(QJsonDocument::Compact));
}

// "<filterDp>@<row>,<column>=<text>" of each cell of the tab's grid, in layout order.
QStringList cellsOf(QWidget* widget)
{
    QStringList result;
    // A null widget, or one without a grid layout, gives an empty list, so "no cells" can be
    // compared like any other result.
    const QGridLayout* layout = widget ? qobject_cast<const QGridLayout*>(widget->layout()) : nullptr;
    if (!layout)
        return result;
    for (int index = 0; index < layout->count(); ++index) {
        // The cast gives null for layout items that are no statistics cells, and these are
        // skipped.
        const FilterStatisticsWidget* cell = qobject_cast<FilterStatisticsWidget*>(layout->itemAt(index)->widget());
        if (!cell)
            continue;
        int row = 0;
        int column = 0;
        int rowSpan = 0;
        int columnSpan = 0;
        layout->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        result << QStringLiteral("%1@%2,%3=%4").arg(cell->filterDpName()).arg(row).arg(column).arg(cell->text());
    }
    return result;
}

// The names come from the FilterName values written in buildPlant, so a match also shows that the
// cells have read their data points.
const QStringList TwoCells{"fHigh@0,0=High: 0", "fAll@1,2=All: 0"};
} // namespace

// The filter statistics widget plug-in as the user-interface manager uses it: the
// staged Hovrin.ewo loaded through the host's loading code, its object placed on a
// parent widget and configured through applyConfig.
class DravikFilterStatisticsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void placement();
    void applyConfig_data();
    void applyConfig();
    void wrongArgumentCount_data();
    void wrongArgumentCount();
    void unknownMethods_data();
    void unknownMethods();
    void hostProgram();

private:
    // Calls the method as a panel script does, with a stale error text.
    QVariant invoke(const QString& name, QList<QVariant> values, QString& error)
    {
        // A successful call has to clear this text; a method that left the error untouched would
        // fail the checks for an empty one.
        error = QStringLiteral("stale");
        const QVariant result = m_object->invokeMethod(name, values, error);
        sim::waitForIdle();
        return result;
    }
    // Shows the two-cell set and waits until both cells have read their filters.
    bool showTwoCells()
    {
        QString error;
        const QVariant result = invoke(QStringLiteral("applyConfig"), {"Pumps", "cfg", grid()}, error);
        // The wait of up to 30 seconds starts only if the call itself succeeded, so a refused
        // configuration fails at once.
        return result == QVariant(QString()) && error.isEmpty() &&
               QTest::qWaitFor([this] { return cellsOf(m_object->widget()) == TwoCells; }, 30000);
    }

    // Holds the script for the host program and serves as its working directory.
    QTemporaryDir m_dir;
    EmptyPluginProject m_project;
    // Declared before the parent widget, so it is destroyed after it: members go in reverse order,
    // and the widgets should be gone before the library that holds their code.
    EwoLibrary m_library{EwoLibrary::resolve(QStringLiteral("Hovrin"), QStringLiteral(WIDGET_DIR))};
    std::unique_ptr<QWidget> m_parent;
    // The parent widget owns the object. This pointer only watches it and turns null when the
    // object is deleted, be it by the parent or by a test.
    QPointer<BaseExternWidget> m_object;
};

// Runs once before the tests. If a check fails here, Qt Test runs none of them.
void DravikFilterStatisticsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(buildPlant());
    QVERIFY(m_project.install());
    QString error;
    QVERIFY2(m_library.load(error), qPrintable(error));
    QCOMPARE(m_library.version(), QStringLiteral("4"));
}

// Runs before each test and each data row, so no set shown by one row can leak into the next.
void DravikFilterStatisticsTest::init()
{
    m_parent.reset(new QWidget());
    m_parent->resize(300, 200);
    QString error;
    m_object = m_library.create(m_parent.get(), error);
    QVERIFY2(m_object, qPrintable(error));
}

void DravikFilterStatisticsTest::cleanup()
{
    m_parent.reset();
    // Objects released with deleteLater are still waiting for the event loop at this point.
    // Sending the events here removes them before the next row builds its own widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(sim::waitForIdle());
}

// Follows one object from creation to deletion: what it is, what it reports about its interface,
// how it shows a set and who owns the widget.
void DravikFilterStatisticsTest::placement()
{
    QCOMPARE(m_object->parent(), m_parent.get());
    QCOMPARE(m_object->metaObject()->className(), "DravikFilterStatistics");
    // A guarded pointer, because the end of the test checks when the tab is deleted.
    QPointer<FilterStatisticsTab> tab = qobject_cast<FilterStatisticsTab*>(m_object->widget());
    QVERIFY(tab);
    QCOMPARE(tab->parentWidget(), m_parent.get());
    QCOMPARE(cellsOf(tab), QStringList());

    QCOMPARE(m_object->signalList(), QStringList());
    QCOMPARE(m_object->methodList(), QStringList{ApplyConfig});
    // Starts as Invalid, so the comparison below passes only if methodInterface really writes the
    // type.
    QVariant::Type result = QVariant::Invalid;
    QList<QVariant::Type> arguments;
    QVERIFY(m_object->methodInterface(QStringLiteral("applyConfig"), result, arguments));
    QCOMPARE(result, QVariant::String);
    QCOMPARE(arguments, (QList<QVariant::Type>{QVariant::String, QVariant::String, QVariant::String}));

    // The tab has index 0.
    QSignalSpy names(tab.data(), &FilterStatisticsTab::setNameChanged);
    QVERIFY(showTwoCells());
    QCOMPARE(names.count(), 1);
    QCOMPARE(names.at(0), (QVariantList{0, "Pumps"}));
    m_parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_parent.get(), 30000));
    QVERIFY(tab->isVisible());

    // Neither deletes the other: the tab stays when the object goes, and both go with
    // the parent.
    delete m_object;
    QVERIFY(tab);
    QCOMPARE(cellsOf(tab), TwoCells);
    m_parent.reset();
    QVERIFY(!tab);
}

// Each row is applied on top of the "Pumps" set from showTwoCells. Where the setName column still
// says "Pumps", the new name was not taken over, although the old cells are gone.
void DravikFilterStatisticsTest::applyConfig_data()
{
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("setName");

    const QJsonArray one{QJsonObject{{"filterDp", "fAll"}, {"row", 0}, {"column", 1}}};
    QTest::newRow("valid set") << QVariantList{"Valves", "cfg", grid(one)} << "" << QStringList{"fAll@0,1=All: 0"}
                               << "Valves";
    // The number is converted to the text "42" instead of being refused.
    QTest::newRow("number as set name") << QVariantList{42, "cfg", grid()} << "" << TwoCells << "42";
    // An empty layout, set name or data point name clears the grid and counts as success, with an
    // empty result and no error.
    QTest::newRow("empty layout") << QVariantList{"Valves", "cfg", ""} << "" << QStringList() << "Pumps";
    QTest::newRow("empty set name") << QVariantList{"", "cfg", grid()} << "" << QStringList() << "Pumps";
    QTest::newRow("empty data point name") << QVariantList{"Valves", "", grid()} << "" << QStringList() << "Pumps";
    // This text is valid JSON but describes no view, so the failure comes from the check after
    // parsing.
    QTest::newRow("check after parsing") << QVariantList{"Valves", "cfg", R"({"Version": 1})"}
                                         << "empty filter view configuration" << QStringList() << "Pumps";
    QTest::newRow("grid without cells")
        << QVariantList{"Valves", "cfg", R"({"Version": 1, "grid": {"filters": []}})"}
        << "invalid grid filter view configuration: empty list of filters" << QStringList() << "Pumps";
}

void DravikFilterStatisticsTest::applyConfig()
{
    QFETCH(QVariantList, arguments);
    QFETCH(QString, result);
    QFETCH(QStringList, cells);
    QFETCH(QString, setName);
    QVERIFY(showTwoCells());
    QString error;
    const QVariant answer = invoke(QStringLiteral("applyConfig"), arguments, error);
    QCOMPARE(answer.type(), QVariant::String);
    QCOMPARE(answer.toString(), result);
    // A configuration error is reported twice, as the returned string and as the error text, and
    // the two must be the same.
    QCOMPARE(error, result);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // New cells show their text only after reading their filters, so the comparison is repeated
    // for up to 30 seconds. For an empty list it can pass at once.
    QTRY_COMPARE_WITH_TIMEOUT(cellsOf(m_object->widget()), cells, 30000);
    QCOMPARE(qobject_cast<FilterStatisticsTab*>(m_object->widget())->getSetName(), setName);
}

void DravikFilterStatisticsTest::wrongArgumentCount_data()
{
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("two") << QVariantList{"Valves", "cfg"}
                         << "applyConfig: wrong number of arguments: 3 expected, 2 given";
    QTest::newRow("four") << QVariantList{"Valves", "cfg", grid(), 1}
                          << "applyConfig: wrong number of arguments: 3 expected, 4 given";
}

// With too few or too many arguments the call returns an invalid QVariant and an error, and the
// set shown before must stay as it was.
void DravikFilterStatisticsTest::wrongArgumentCount()
{
    QFETCH(QVariantList, arguments);
    QFETCH(QString, error);
    QVERIFY(showTwoCells());
    QString text;
    QCOMPARE(invoke(QStringLiteral("applyConfig"), arguments, text), QVariant());
    QCOMPARE(text, error);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(cellsOf(m_object->widget()), TwoCells);
}

void DravikFilterStatisticsTest::unknownMethods_data()
{
    QTest::addColumn<QString>("name");
    // Method names are matched with their case, so both spellings that differ from applyConfig in
    // one letter are unknown.
    QTest::newRow("lower-case c") << "applyconfig";
    QTest::newRow("upper-case A") << "ApplyConfig";
    QTest::newRow("method of the alarm screen") << "getFilter";
    QTest::newRow("empty") << "";
}

void DravikFilterStatisticsTest::unknownMethods()
{
    QFETCH(QString, name);
    QVERIFY(showTwoCells());
    QString error;
    const QVariant result = invoke(name, {"Valves", "cfg", grid()}, error);
    // The type is checked as well because toBool also gives false for an invalid QVariant, which
    // is the answer to a wrong argument count.
    QCOMPARE(result.type(), QVariant::Bool);
    QCOMPARE(result.toBool(), false);
    QCOMPARE(error, QStringLiteral("Unknown method %1 for DravikFilterStatistics EWO").arg(name));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(cellsOf(m_object->widget()), TwoCells);
}

// The staged file in a process of its own: it finds the libraries through its run path.
void DravikFilterStatisticsTest::hostProgram()
{
    // Compact JSON has no line breaks, which keeps the arguments on the single script line of
    // their method call. The grid text is a string inside this array, so its quotes are escaped.
    const QString arguments =
        QString::fromUtf8(QJsonDocument(QJsonArray{"Pumps", "cfg", grid()}).toJson(QJsonDocument::Compact));
    QFile script(m_dir.filePath(QStringLiteral("hovrin.script")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // One arg call fills both places marked %1. The %{name} and %{total} inside the inserted text
    // are left alone, as they are not numbered markers.
    script.write(QStringLiteral("method applyConfig %1\nwait 200\nmethod applyconfig %1\nmethod applyConfig [\"Pumps\"]\n")
                     .arg(arguments)
                     .toUtf8());
    script.close();

    QProcess host;
    host.setWorkingDirectory(m_dir.path());
    host.start(QStringLiteral(HOST_PROGRAM), {QStringLiteral("--script"), script.fileName(), QStringLiteral("Hovrin")});
    // Allows four minutes for the start, the script and the exit of the process.
    QVERIFY(host.waitForFinished(240000));
    // Read before the exit check so that a failure can show what the program printed.
    const QString err = QString::fromUtf8(host.readAllStandardError());
    QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(err));
    // Exactly three lines are expected, one for each method call and none for the wait. They show
    // the three kinds of answer: an empty string on success, false for an unknown method and null
    // for the invalid QVariant.
    QCOMPARE(QString::fromUtf8(host.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{"result applyConfig \"\"",
                          "result applyconfig false | error: Unknown method applyconfig for DravikFilterStatistics EWO",
                          "result applyConfig null | error: applyConfig: wrong number of arguments: 3 expected, 1 given"}));
}

// The test shows real widgets, so it needs the full application object, unlike a test that works
// on data alone.
QTEST_MAIN(DravikFilterStatisticsTest)
#include "tst_dravikfilterstatistics.moc"
