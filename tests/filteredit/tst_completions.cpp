/*
 * Checks how completion values travel from CTRL functions to their requesters. The first tests
 * feed hand-made results straight into FilterCompletions and look at its fields, its signal and
 * the log. The later ones run a CompletionSource against two simulated functions, "master" and
 * "slave", which note their arguments and return what the current test has set as answer.
 * Simulated calls run while sim::waitForIdle() waits, so a test requests, waits, and then compares
 * the noted calls, the deliveries collected by record() and the log messages.
 */
#include "../core/LogCapture.h"

#include "CompletionSource.h"
#include "CompletionSourceDoneCb.h"
#include "CtrlTestValues.h"
#include "DynVar.h"
#include "FilterCompletions.h"
#include "FilterWidgetConfiguration.h"
#include "IntegerVar.h"
#include "MappingVar.h"
#include "MixedVar.h"
#include "RecVar.h"
#include "Sim.h"
#include "TextVar.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <functional>
#include <memory>

// Lets the result column of masterResults_data() be stored in a QVariant and read back by QFETCH.
Q_DECLARE_METATYPE(std::shared_ptr<Variable>)
Q_DECLARE_METATYPE(const FilterCompletions*)

using CtrlTestValues::mapping;
using CtrlTestValues::texts;

namespace {
// Wraps a value in a MixedVar, to check that the parser looks at the value inside and not at the
// wrapper's type.
Variable* mixed(Variable* value)
{
    return new MixedVar(value);
}

// Test data is copied through QVariant, which a unique_ptr would not allow; the shared pointer
// deletes the value after its last user.
std::shared_ptr<Variable> shared(Variable* value)
{
    return std::shared_ptr<Variable>(value);
}

// The library name under which init() registers both functions; scripts and calls with this name
// reach them.
const char* const library = "completions.ctl";
}

// Completion values of alarm properties: parsing what the CTRL functions return,
// and the completion source that calls them through the CTRL interpreter.
class CompletionsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void masterResults_data();
    void masterResults();
    void slaveResultGoesToItsRequester();
    void perSystemMapKeepsEarlierEntries();
    void systemsAndRunningState();
    void callbackDeliversOnlyToLivingCompletions();

    void fixedListsAnswerAtOnce();
    void sourcesAreSharedByConfiguration();
    void masterCallForAllSystems();
    void perSystemQueriesOnlyNewSystems();
    void slaveCallsWithFilterTexts();
    void failuresGiveNoCompletions_data();
    void failuresGiveNoCompletions();
    void checkInIsRetriedUntilItSucceeds();

private:
    FilterWidgetConfiguration config(const QString& lib, const QString& master, const QString& slave,
                                     const QJsonObject& completions = QJsonObject());
    // Records every completionsReady of the source as "<requester>:<property>:<kind>:<values>".
    void record(CompletionSource* source);

    QScopedPointer<LogCapture> m_log;
    QStringList m_ready;
    QStringList m_masterCalls;
    QStringList m_slaveCalls;
    // The registered functions read these two members at the time of the call, so a test can
    // replace an answer after init() has run.
    std::function<Variable*(const RecVar&)> m_masterAnswer;
    std::function<Variable*(const RecVar&)> m_slaveAnswer;
};

void CompletionsTest::initTestCase()
{
    // Registered by name at run time, so that a QSignalSpy can store signal arguments of this
    // type.
    qRegisterMetaType<const FilterCompletions*>();
}

void CompletionsTest::init()
{
    m_log.reset(new LogCapture);
    m_ready.clear();
    m_masterCalls.clear();
    m_slaveCalls.clear();
    // Default answers: the master gives one list for all systems (type 1), the slave a list alone.
    // Tests that need another type set their own.
    m_masterAnswer = [](const RecVar&) -> Variable* {
        return mapping({{"type", new IntegerVar(1)}, {"list", texts({"a", "b"})}});
    };
    m_slaveAnswer = [](const RecVar&) -> Variable* { return mapping({{"list", texts({"s"})}}); };
    sim::reset();
    sim::addCtrlFunction(QString::fromLatin1(library), QStringLiteral("master"), [this](const RecVar& args) {
        // Noted before the answer is made, so a call that returns nothing counts as well.
        m_masterCalls.append(sim::ctrlText(&args));
        return m_masterAnswer(args);
    });
    sim::addCtrlFunction(QString::fromLatin1(library), QStringLiteral("slave"), [this](const RecVar& args) {
        m_slaveCalls.append(sim::ctrlText(&args));
        return m_slaveAnswer(args);
    });
}

