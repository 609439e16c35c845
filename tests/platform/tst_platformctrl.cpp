/*
 * Checks how a simulated platform takes in CTRL scripts and runs their functions. A test registers
 * functions under a library name, checks in a script that uses the library, and starts a function
 * by the script id it got back. Starting only queues the call; the function runs, and its callback
 * gets the result, once Manager::dispatch or sim::waitForIdle is called. The sim functions and
 * Controller::thisPtr work on shared global state, so init and cleanup reset it around each test.
 * Static instance counters show whether callbacks were deleted, which is how ownership is tested.
 */
#include "CCodeExternData.h"
#include "Controller.h"
#include "DoneCB.h"
#include "DynVar.h"
#include "IntegerVar.h"
#include "Manager.h"
#include "MappingVar.h"
#include "MixedVar.h"
#include "RecVar.h"
#include "RecordingAnswer.h"
#include "Sim.h"
#include "TextVar.h"

#include <QtTest>

namespace {
// A completion that records the return values it gets as CTRL text; counts live instances.
class RecordingDone : public DoneCB
{
public:
    // The log is borrowed and must outlive any execute call. The destructor leaves it alone, so a
    // callback may still be deleted after the log is gone.
    explicit RecordingDone(QStringList* log) : m_log(log) { ++m_alive; }
    // Copies have to count themselves, because the destructor counts down for them too; with the
    // implicit copy constructor the counter would drift below zero.
    RecordingDone(const RecordingDone& other) : DoneCB(other), m_log(other.m_log) { ++m_alive; }
    ~RecordingDone() override { --m_alive; }

    // The copy writes to the same log as the original and belongs to the caller.
    DoneCB* clone() const override { return new RecordingDone(*this); }
    // The entry shows the type as well as the value: the integer 42 gives done:42, the text r
    // gives done:"r" with its quotes, and a null result gives done:<null>.
    void execute(const Variable* result) override { m_log->append(QStringLiteral("done:") + sim::ctrlText(result)); }

    QStringList* m_log;
    static int m_alive;
};
int RecordingDone::m_alive = 0;

CharString latin1(const char* text)
{
    return CharString(text);
}

// Builds the argument record for startFunc in the order given. The record belongs to the caller,
// also after the call was started.
RecVar* record(std::initializer_list<Variable*> items)
{
    RecVar* args = new RecVar;
    for (Variable* item : items)
        args->append(item);
    return args;
}
}

// The stand-in's CTRL interpreter: check-in of library scripts, asynchronous
// function calls with their completion, the call records and the faults.
class PlatformCtrlTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void checkInLoadsKnownLibraries_data();
    void checkInLoadsKnownLibraries();
    void startRunsLaterAndCompletes();
    void unknownFunctionOrScriptIsNotStarted();
    void faultsOnDemand();
    void completionsFollowAnswerOrderHoldAndDrop();
    void resetDeletesWaitingCallbacks();
    void mixedValuesAndCtrlText();

private:
    ScriptId checkIn(const QString& library);
};

// Qt Test runs this before each test function and before each row of a data-driven one, so script
// ids, faults and queued calls don't carry over.
void PlatformCtrlTest::init()
{
    sim::reset();
    sim::addSystem(1, QStringLiteral("Sys"), true);
    // The type has to exist before a data point can be made from it.
    sim::addType(QStringLiteral("T"), {{QStringLiteral("a"), INTEGER_VAR}});
    sim::addDp(QStringLiteral("dp"), QStringLiteral("T"));
    // The counters are zeroed after the reset, since the reset may delete leftover callbacks and
    // count them down.
    RecordingDone::m_alive = 0;
    RecordingAnswer::m_alive = 0;
}

// The test function has returned by now, so its local callbacks and answers are destroyed. What is
// still counted after the reset was leaked.
void PlatformCtrlTest::cleanup()
{
    sim::reset();
    QCOMPARE(RecordingDone::m_alive, 0);
    QCOMPARE(RecordingAnswer::m_alive, 0);
}

// Checks in a one-line script; for lib the text is #uses "lib". The result is negative if the
// check-in failed, and callers have to test for that.
ScriptId PlatformCtrlTest::checkIn(const QString& library)
{
    CCodeExternData identity(QStringLiteral("Owner"), QStringLiteral("Here"));
    // The bytes need a named variable, because constData() points into them and is read in the
    // next statement.
    const QByteArray script = QStringLiteral("#uses \"%1\"").arg(library).toLatin1();
    return Controller::thisPtr->checkIn(CharString(script.constData()), DynVar(), &identity, nullptr, false, false,
                                        false);
}

