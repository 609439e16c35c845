/*
 * Checks how MouseEventProcessor hands a table event to a CTRL function, using the simulated
 * runtime in sim instead of a real one. A processor gets its library's script id from a static
 * registry shared by its instances, starts the configured function with three mappings, and leaves
 * the answer to a MouseEventDoneCb. The tests read the scripts and calls that sim recorded and the
 * Critical messages in m_log. Because the registry is static, processors must be gone when a test
 * ends: init() requires an empty registry before the next one starts.
 */
#include "ActionAccessOwner.h"
#include "MouseEventDoneCb.h"
#include "MouseEventProcessor.h"
#include "MouseProcessorConfiguration.h"

#include "../core/LogCapture.h"

#include <ExternData.h>
#include <IntegerVar.h>
#include <MappingVar.h>
#include <RecVar.h>
#include <Sim.h>
#include <TextVar.h>

#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace
{
const QString Lib = QStringLiteral("mouseLib");
const QString Func = QStringLiteral("onMouse");

// A processor whose library registry can be looked at.
class ProbeProcessor : public MouseEventProcessor
{
public:
    // The configuration goes through the same JSON parser as a real one. If parsing fails,
    // setConfig() is not called and the processor keeps its default configuration.
    ProbeProcessor(const MsgLoggingProducer* producer, const ActionAccessUser* actions, const QString& lib,
                   const QString& func, bool processByEwo = false)
        : MouseEventProcessor(producer, actions, nullptr)
    {
        MouseProcessorConfiguration config(producer);
        const QJsonObject json{{"processByEwo", processByEwo}, {"ctrlLib", lib}, {"ctrlFunc", func}};
        if (config.parse(QStringList(), json))
            setConfig(config);
    }
    // Counts registry entries, one for each library name, not processors and not successful
    // check-ins.
    static int entryCount() { return m_ctrlLibInstances.size(); }
};

// The argument list of a table event, as the processor builds it.
QVariantList eventArgs()
{
    // The three mappings are the event's source, the alarm and its partner. The invalid QVariant
    // in the last one stands for a partner value that does not exist and is expected to arrive as
    // <null>.
    return {QVariantMap{{"type", 1}, {"button", 1}, {"row", QVariantList{0, 2}}, {"columnId", "text"}},
            QVariantMap{{"text", "Pump failed"}, {"priority", 60}}, QVariantMap{{"text", QVariant()}}};
}

// The answer of a CTRL function describing a menu with one push entry.
Variable* menuAnswer()
{
    // Returned as a raw pointer that the caller has to delete; completionAnnouncesValidMenus()
    // puts it in a unique_ptr.
    auto* mapping = new MappingVar();
    mapping->setAt(new TextVar("menu"), new TextVar(R"([{"type":"push","label":"Copy","value":3}])"));
    mapping->setAt(new TextVar("menuX"), new IntegerVar(10));
    mapping->setAt(new TextVar("menuY"), new IntegerVar(20));
    return mapping;
}
} // namespace

// Lets a QVariant hold the menu pointer, which is how QSignalSpy stores the arguments of
// menuRequested. The macro has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(QSharedPointer<MenuDescription>)

// CTRL mouse-event calls: the library registry with its check-ins, the call with its
// arguments and the completion that reads a menu description.
class tst_MouseCtrl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void namesMissing_data();
    void namesMissing();
    void unsafeLibraryNamesAreNotCheckedIn_data();
    void unsafeLibraryNamesAreNotCheckedIn();
    void oneCheckInPerLibrary();
    void failedCheckInIsRetried();
    void registryLivesWithTheProcessors();
    void callWithEventArguments();
    void callRefusedOrArgumentsNotConvertible();
    void completionAnnouncesValidMenus();
    void lateCompletionStillChecksTheAnswer();

private:
    LogCapture m_log;
    ActionAccessOwner m_actions;
};