void CompletionsTest::cleanup()
{
    // Lets outstanding calls finish before the reset, so that none reaches into the next test. If
    // the wait fails, QVERIFY returns early and the reset in init() clears up instead.
    QVERIFY(sim::waitForIdle());
    sim::reset();
}

FilterWidgetConfiguration CompletionsTest::config(const QString& lib, const QString& master, const QString& slave,
                                                  const QJsonObject& completions)
{
    FilterWidgetConfiguration result(m_log.data());
    QJsonObject json{{"completerLib", lib}, {"masterCompleterFunc", master}, {"slaveCompleterFunc", slave}};
    // The key is left out when there are no fixed lists, so the configuration is parsed without it
    // instead of with an empty object.
    if (!completions.isEmpty())
        json.insert(QStringLiteral("completions"), completions);
    if (!result.parse(QStringList(), json))
        qWarning() << result.getErrorText();
    return result;
}

void CompletionsTest::record(CompletionSource* source)
{
    connect(source, &CompletionSource::completionsReady, this,
            [this](void* requester, const QSharedPointer<FilterCompletions>& completions) {
                // Per-system completions keep their texts in m_systemLists and not in m_list. The
                // lists of all systems stored so far are joined, not just those of the systems
                // last requested.
                const QStringList values = completions->m_type == FilterCompletions::PerSystem
                                               ? completions->getCompletionsForSystems(completions->m_systemLists.keys())
                                               : completions->m_list;
                // A null requester is written as 0, so an answer meant for every user with the
                // texts a and b reads "0:Sys:1:a|b".
                m_ready.append(QStringLiteral("%1:%2:%3:%4")
                                   .arg(reinterpret_cast<quintptr>(requester))
                                   .arg(completions->m_property)
                                   .arg(completions->m_type)
                                   .arg(values.join(QLatin1Char('|'))));
            });
}

// ---- parsing results --------------------------------------------------------------

void CompletionsTest::masterResults_data()
{
    // The columns kind and list are the expected m_type and m_list. An empty message means
    // success: one signal and nothing checked in the log; otherwise that message must be the only
    // one.
    QTest::addColumn<std::shared_ptr<Variable> >("result");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("message");
    const QString prefix = QStringLiteral("3|");
    QTest::newRow("all systems, empty text skipped")
        << shared(mapping({{"type", new IntegerVar(1)}, {"list", texts({"x", "", "y"})}})) << 1
        << QStringList{"x", "y"} << QString();
    QTest::newRow("mixed values") << shared(mapping({{"type", mixed(new IntegerVar(1))}, {"list", mixed(texts({"m"}))}}))
                                  << 1 << QStringList{"m"} << QString();
    QTest::newRow("no completions") << shared(mapping({{"type", new IntegerVar(0)}})) << 0 << QStringList()
                                    << QString();
    // Types 0 to 3 are accepted; any other leaves the completions with type 0, as if there were
    // none.
    QTest::newRow("type 4") << shared(mapping({{"type", new IntegerVar(4)}})) << 0 << QStringList()
                            << prefix + "parseType: unexpected type value 4returned by master for alarm property Sys, "
                                        "expected one of: 0, 1, 2, 3";
    QTest::newRow("type as text") << shared(mapping({{"type", new TextVar("1")}})) << 0 << QStringList()
                                   << prefix + "printMapError: mapping returned by master for alarm property Sys: "
                                               "mapping value for key 'type' has a type TEXT_VAR, expected type "
                                               "INTEGER_VAR";
    QTest::newRow("no type") << shared(mapping({{"list", texts({"x"})}})) << 0 << QStringList()
                             << prefix + "printMapError: mapping returned by master for alarm property Sys: mapping "
                                         "doesn't contain key 'type'";
    // The type is applied before the list is read, so kind is 1 here although the list is refused,
    // unlike the rows above, where the type itself was at fault.
    QTest::newRow("list of numbers") << shared(mapping({{"type", new IntegerVar(1)}, {"list", new DynVar(INTEGER_VAR)}}))
                                     << 1 << QStringList()
                                     << prefix + "printMapError: mapping returned by master for alarm property Sys: "
                                                 "mapping value for key 'list' has a type DYNINTEGER_VAR, expected type "
                                                 "DYNTEXT_VAR";
    QTest::newRow("not a mapping") << shared(texts({"x"})) << 0 << QStringList()
                                   << prefix + "parseCtrlCallResult: The value returned by CTRL function master for "
                                               "alarm property Sys is DYNTEXT_VAR, expected type is MAPPING_VAR";
    // The empty pointer reaches the parser as a null result, which stands for a function that
    // returned nothing.
    QTest::newRow("nothing") << std::shared_ptr<Variable>() << 0 << QStringList()
                             << prefix + "parseCtrlCallResult: No return value from CTRL function master for alarm "
                                         "property Sys";
}