// A row whose loaded flag is false leaves the library list empty; the test doesn't compare it
// then.
void PlatformCtrlTest::checkInLoadsKnownLibraries_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QStringList>("libraries");
    QTest::newRow("one library") << "#uses \"libA\"" << true << QStringList{"libA"};
    // Blanks around a line and a trailing newline are accepted, and the libraries are listed in
    // script order.
    QTest::newRow("two lines") << "#uses \"libA\"\n  #uses \"libB\"  \n" << true << QStringList{"libA", "libB"};
    // A library only has to be known; it needs no functions.
    QTest::newRow("library without functions") << "#uses \"empty\"" << true << QStringList{"empty"};
    QTest::newRow("unknown library") << "#uses \"nowhere\"" << false << QStringList();
    QTest::newRow("no quotes") << "#uses libA" << false << QStringList();
    // Anything but blanks after the closing quote makes the check-in fail, even though libA itself
    // is known.
    QTest::newRow("code after the name") << "#uses \"libA\" main() {}" << false << QStringList();
    QTest::newRow("quote inside the name") << "#uses \"lib\"A\"" << false << QStringList();
    // An empty script counts as a failure because it loads no library.
    QTest::newRow("nothing loaded") << "" << false << QStringList();
}

void PlatformCtrlTest::checkInLoadsKnownLibraries()
{
    QFETCH(QString, script);
    QFETCH(bool, loaded);
    QFETCH(QStringList, libraries);
    // The functions only make the libraries known; none of them is called here.
    sim::addCtrlFunction(QStringLiteral("libA"), QStringLiteral("f"), [](const RecVar&) { return nullptr; });
    sim::addCtrlFunction(QStringLiteral("libB"), QStringLiteral("g"), [](const RecVar&) { return nullptr; });
    sim::addCtrlLibrary(QStringLiteral("empty"));
    CCodeExternData identity(QStringLiteral("File"), QStringLiteral("Location"));
    const ScriptId id = Controller::thisPtr->checkIn(CharString(script.toLatin1().constData()), DynVar(), &identity,
                                                     nullptr, false, false, false);
    // Zero and above are valid ids, a negative one means failure.
    QCOMPARE(id >= 0, loaded);
    const QList<sim::CtrlScript> scripts = sim::ctrlScripts();
    // A failed check-in is recorded as well, under the negative id that was returned, so there is
    // one script in every row.
    QCOMPARE(scripts.size(), 1);
    QCOMPARE(scripts.at(0).id, id);
    QCOMPARE(scripts.at(0).text, script);
    QCOMPARE(scripts.at(0).fileName, QStringLiteral("File"));
    QCOMPARE(scripts.at(0).location, QStringLiteral("Location"));
    if (loaded)
        QCOMPARE(scripts.at(0).libraries, libraries);
}

void PlatformCtrlTest::startRunsLaterAndCompletes()
{
    // The registered function keeps a reference to this list, so it may run only while this test
    // is active.
    QStringList seen;
    sim::addCtrlFunction(QStringLiteral("lib"), QStringLiteral("twice"), [&seen](const RecVar& args) -> Variable* {
        seen.append(sim::ctrlText(&args));
        // The cast is unchecked and relies on the call below passing an IntegerVar first.
        const IntegerVar* number = static_cast<const IntegerVar*>(args.getAt(0));
        return new IntegerVar(number->getValue() * 2);
    });
    sim::addCtrlFunction(QStringLiteral("lib"), QStringLiteral("nothing"), [](const RecVar&) { return nullptr; });
    const ScriptId id = checkIn(QStringLiteral("lib"));
    QVERIFY(id >= 0);
    QStringList log;
    RecVar* args = record({new IntegerVar(21), new TextVar("x")});
    // Zero means the call was accepted, and from then on the callback belongs to the interpreter.
    QCOMPARE(Controller::thisPtr->startFunc(id, latin1("twice"), args, new RecordingDone(&log)), 0);
    // The caller's record may go at once: the interpreter keeps a copy.
    delete args;
    // Starting without arguments is allowed; the function still receives a record reference.
    QCOMPARE(Controller::thisPtr->startFunc(id, latin1("nothing"), nullptr, new RecordingDone(&log)), 0);
    // Neither function has run inside startFunc; both calls are still pending.
    QVERIFY(log.isEmpty());
    QVERIFY(seen.isEmpty());
    QCOMPARE(sim::pendingCount(), 2);
    QVERIFY(sim::waitForIdle());
    QCOMPARE(seen, QStringList{QStringLiteral("(21, \"x\")")});
    // 21 doubled gives 42, and a function returning null still completes its call. The entries
    // come in start order.
    QCOMPARE(log, (QStringList{QStringLiteral("done:42"), QStringLiteral("done:<null>")}));
    // Each callback is deleted once completed.
    QCOMPARE(RecordingDone::m_alive, 0);
    const QList<sim::CtrlCall> calls = sim::ctrlCalls();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).scriptId, id);
    QCOMPARE(calls.at(0).function, QStringLiteral("twice"));
    QCOMPARE(sim::ctrlText(calls.at(0).arguments.get()), QStringLiteral("(21, \"x\")"));
    QVERIFY(calls.at(0).started);
    // The call record keeps the missing arguments as null instead of an empty record.
    QVERIFY(!calls.at(1).arguments);
}