void tst_MouseCtrl::initTestCase()
{
    // The spy looks up argument types at run time, so the type must be registered before a
    // QSignalSpy on menuRequested is created.
    qRegisterMetaType<QSharedPointer<MenuDescription> >();
}

void tst_MouseCtrl::init()
{
    // The reset comes first, since functions and libraries added before it would not be there for
    // the test.
    sim::reset();
    sim::addCtrlFunction(Lib, Func, [](const RecVar&) { return menuAnswer(); });
    sim::addCtrlLibrary(QStringLiteral("otherLib"));
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    m_log.clear();
    // A processor left over from an earlier test would keep its entry alive and make the counts
    // and script ids below wrong.
    QCOMPARE(ProbeProcessor::entryCount(), 0);
}

void tst_MouseCtrl::namesMissing_data()
{
    QTest::addColumn<QString>("lib");
    QTest::addColumn<QString>("func");
    QTest::addColumn<QString>("message");
    QTest::newRow("no library") << QString() << Func << "Empty CTRL library for MouseEventProcessor";
    // With both names missing only the library is reported, so the library name is checked before
    // the function name.
    QTest::newRow("no library, no function") << QString() << QString() << "Empty CTRL library for MouseEventProcessor";
    QTest::newRow("no function") << Lib << QString() << "Empty event CTRL function for MouseEventProcessor";
}

void tst_MouseCtrl::namesMissing()
{
    QFETCH(QString, lib);
    QFETCH(QString, func);
    QFETCH(QString, message);
    ProbeProcessor processor(&m_log, &m_actions, lib, func);
    QCOMPARE(processor.loadCtrlLib(), -1);
    processor.processTableEventByCtrl(eventArgs());
    // The message appears twice: once from the direct loadCtrlLib() and once from the event, which
    // does its own check before any script or call is made.
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), (QStringList{message, message}));
    QCOMPARE(ProbeProcessor::entryCount(), 0);
    QVERIFY(sim::ctrlScripts().isEmpty());
    QVERIFY(sim::ctrlCalls().isEmpty());
}

void tst_MouseCtrl::unsafeLibraryNamesAreNotCheckedIn_data()
{
    QTest::addColumn<QString>("lib");
    QTest::addColumn<QString>("printed");
    QTest::newRow("double quote") << QStringLiteral("a\"\n#uses \"b") << QStringLiteral("a\"\\u000a#uses \"b");
    QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("a\\b");
    QTest::newRow("control character") << QStringLiteral("a\tb") << QStringLiteral("a\\u0009b");
}

void tst_MouseCtrl::unsafeLibraryNamesAreNotCheckedIn()
{
    QFETCH(QString, lib);
    QFETCH(QString, printed);
    ProbeProcessor processor(&m_log, &m_actions, lib, Func);
    QVERIFY(processor.loadCtrlLib() < 0);
    processor.processTableEventByCtrl(eventArgs());
    const QString message =
        "CTRL library name holds a double quote, a backslash or a control character, not checked in: " + printed;
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), (QStringList{message, message}));
    // Both lists stay empty: the name is refused before any script text reaches the runtime.
    QVERIFY(sim::ctrlScripts().isEmpty());
    QVERIFY(sim::ctrlCalls().isEmpty());
}