void CompletionsTest::masterResults()
{
    QFETCH(std::shared_ptr<Variable>, result);
    QFETCH(int, kind);
    QFETCH(QStringList, list);
    QFETCH(QString, message);
    FilterCompletions completions(m_log.data(), QStringLiteral("Sys"), {QStringLiteral("S1")});
    // The type is 100 until a result is applied. As no row expects that value, the later
    // comparison with kind proves that the call wrote m_type, even where 0 is expected.
    QCOMPARE(completions.m_type, 100);
    QSignalSpy completed(&completions, &FilterCompletions::requestCompleted);
    // The error messages name the function, so it is set by hand here; in the callback test
    // CompletionSourceDoneCb sets it.
    completions.m_ctrlFunc = QStringLiteral("master");
    // Gives the request a start time, so that the check after the result shows it is cleared for
    // refused results too.
    completions.requestStarted();
    int requester = 0;
    completions.applyCtrlCallReturnValue(&requester, result.get());
    QVERIFY(!completions.m_requestStart.isValid());
    QCOMPARE(completions.m_type, kind);
    QCOMPARE(completions.m_list, list);
    // A refused result emits no signal at all, so whoever waits for requestCompleted hears of
    // successes only.
    QCOMPARE(completed.count(), message.isEmpty() ? 1 : 0);
    // Master results are for every user.
    if (!message.isEmpty())
        QCOMPARE(m_log->messages(), QStringList{message});
    else
        QCOMPARE(completed.at(0).at(0).value<void*>(), nullptr);
}

void CompletionsTest::slaveResultGoesToItsRequester()
{
    FilterCompletions completions(m_log.data(), QStringLiteral("Alias"), {});
    QSignalSpy completed(&completions, &FilterCompletions::requestCompleted);
    std::unique_ptr<Variable> master(mapping({{"type", new IntegerVar(2)}, {"list", texts({"Sys", "Type"})}}));
    // With type 2 the list holds no completions but the names of the properties whose filters
    // matter. It goes to m_dependsOn, and m_list stays empty until a slave result comes.
    completions.applyCtrlCallReturnValue(nullptr, master.get());
    QCOMPARE(completions.m_type, 2);
    QCOMPARE(completions.m_dependsOn, (QStringList{"Sys", "Type"}));
    QVERIFY(completions.m_list.isEmpty());
    // Names are compared with case, and a property does not depend on itself unless the master
    // lists it.
    QVERIFY(completions.dependsOnFilter(QStringLiteral("Type")));
    QVERIFY(!completions.dependsOnFilter(QStringLiteral("type")));
    QVERIFY(!completions.dependsOnFilter(QStringLiteral("Alias")));

    // A slave result has only "list"; "type" is not looked at.
    int requester = 0;
    std::unique_ptr<Variable> slave(mapping({{"list", texts({"a1", "a2"})}}));
    // The same method takes both kinds of result. As m_type is already 2, this one is read as a
    // slave's: the type and m_dependsOn stay, and the list becomes the completions.
    completions.applyCtrlCallReturnValue(&requester, slave.get());
    QCOMPARE(completions.m_type, 2);
    QCOMPARE(completions.m_list, (QStringList{"a1", "a2"}));
    QCOMPARE(completed.count(), 2);
    // Signal 0 came from the master result, signal 1 from the slave result. The second carries the
    // requester, because slave completions depend on that requester's own filter texts.
    QCOMPARE(completed.at(1).at(0).value<void*>(), static_cast<void*>(&requester));
    QVERIFY(m_log->messages().isEmpty());
}