void PlatformCtrlTest::unknownFunctionOrScriptIsNotStarted()
{
    sim::addCtrlFunction(QStringLiteral("lib"), QStringLiteral("f"), [](const RecVar&) { return nullptr; });
    sim::addCtrlFunction(QStringLiteral("other"), QStringLiteral("g"), [](const RecVar&) { return nullptr; });
    const ScriptId id = checkIn(QStringLiteral("lib"));
    const ScriptId failed = checkIn(QStringLiteral("unknown"));
    QVERIFY(failed < 0);
    QStringList log;
    // A callback on the stack works only because all starts below are refused; an accepted one
    // would be deleted by the interpreter.
    RecordingDone done(&log);
    // A refused callback stays the caller's.
    QCOMPARE(Controller::thisPtr->startFunc(id, latin1("g"), nullptr, &done), 1);
    QCOMPARE(Controller::thisPtr->startFunc(failed, latin1("f"), nullptr, &done), 1);
    // The only successful check-in gave id, so the next number belongs to no script.
    QCOMPARE(Controller::thisPtr->startFunc(id + 1, latin1("f"), nullptr, &done), 1);
    // Arguments that are not a record are refused too, although script and function are valid.
    TextVar notARecord("x");
    QCOMPARE(Controller::thisPtr->startFunc(id, latin1("f"), &notARecord, &done), 1);
    QCOMPARE(sim::pendingCount(), 0);
    // Refused starts are recorded like accepted ones, with started left false.
    QCOMPARE(sim::ctrlCalls().size(), 4);
    QVERIFY(!sim::ctrlCalls().at(0).started);
    // The one live instance is the local callback, so the refusals neither deleted nor cloned it.
    QCOMPARE(RecordingDone::m_alive, 1);
}

void PlatformCtrlTest::faultsOnDemand()
{
    sim::addCtrlFunction(QStringLiteral("lib"), QStringLiteral("f"), [](const RecVar&) { return new IntegerVar(1); });
    // The fault is used up by one check-in: the first attempt fails for a known library, the same
    // call then succeeds.
    sim::failCtrlCheckIns(1);
    QVERIFY(checkIn(QStringLiteral("lib")) < 0);
    const ScriptId id = checkIn(QStringLiteral("lib"));
    QVERIFY(id >= 0);
    sim::refuseCtrlStarts(1);
    QStringList log;
    // It stays on the stack because the refused start doesn't take it over.
    RecordingDone refused(&log);
    QCOMPARE(Controller::thisPtr->startFunc(id, latin1("f"), nullptr, &refused), 1);
    QCOMPARE(Controller::thisPtr->startFunc(id, latin1("f"), nullptr, new RecordingDone(&log)), 0);
    QVERIFY(sim::waitForIdle());
    // Only the accepted call shows up; a refused callback is not executed.
    QCOMPARE(log, QStringList{QStringLiteral("done:1")});
}