void tst_MouseCtrl::oneCheckInPerLibrary()
{
    ProbeProcessor first(&m_log, &m_actions, Lib, Func);
    // Only the function name differs from the first processor, so an equal id shows that the
    // registry is keyed by library alone.
    ProbeProcessor second(&m_log, &m_actions, Lib, QStringLiteral("other"));
    ProbeProcessor third(&m_log, &m_actions, QStringLiteral("otherLib"), Func);
    const ScriptId id = first.loadCtrlLib();
    QVERIFY(id >= 0);
    QCOMPARE(second.loadCtrlLib(), id);
    QCOMPARE(first.loadCtrlLib(), id);
    const ScriptId otherId = third.loadCtrlLib();
    QVERIFY(otherId >= 0 && otherId != id);
    // Three processors and four loads give two entries and two scripts.
    QCOMPARE(ProbeProcessor::entryCount(), 2);

    const QList<sim::CtrlScript> scripts = sim::ctrlScripts();
    QCOMPARE(scripts.size(), 2);
    QCOMPARE(scripts.at(0).text, QStringLiteral("#uses \"mouseLib\""));
    QCOMPARE(scripts.at(0).fileName, QStringLiteral("MouseEventProcessor"));
    QCOMPARE(scripts.at(0).location, QStringLiteral("MouseEventProcessor"));
    QCOMPARE(scripts.at(1).text, QStringLiteral("#uses \"otherLib\""));
    QVERIFY(m_log.messages(MsgLoggerEnums::Critical).isEmpty());
}

void tst_MouseCtrl::failedCheckInIsRetried()
{
    // The next two check-ins fail, one for each of the first two events.
    sim::failCtrlCheckIns(2);
    ProbeProcessor processor(&m_log, &m_actions, Lib, Func);
    processor.processTableEventByCtrl(eventArgs());
    processor.processTableEventByCtrl(eventArgs());
    const QString failure = "Failed to check in script, returned value -1, script: #uses \"mouseLib\"";
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), (QStringList{failure, failure}));
    QVERIFY(sim::ctrlCalls().isEmpty());
    // The failed library keeps its single entry, but the entry does not block another attempt.
    QCOMPARE(ProbeProcessor::entryCount(), 1);

    processor.processTableEventByCtrl(eventArgs());
    processor.processTableEventByCtrl(eventArgs());
    // Two failed check-ins plus the successful one of the third event make three; the fourth event
    // reuses that id. Only the last two events lead to calls.
    QCOMPARE(sim::ctrlScripts().size(), 3);
    QCOMPARE(sim::ctrlCalls().size(), 2);
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical).size(), 2);
    QVERIFY(sim::waitForIdle());
}

void tst_MouseCtrl::registryLivesWithTheProcessors()
{
    // Held by pointer so that the test decides when each processor dies. The entry must survive
    // the first and go with the second.
    auto first = std::make_unique<ProbeProcessor>(&m_log, &m_actions, Lib, Func);
    auto second = std::make_unique<ProbeProcessor>(&m_log, &m_actions, Lib, Func);
    const ScriptId id = first->loadCtrlLib();
    QVERIFY(id >= 0);
    first.reset();
    QCOMPARE(ProbeProcessor::entryCount(), 1);
    QCOMPARE(second->loadCtrlLib(), id);
    second.reset();
    QCOMPARE(ProbeProcessor::entryCount(), 0);

    // The script stays loaded, and so does the identity it was checked in with.
    const ExternData* identity = sim::ctrlScripts().at(0).identity;
    QVERIFY(identity);
    QCOMPARE(QString::fromLatin1(identity->getFilename(0).c_str()), QStringLiteral("MouseEventProcessor"));

    ProbeProcessor third(&m_log, &m_actions, Lib, Func);
    const ScriptId newId = third.loadCtrlLib();
    // With the entry gone the id is forgotten too, so the same library is checked in again as a
    // second script.
    QVERIFY(newId >= 0 && newId != id);
    QCOMPARE(sim::ctrlScripts().size(), 2);
}