void CompletionsTest::perSystemMapKeepsEarlierEntries()
{
    FilterCompletions completions(m_log.data(), QStringLiteral("Sys"), {QStringLiteral("S1"), QStringLiteral("S2")});
    completions.m_ctrlFunc = QStringLiteral("master");
    QSignalSpy completed(&completions, &FilterCompletions::requestCompleted);
    // Type 3 takes its texts from "map", one list per system. S9 was not asked for but is stored
    // all the same, and its list may be wrapped as mixed.
    std::unique_ptr<Variable> first(mapping(
        {{"type", new IntegerVar(3)}, {"map", mapping({{"S1", texts({"x", "", "y"})}, {"S9", mixed(texts({"z"}))}})}}));
    completions.applyCtrlCallReturnValue(nullptr, first.get());
    QCOMPARE(completions.m_type, 3);
    // The empty text is kept here, while a type 1 list drops it.
    QCOMPARE(completions.m_systemLists.value(QStringLiteral("S1")), (QStringList{"x", "", "y"}));
    // S2 was asked and left out: it keeps an empty list and is not missing.
    QVERIFY(completions.m_systemLists.contains(QStringLiteral("S2")));
    QVERIFY(completions.findMissingSystems({QStringLiteral("S1"), QStringLiteral("S2")}).isEmpty());
    // The lists follow the order of the systems passed in, and an unknown one adds nothing: S9
    // gives z, S1 gives x, "" and y, S7 gives none.
    QCOMPARE(completions.getCompletionsForSystems({"S9", "S1", "S7"}), (QStringList{"z", "x", "", "y"}));

    // A non-text key after two valid entries: those stay applied, nothing is signalled.
    std::unique_ptr<Variable> second(mapping(
        {{"type", new IntegerVar(3)},
         {"map", mapping({{"S1", texts({"n1"})}, {"S2", texts({"n2"})}, {7, texts({"n3"})}, {"S3", texts({"n4"})}})}}));
    // mapping() turns the int key 7 into an IntegerVar, which the parser refuses. The signal count
    // therefore stays at 1, from the first result.
    completions.applyCtrlCallReturnValue(nullptr, second.get());
    QCOMPARE(completed.count(), 1);
    QCOMPARE(completions.m_systemLists.value(QStringLiteral("S2")), QStringList{"n2"});
    // S3 comes after the refused key, so parsing has stopped before reaching it.
    QVERIFY(!completions.m_systemLists.contains(QStringLiteral("S3")));
    QCOMPARE(m_log->messages(),
             QStringList{QStringLiteral("3|parseSysMap: Map key is not TextVar, but rather INTEGER_VAR")});
}

void CompletionsTest::systemsAndRunningState()
{
    FilterCompletions completions(m_log.data(), QStringLiteral("Sys"), {QStringLiteral("S1")});
    // S1 was already asked for through the constructor and the second S2 is a duplicate, so S2 and
    // S3 remain.
    completions.addPendingSystems({"S1", "S2", "S3", "S2"});
    QCOMPARE(completions.m_pendingSystems, (QStringList{"S2", "S3"}));
    // Pending systems count only for per-system completions.
    QVERIFY(completions.getPendingSystems().isEmpty());
    completions.m_type = FilterCompletions::PerSystem;
    // An empty list is enough to make S3 known, so of the pending S2 and S3 only S2 is still to be
    // queried.
    completions.m_systemLists.insert(QStringLiteral("S3"), QStringList());
    QCOMPARE(completions.getPendingSystems(), QStringList{"S2"});
    // A fixed list sets type 1 and makes further systems pointless: S4 is not added, though S2 and
    // S3 stay noted. An empty fixed list sets type 0 instead.
    completions.setFixedList({"a"});
    completions.addPendingSystems({"S4"});
    QCOMPARE(completions.m_pendingSystems, (QStringList{"S2", "S3"}));
    QCOMPARE(completions.m_type, 1);
    completions.setFixedList(QStringList());
    QCOMPARE(completions.m_type, 0);

    completions.requestStarted();
    QVERIFY(m_log->messages().isEmpty());
    // A second start without a completion in between is logged, but the request still counts as
    // running until requestCompletedOrLost() clears the start time.
    completions.requestStarted();
    QCOMPARE(m_log->messages(), QStringList{QStringLiteral("2|requestStarted: call to fix request start for "
                                                           "FilterCompletions with valid time, property Sys")});
    QVERIFY(completions.m_requestStart.isValid());
    completions.requestCompletedOrLost();
    QVERIFY(!completions.m_requestStart.isValid());

    QSignalSpy completed(&completions, &FilterCompletions::requestCompleted);
    int requester = 0;
    completions.m_list = QStringList{"x"};
    // A failed master call ends as "no completions": type 0 and empty lists. It is still
    // signalled, and with a null requester although one was passed, since the outcome concerns
    // every user. The pending systems are left alone.
    completions.masterCallFailed(&requester);
    QCOMPARE(completions.m_type, 0);
    QVERIFY(completions.m_list.isEmpty() && completions.m_systemLists.isEmpty());
    QCOMPARE(completed.count(), 1);
    QCOMPARE(completed.at(0).at(0).value<void*>(), nullptr);
    QCOMPARE(completions.m_pendingSystems, (QStringList{"S2", "S3"}));
}