void PlatformCtrlTest::completionsFollowAnswerOrderHoldAndDrop()
{
    sim::addCtrlFunction(QStringLiteral("lib"), QStringLiteral("f"), [](const RecVar&) { return new TextVar("r"); });
    const ScriptId id = checkIn(QStringLiteral("lib"));
    QStringList log;
    RecordingAnswer answer(&log);
    DpIdentList ids;
    ids.append(sim::id(QStringLiteral("dp.a")));
    // The last argument is false, so the answer object stays with the test and can serve both
    // requests.
    QVERIFY(Manager::dpGet(ids, &answer, false));
    QCOMPARE(Controller::thisPtr->startFunc(id, latin1("f"), nullptr, new RecordingDone(&log)), 0);
    QVERIFY(Manager::dpGet(ids, &answer, false));
    QVERIFY(log.isEmpty());
    // Calls and value requests share one queue, so the completion lands between the two answers.
    // dp.a was not given a value and reads 0.
    Manager::dispatch(0.1);
    QCOMPARE(log, (QStringList{QStringLiteral("answer:0"), QStringLiteral("done:\"r\""), QStringLiteral("answer:0")}));

    log.clear();
    // Holding applies to function calls as well: the start is accepted but set aside.
    sim::holdAnswers(true);
    QCOMPARE(Controller::thisPtr->startFunc(id, latin1("f"), nullptr, new RecordingDone(&log)), 0);
    QCOMPARE(sim::heldCount(), 1);
    sim::holdAnswers(false);
    // Ending the hold doesn't free what is already held; that takes this call, which returns how
    // many it freed.
    QCOMPARE(sim::releaseHeldAnswers(), 1);
    QVERIFY(sim::waitForIdle());
    QCOMPARE(log, QStringList{QStringLiteral("done:\"r\"")});

    // A dropped call never completes; its callback goes at once.
    log.clear();
    sim::dropAnswers(true);
    // The start still reports success, so a caller can't tell from the return value that no
    // completion will come.
    QCOMPARE(Controller::thisPtr->startFunc(id, latin1("f"), nullptr, new RecordingDone(&log)), 0);
    QCOMPARE(RecordingDone::m_alive, 0);
    QVERIFY(sim::waitForIdle());
    QVERIFY(log.isEmpty());
}

void PlatformCtrlTest::resetDeletesWaitingCallbacks()
{
    sim::addCtrlFunction(QStringLiteral("lib"), QStringLiteral("f"), [](const RecVar&) { return nullptr; });
    const ScriptId id = checkIn(QStringLiteral("lib"));
    QStringList log;
    // One call is held and the other waits in the normal queue, so the reset has to clear both
    // places.
    sim::holdAnswers(true);
    QCOMPARE(Controller::thisPtr->startFunc(id, latin1("f"), nullptr, new RecordingDone(&log)), 0);
    sim::holdAnswers(false);
    QCOMPARE(Controller::thisPtr->startFunc(id, latin1("f"), nullptr, new RecordingDone(&log)), 0);
    QCOMPARE(RecordingDone::m_alive, 2);
    sim::reset();
    QCOMPARE(RecordingDone::m_alive, 0);
    QVERIFY(sim::ctrlScripts().isEmpty());
    QVERIFY(sim::ctrlCalls().isEmpty());
    // The callbacks were deleted without being executed.
    QVERIFY(log.isEmpty());
}

void PlatformCtrlTest::mixedValuesAndCtrlText()
{
    MixedVar mixed(new MixedVar(new IntegerVar(3)));
    QCOMPARE(mixed.isA(), MIXED_VAR);
    QCOMPARE(QByteArray(mixed.getTypeName().c_str()), QByteArray("MIXED_VAR"));
    // A mixed value holding a mixed value takes over its content.
    QCOMPARE(mixed.getVar()->isA(), INTEGER_VAR);
    // The clone belongs to the caller, hence the smart pointer.
    std::unique_ptr<Variable> copy(mixed.clone());
    QCOMPARE(copy->isA(), MIXED_VAR);
    QVERIFY(copy->isEqual(mixed));
    // Equality takes the kind of wrapper into account: both hold the integer 3, yet an AnyTypeVar
    // is not equal to a MixedVar.
    QVERIFY(!AnyTypeVar(new IntegerVar(3)).isEqual(mixed));

    MappingVar mapping;
    DynVar* list = new DynVar(TEXT_VAR);
    list->append(new TextVar("a"));
    list->append(new TextVar("b"));
    mapping.setAt(new TextVar("list"), list);
    mapping.setAt(new TextVar("type"), new MixedVar(new IntegerVar(1)));
    // Keys are compared by value, since the key used here is a different object from the one
    // stored.
    QVERIFY(mapping.getAt(TextVar("list")));
    QVERIFY(!mapping.getAt(TextVar("none")));
    // Entries are written in the order they were set, and the mixed value appears as its bare
    // content 1.
    QCOMPARE(sim::ctrlText(&mapping), QStringLiteral("{\"list\": [\"a\", \"b\"], \"type\": 1}"));
    QCOMPARE(sim::ctrlText(nullptr), QStringLiteral("<null>"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(PlatformCtrlTest)
#include "tst_platformctrl.moc"