void tst_MouseCtrl::callWithEventArguments()
{
    ProbeProcessor processor(&m_log, &m_actions, Lib, Func);
    processor.processTableEventByCtrl(eventArgs());
    const QList<sim::CtrlCall> calls = sim::ctrlCalls();
    QCOMPARE(calls.size(), 1);
    QVERIFY(calls.at(0).started);
    QCOMPARE(calls.at(0).function, Func);
    QCOMPARE(calls.at(0).scriptId, sim::ctrlScripts().at(0).id);
    // Keys come out in alphabetical order because QVariantMap is sorted, not in the order
    // eventArgs() lists them.
    QCOMPARE(sim::ctrlText(calls.at(0).arguments.get()),
             QStringLiteral("({\"button\": 1, \"columnId\": \"text\", \"row\": [0, 2], \"type\": 1}, "
                            "{\"priority\": 60, \"text\": \"Pump failed\"}, {\"text\": <null>})"));
    QVERIFY(sim::waitForIdle());
    QVERIFY(m_log.messages(MsgLoggerEnums::Critical).isEmpty());
}

void tst_MouseCtrl::callRefusedOrArgumentsNotConvertible()
{
    ProbeProcessor processor(&m_log, &m_actions, Lib, Func);
    sim::refuseCtrlStarts(1);
    processor.processTableEventByCtrl(eventArgs());
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), QStringList{"call of function onMouse in library mouseLib failed"});
    // The refused start is still recorded, with started false, which separates it from a call that
    // was never attempted.
    QCOMPARE(sim::ctrlCalls().size(), 1);
    QVERIFY(!sim::ctrlCalls().at(0).started);

    m_log.clear();
    // An empty mapping converts, a QPoint does not. The failing argument is number 1 counting from
    // 0, and its value prints as nothing because a QPoint has no string form.
    processor.processTableEventByCtrl({QVariantMap(), QPoint(1, 2)});
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), (QStringList{"Conversion to Variable is not implemented for variant type 25, value ",
                                       "Failed to convert argument 1 to Variable, the value is ",
                                       "Argumnets conversion for mouse event processing failed"}));
    // Still the one refused call: arguments that cannot be converted stop the event before a
    // start.
    QCOMPARE(sim::ctrlCalls().size(), 1);
}

void tst_MouseCtrl::completionAnnouncesValidMenus()
{
    const QVariantList args = eventArgs();
    MouseEventDoneCb callback(&m_log, Func, args);
    QSignalSpy menus(&callback, &MouseEventDoneCb::menuRequested);

    const std::unique_ptr<Variable> answer(menuAnswer());
    // The answer stays owned by the test, which passes the same object to the copy further down.
    callback.execute(answer.get());
    QCOMPARE(menus.count(), 1);
    QVERIFY(menus.at(0).at(0).value<QSharedPointer<MenuDescription> >()->isValid());
    QCOMPARE(menus.at(0).at(1).toList(), args);

    callback.execute(nullptr);
    const IntegerVar number(5);
    callback.execute(&number);
    QCOMPARE(menus.count(), 1);

    // A copy has the function name and arguments, but no connection.
    const std::unique_ptr<DoneCB> copy(callback.clone());
    // The message this causes names onMouse, which shows that the function name was copied. The
    // valid answer after it reaches no spy and logs nothing.
    copy->execute(nullptr);
    copy->execute(answer.get());
    QCOMPARE(menus.count(), 1);
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), (QStringList{"No return value from CTRL function onMouse",
                                       "The value returned by CTRL function onMouse is INTEGER_VAR, expected type "
                                       "is MAPPING_VAR",
                                       "No return value from CTRL function onMouse"}));
}

void tst_MouseCtrl::lateCompletionStillChecksTheAnswer()
{
    sim::addCtrlFunction(Lib, QStringLiteral("silent"), [](const RecVar&) { return nullptr; });
    auto processor = std::make_unique<ProbeProcessor>(&m_log, &m_actions, Lib, QStringLiteral("silent"));
    processor->processTableEventByCtrl(eventArgs());
    // The processor goes while its call is still pending. The completion must not depend on it,
    // and the log it writes to outlives both.
    processor.reset();
    QVERIFY(sim::waitForIdle());
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), QStringList{"No return value from CTRL function silent"});
}

QTEST_MAIN(tst_MouseCtrl)
#include "tst_mousectrl.moc"