void CompletionsTest::callbackDeliversOnlyToLivingCompletions()
{
    std::unique_ptr<Variable> result(mapping({{"type", new IntegerVar(1)}, {"list", texts({"v"})}}));
    QScopedPointer<FilterCompletions> completions(new FilterCompletions(m_log.data(), QStringLiteral("Sys"), {}));
    int requester = 0;
    CompletionSourceDoneCb callback(completions.data(), QStringLiteral("fn"), &requester);
    // A clone delivers nothing.
    std::unique_ptr<DoneCB> clone(callback.clone());
    clone->execute(result.get());
    QCOMPARE(completions->m_type, 100);
    // The original callback delivers: it stores the function name and passes the result on, which
    // moves the type from 100 to 1.
    callback.execute(result.get());
    QCOMPARE(completions->m_type, 1);
    QCOMPARE(completions->m_ctrlFunc, QStringLiteral("fn"));
    QCOMPARE(completions->m_list, QStringList{"v"});

    CompletionSourceDoneCb late(completions.data(), QStringLiteral("fn"), &requester);
    completions.reset();
    // The completions are deleted before the call ends, as when a source goes away while CTRL
    // still runs. The callback has to notice this and return; touching the deleted object would
    // crash the test.
    late.execute(result.get());
}

// ---- the completion source --------------------------------------------------------

void CompletionsTest::fixedListsAnswerAtOnce()
{
    // The library and the master function are valid here, so the absence of scripts and calls
    // below shows that fixed lists take precedence over them.
    CompletionSource source(m_log.data(),
                            config(QString::fromLatin1(library), QStringLiteral("master"), QString(),
                                   QJsonObject{{"Prio", QJsonArray{"2", "1"}}, {"Empty", QJsonArray()}}));
    record(&source);
    int requester = 0;
    source.requestCompletions(&requester, QStringLiteral("Prio"), {QStringLiteral("S1")});
    source.requestCompletions(nullptr, QStringLiteral("Empty"), {QStringLiteral("S1")});
    const QString me = QString::number(reinterpret_cast<quintptr>(&requester));
    // Both answers are there without waitForIdle(), so they were delivered inside
    // requestCompletions(). The texts come sorted, "2", "1" as 1|2, and the empty list is reported
    // with type 0. Each answer goes to the requester given, not to everyone.
    QCOMPARE(m_ready, (QStringList{me + ":Prio:1:1|2", "0:Empty:0:"}));
    QVERIFY(sim::ctrlScripts().isEmpty());
    QVERIFY(sim::ctrlCalls().isEmpty());
}

void CompletionsTest::sourcesAreSharedByConfiguration()
{
    const QJsonObject fixed{{"Prio", QJsonArray{"1", "2"}}};
    const QSharedPointer<CompletionSource> first =
        CompletionSource::getInstance(m_log.data(), config("share.ctl", "m", "s", fixed));
    LogCapture otherOwner;
    // The log owner plays no part in the choice: an equal configuration gets the existing source
    // even with another LogCapture.
    QCOMPARE(CompletionSource::getInstance(&otherOwner, config("share.ctl", "m", "s", fixed)), first);
    // Without fixed lists a configuration fits a source with the same names.
    QCOMPARE(CompletionSource::getInstance(m_log.data(), config("share.ctl", "m", "s")), first);
    // One difference is enough for a separate source: the slave function, the library, or a single
    // text in a fixed list.
    QVERIFY(CompletionSource::getInstance(m_log.data(), config("share.ctl", "m", "s2", fixed)) != first);
    QVERIFY(CompletionSource::getInstance(m_log.data(), config("share2.ctl", "m", "s", fixed)) != first);
    QVERIFY(CompletionSource::getInstance(m_log.data(), config("share.ctl", "m", "s", {{"Prio", QJsonArray{"1", "3"}}})) !=
            first);
}

void CompletionsTest::masterCallForAllSystems()
{
    CompletionSource source(m_log.data(), config(QString::fromLatin1(library), "master", "slave"));
    record(&source);
    int first = 0;
    int second = 0;
    source.requestCompletions(&first, QStringLiteral("Sys"), {QStringLiteral("S1"), QStringLiteral("S2")});
    // The second request arrives while the first is unanswered. It must not start another call, so
    // one script and one call are expected for both.
    source.requestCompletions(&second, QStringLiteral("Sys"), {QStringLiteral("S1"), QStringLiteral("S2")});
    const QList<sim::CtrlScript> scripts = sim::ctrlScripts();
    QCOMPARE(scripts.size(), 1);
    QCOMPARE(scripts.at(0).text, QStringLiteral("#uses \"completions.ctl\""));
    QCOMPARE(scripts.at(0).fileName, QStringLiteral("CompletionSource"));
    QCOMPARE(scripts.at(0).location, QStringLiteral("CompletionSource"));
    QCOMPARE(sim::ctrlCalls().size(), 1);
    // Nothing is delivered before the simulator has run the call, unlike with fixed lists.
    QVERIFY(m_ready.isEmpty());
    QVERIFY(sim::waitForIdle());
    QCOMPARE(m_masterCalls, QStringList{QStringLiteral("(\"Sys\", [\"S1\", \"S2\"])")});
    // One answer, for every user.
    QCOMPARE(m_ready, QStringList{QStringLiteral("0:Sys:1:a|b")});
    // Type 1 holds for all systems, so S3 is answered from the stored list without a new call,
    // although it was not among the systems asked for.
    int third = 0;
    source.requestCompletions(&third, QStringLiteral("Sys"), {QStringLiteral("S3")});
    QCOMPARE(m_ready.size(), 2);
    // This answer starts with the address of third, which differs from run to run, so only the
    // rest is compared.
    QVERIFY(m_ready.last().endsWith(QStringLiteral(":Sys:1:a|b")));
    QCOMPARE(sim::ctrlCalls().size(), 1);
    QCOMPARE(sim::ctrlScripts().size(), 1);
}

void CompletionsTest::perSystemQueriesOnlyNewSystems()
{
    // Answers just the systems it was asked for, with "v" and the system's name as text: S1 gives
    // vS1. The deliveries thus show which queries have been answered. Argument 0 is the property,
    // argument 1 the list of systems.
    m_masterAnswer = [](const RecVar& args) -> Variable* {
        const DynVar* systems = static_cast<const DynVar*>(args.getAt(1));
        MappingVar* perSystem = new MappingVar;
        for (unsigned int i = 0; i < systems->getNumberOfItems(); ++i) {
            const QString name = QString::fromUtf8(static_cast<const TextVar*>(systems->getAt(i))->getValue());
            // The name belongs to the argument list, so the mapping gets a clone as its key.
            perSystem->setAt(systems->getAt(i)->clone(), texts({"v" + name}));
        }
        return mapping({{"type", new IntegerVar(3)}, {"map", perSystem}});
    };
    CompletionSource source(m_log.data(), config(QString::fromLatin1(library), "master", "slave"));
    record(&source);
    source.requestCompletions(nullptr, QStringLiteral("Dp"), {QStringLiteral("S1")});
    QVERIFY(sim::waitForIdle());
    QCOMPARE(m_ready, QStringList{QStringLiteral("0:Dp:3:vS1")});

    // A request with one new system asks for that system alone.
    source.requestCompletions(nullptr, QStringLiteral("Dp"), {QStringLiteral("S1"), QStringLiteral("S2")});
    // Still 1, as the call for S2 has been started but not yet run. The next step relies on this
    // to have S3 connect in the middle of a query.
    QCOMPARE(m_masterCalls.size(), 1);
    // A system that connects while that call runs is asked right after its result.
    source.systemConnectionChanged(nullptr, {QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3")});
    QVERIFY(sim::waitForIdle());
    // S3 was held as pending and not added to the running call, so each of the three calls names
    // one system.
    QCOMPARE(m_masterCalls, (QStringList{"(\"Dp\", [\"S1\"])", "(\"Dp\", [\"S2\"])", "(\"Dp\", [\"S3\"])"}));
    QCOMPARE(m_ready.last(), QStringLiteral("0:Dp:3:vS1|vS2|vS3"));
    // Known systems are answered at once.
    m_ready.clear();
    // S3 has a list by now, so this is answered within the call and m_masterCalls stays at 3.
    source.systemConnectionChanged(nullptr, {QStringLiteral("S3")});
    QCOMPARE(m_ready, QStringList{QStringLiteral("0:Dp:3:vS1|vS2|vS3")});
    QCOMPARE(m_masterCalls.size(), 3);
    QVERIFY(m_log->messages().contains(QStringLiteral("0|completionsUpdated: query for pending systems: S3")));
}

void CompletionsTest::slaveCallsWithFilterTexts()
{
    m_masterAnswer = [](const RecVar&) -> Variable* {
        return mapping({{"type", new IntegerVar(2)}, {"list", texts({"Sys", "Type"})}});
    };
    // Builds its text from the filter for Sys, so "A*" comes back as "for A*" and proves that the
    // filter text reached the slave.
    m_slaveAnswer = [](const RecVar& args) -> Variable* {
        const MappingVar* filters = static_cast<const MappingVar*>(args.getAt(1));
        const TextVar* sys = static_cast<const TextVar*>(filters->getAt(TextVar("Sys")));
        return mapping({{"list", texts({QStringLiteral("for ") + QString::fromUtf8(sys->getValue())})}});
    };
    CompletionSource source(m_log.data(), config(QString::fromLatin1(library), "master", "slave"));
    record(&source);
    // The master has to answer first: from its type 2 result the source learns that Alias and
    // Comment depend on Sys and Type. Without that, a filter change would start no slave call.
    source.requestCompletions(nullptr, QStringLiteral("Alias"), {QStringLiteral("S1")});
    source.requestCompletions(nullptr, QStringLiteral("Comment"), {QStringLiteral("S1")});
    QVERIFY(sim::waitForIdle());
    m_ready.clear();
    int requester = 0;
    const QMap<QString, QString> filters{{QStringLiteral("Sys"), QStringLiteral("A*")}, {QStringLiteral("Type"), ""}};
    // Neither property depends on Other, so no call is started.
    source.filterChanged(&requester, QStringLiteral("Other"), filters);
    QCOMPARE(sim::pendingCount(), 0);
    source.filterChanged(&requester, QStringLiteral("Sys"), filters);
    QVERIFY(sim::waitForIdle());
    // One change of Sys queries both dependent properties. Every property they depend on is
    // passed, Type with its empty text as well.
    QCOMPARE(m_slaveCalls, (QStringList{"(\"Alias\", {\"Sys\": \"A*\", \"Type\": \"\"})",
                                        "(\"Comment\", {\"Sys\": \"A*\", \"Type\": \"\"})"}));
    const QString me = QString::number(reinterpret_cast<quintptr>(&requester));
    QCOMPARE(m_ready, (QStringList{me + ":Alias:2:for A*", me + ":Comment:2:for A*"}));
}

void CompletionsTest::failuresGiveNoCompletions_data()
{
    // The fault column selects what the test breaks: 0 nothing beyond the names given, 1 the start
    // of the call, 2 a function returning nothing, 3 one returning an integer. checkedIn tells
    // whether a script check-in is expected, successful or not.
    QTest::addColumn<QString>("lib");
    QTest::addColumn<QString>("master");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("checkedIn");
    const QString lib = QString::fromLatin1(library);
    QTest::newRow("empty library") << "" << "master" << 0
                                   << "3|loadCtrlLib: Empty CTRL library name for requesting gilter completions" << false;
    QTest::newRow("empty master function")
        << lib << "" << 0 << "3|queryMasterCompletions: Empty CTRL function name for requesting filter completions"
        << false;
    // The check-in is attempted and fails, so it counts as one script, unlike the names refused
    // beforehand.
    QTest::newRow("library not loaded") << "nowhere.ctl" << "master" << 0
                                        << "3|loadCtrlLib: Failed to check in script: #uses \"nowhere.ctl\"" << true;
    // The name is placed between double quotes in the #uses line. A quote inside it would end the
    // name and turn the rest into script text, so it is refused before any check-in.
    QTest::newRow("quote in the library name")
        << "x.ctl\" ; evil(); #uses \"y" << "master" << 0
        << "3|loadCtrlLib: CTRL library name holds a double quote, a backslash or a control character, not checked "
           "in: x.ctl\" ; evil(); #uses \"y"
        << false;
    QTest::newRow("line feed in the library name")
        << "x.ctl\n#uses \"y" << "master" << 0
        << "3|loadCtrlLib: CTRL library name holds a double quote, a backslash or a control character, not checked "
           "in: x.ctl\\u000a#uses \"y"
        << false;
    // The library is known and checked in; only the call fails, so checkedIn is true.
    QTest::newRow("unknown function") << lib << "missing" << 0
                                      << "3|callMasterCompletionsCtrl: call of function missing in library "
                                         "completions.ctl failed"
                                      << true;
    QTest::newRow("start refused") << lib << "master" << 1
                                   << "3|callMasterCompletionsCtrl: call of function master in library "
                                      "completions.ctl failed"
                                   << true;
    QTest::newRow("function fails") << lib << "master" << 2
                                    << "3|parseCtrlCallResult: No return value from CTRL function master for alarm "
                                       "property Sys"
                                    << true;
    QTest::newRow("wrong type") << lib << "master" << 3
                                << "3|parseCtrlCallResult: The value returned by CTRL function master for alarm "
                                   "property Sys is INTEGER_VAR, expected type is MAPPING_VAR"
                                << true;
}

void CompletionsTest::failuresGiveNoCompletions()
{
    QFETCH(QString, lib);
    QFETCH(QString, master);
    QFETCH(int, fault);
    QFETCH(QString, message);
    QFETCH(bool, checkedIn);
    if (fault == 1)
        sim::refuseCtrlStarts(1);
    else if (fault == 2)
        m_masterAnswer = [](const RecVar&) -> Variable* { return nullptr; };
    else if (fault == 3)
        m_masterAnswer = [](const RecVar&) -> Variable* { return new IntegerVar(1); };
    // Keeps messages below Warning out of the capture, since the comparison expects the failure's
    // message alone.
    m_log->setLogUserLogThreshold(MsgLoggerEnums::Warning);
    CompletionSource source(m_log.data(), config(lib, master, "slave"));
    record(&source);
    source.requestCompletions(nullptr, QStringLiteral("Sys"), {QStringLiteral("S1")});
    QVERIFY(sim::waitForIdle());
    QCOMPARE(m_log->messages(), QStringList{message});
    QCOMPARE(sim::ctrlScripts().size(), checkedIn ? 1 : 0);
    // No completions, and no answer for the first request; later ones answer at once.
    QVERIFY(m_ready.isEmpty());
    // S2 is a new system, yet no second call is made: the failure has set type 0, which is final
    // for this property.
    source.requestCompletions(nullptr, QStringLiteral("Sys"), {QStringLiteral("S2")});
    QCOMPARE(m_ready, QStringList{QStringLiteral("0:Sys:0:")});
    // With faults 2 and 3 the function runs and returns a bad result; in the other rows it is
    // never reached.
    QCOMPARE(m_masterCalls.size(), fault >= 2 ? 1 : 0);
}

void CompletionsTest::checkInIsRetriedUntilItSucceeds()
{
    m_masterAnswer = [](const RecVar&) -> Variable* {
        return mapping({{"type", new IntegerVar(2)}, {"list", texts({"Sys"})}});
    };
    CompletionSource source(m_log.data(), config(QString::fromLatin1(library), "master", ""));
    record(&source);
    // Only the first check-in fails. A gets no completions from it, while B triggers a second
    // attempt that succeeds, hence two scripts and an answer for B alone.
    sim::failCtrlCheckIns(1);
    source.requestCompletions(nullptr, QStringLiteral("A"), {});
    source.requestCompletions(nullptr, QStringLiteral("B"), {});
    QVERIFY(sim::waitForIdle());
    QCOMPARE(sim::ctrlScripts().size(), 2);
    // The list is empty because type 2 only names what B depends on; its texts would come from a
    // slave call.
    QCOMPARE(m_ready, QStringList{QStringLiteral("0:B:2:")});
    // A dependent property without slave function: the filter change only logs.
    m_log->clear();
    source.filterChanged(nullptr, QStringLiteral("Sys"), {{QStringLiteral("Sys"), QStringLiteral("x")}});
    QCOMPARE(m_log->messages(), QStringList{QStringLiteral("3|querySlaveCompletions: Empty CTRL function name for "
                                                           "requesting slave filter completions")});
    // The empty function name is noticed before a call is started, so nothing is left to wait for.
    QCOMPARE(sim::pendingCount(), 0);
}

QTEST_MAIN(CompletionsTest)
#include "tst_completions.moc"
