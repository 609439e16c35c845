/*
 * Drives a panel host in process through script lines and compares the printed lines, the
 * properties of its screen objects and the simulated platform's state with exact expectations.
 * QtTest calls init before a test function or data row, so each starts on a fresh HostFixture.
 * Within a test, run sends one line and takeLines hands over what was printed since the last call,
 * so the order of these calls decides which lines a check sees. Replies of the script's part come
 * later from the event loop, and tests that need them gather lines until a closing one appears.
 * The simulated platform is global state, which cleanup resets once the fixture is gone.
 */
#include "AlertPlayer.h"
#include "HostFixture.h"
#include "HostScript.h"
#include "Sim.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The host's panel with the test widget plug-in: properties, methods, printed events
// and the script's part it plays (acknowledgement, password, connection changes), on
// one screen and on two.
class PanelHostTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void properties_data();
    void properties();
    void methods_data();
    void methods();
    void passwordRequest_data();
    void passwordRequest();
    void acknowledgement_data();
    void acknowledgement();
    void operatorClickRequestsAcknowledgement();
    void connectionChangesArePassedOn();
    void alertAndValueCommands();
    void runScript();
    void untilWaitsForTheResult();
    void screenshot();
    // Two screens of the plug-in, each on its own panel with its own script part.
    void twoScreens();
    void screenCommandErrors();

private:
    QString run(const QString& line);

    // Held by pointer so that a test can destroy it, reset the platform and build another with a
    // different number of screens, as twoScreens and screenCommandErrors do.
    std::unique_ptr<HostFixture> m_fixture;
};

// When the check in here fails, QtTest does not enter the test function, so the tests may use
// m_fixture without checking it.
void PanelHostTest::init()
{
    m_fixture = std::make_unique<HostFixture>();
    QString error;
    QVERIFY2(m_fixture->setUp(error), qPrintable(error));
}

void PanelHostTest::cleanup()
{
    // The fixture goes first: its host and widgets work on the simulated platform, which is
    // cleared only when nothing is left that uses it.
    m_fixture.reset();
    sim::reset();
}

// Runs a script line; the error, empty on success.
QString PanelHostTest::run(const QString& line)
{
    // The error text is the only sign of failure the callers see, so a failing command has to fill
    // it; comparing the result with QString() means that the line succeeded.
    QString error;
    return m_fixture->command(line, error) ? QString() : error;
}

// ofWidget tells where the value is read back: from the plug-in's own widget, or from the object
// that stands around it. An invalid expected value marks a row in which only the error is
// compared.
void PanelHostTest::properties_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("ofWidget");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("widget text") << "property text \"Hello\"" << "" << true << QVariant(QStringLiteral("Hello"));
    QTest::newRow("number") << "property level 3" << "" << true << QVariant(3);
    // The name has to be turned into the enumerator's number: this row and the next set the same
    // property in two spellings and both read back 1.
    QTest::newRow("enumeration by name") << "property timeSpec \"UTC\"" << "" << true << QVariant(1);
    QTest::newRow("enumeration by number") << "property timeSpec 1" << "" << true << QVariant(1);
    QTest::newRow("object when the widget has none")
        << "property ackRows [{\"Index\": 1}]" << "" << false
        << QVariant(QVariantList{QVariantMap{{QStringLiteral("Index"), 1}}});
    // A refused write must not get through, so the property still has to read as an empty text and
    // not as x.
    QTest::newRow("read-only") << "property lastPass \"x\"" << "property lastPass cannot be set" << false
                               << QVariant(QString());
    QTest::newRow("unknown") << "property colour 1" << "unknown property colour" << true << QVariant();
    QTest::newRow("unknown enumeration name")
        << "property timeSpec \"Mars\"" << "property timeSpec cannot take the value \"Mars\"" << true << QVariant(0);
    // The error quotes the value as compact JSON, so the blank typed after the colon is missing in
    // the expected text.
    QTest::newRow("value of another kind")
        << "property level {\"a\": 1}" << "property level cannot take the value {\"a\":1}" << true << QVariant(0);
}

void PanelHostTest::properties()
{
    QFETCH(QString, line);
    QFETCH(QString, error);
    QFETCH(bool, ofWidget);
    QFETCH(QVariant, expected);
    QCOMPARE(run(line), error);
    // There is nothing to read back for an unknown property, so that row ends after its error
    // check.
    if (!expected.isValid())
        return;
    // The property name is the second word of the line: splitting "property level 3" at the blanks
    // gives level at index 1.
    const QString name = line.section(QLatin1Char(' '), 1, 1);
    QObject* target = ofWidget ? static_cast<QObject*>(m_fixture->host().object()->widget())
                               : static_cast<QObject*>(m_fixture->host().object());
    QVariant actual = target->property(name.toUtf8().constData());
    // A property can come back in a type of its own, such as an enumeration where the row expects
    // the number 1. Converting to the expected type first makes the comparison one of values.
    QVERIFY(actual.convert(expected.userType()));
    QCOMPARE(actual, expected);
    QVERIFY(m_fixture->takeLines().isEmpty());
}

// A method that reports an error still counts as a line that ran: the error is printed behind the
// result, after a bar, and run returns an empty text. The table therefore has a column for output
// but none for errors.
void PanelHostTest::methods_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("output");
    QTest::newRow("result") << "method echo [\"hi\"]" << QStringList{"result echo \"hi\""};
    QTest::newRow("number result") << "method add [2, 3]" << QStringList{"result add 5"};
    QTest::newRow("error text")
        << "method add [2, \"x\"]"
        << QStringList{"result add \"Invalid argument\" | error: add: the arguments are not numbers"};
    QTest::newRow("count check")
        << "method echo" << QStringList{"result echo null | error: echo: wrong number of arguments: 1 expected, 0 given"};
    // Method names are matched with their case: echo exists, Echo does not. The result is then
    // false, while a wrong argument count gives null.
    QTest::newRow("unknown method")
        << "method Echo [\"hi\"]" << QStringList{"result Echo false | error: Unknown method Echo for this EWO"};
    // The event is raised while the method runs, so its line stands before the result line. Its
    // two values are printed as one JSON array.
    QTest::newRow("event with two values")
        << "method raiseValue [5, \"five\"]" << QStringList{"event valueChanged [5,\"five\"]", "result raiseValue null"};
}

void PanelHostTest::methods()
{
    QFETCH(QString, line);
    QFETCH(QStringList, output);
    QCOMPARE(run(line), QString());
    QCOMPARE(m_fixture->takeLines(), output);
}

void PanelHostTest::passwordRequest_data()
{
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("outcome");
    // The blank and the letter outside ASCII make the row strict: the decoded bytes have to be
    // read as UTF-8, since any one-byte encoding would turn the last letter into two characters.
    QTest::newRow("base64") << QString::fromLatin1(QStringLiteral("s3cret ä").toUtf8().toBase64()) << "s3cret ä"
                            << "panel: oraclePassRequest: password passed on";
    // The first four characters are valid Base64, so a decoder that merely skips the percent signs
    // would still produce a text. The row demands that nothing is passed on and lastPass stays
    // empty.
    QTest::newRow("not base64") << "c2Vj%%%" << ""
                                << "panel: oraclePassRequest: the password cannot be decoded";
}

void PanelHostTest::passwordRequest()
{
    QFETCH(QString, encoded);
    QFETCH(QString, password);
    QFETCH(QString, outcome);
    QCOMPARE(run(QStringLiteral("method requestPassword [\"%1\"]").arg(encoded)), QString());
    // The event and the result are printed while the line runs, so they are normally in this first
    // batch; the panel's own line follows from the event loop.
    QStringList lines = m_fixture->takeLines();
    // The macro evaluates its expression again and again, and each round appends what was printed
    // since. It may evaluate it once more after it became true, which does no harm because the
    // test looks at the gathered list and not at the newest batch.
    QTRY_VERIFY_WITH_TIMEOUT(
        !(lines += m_fixture->takeLines()).isEmpty() && lines.last().startsWith(QLatin1String("panel:")), 30000);
    // The encoded password is masked with *** in the printed event, while the outcome line and
    // lastPass show that the real one was handled.
    QCOMPARE(lines,
             (QStringList{"event ctrlActionRequested [{\"sAction\":\"oraclePassRequest\",\"sPassEncoded\":\"***\"}]",
                          "result requestPassword null", outcome}));
    QCOMPARE(m_fixture->objectProperty("lastPass").toString(), password);
}

void PanelHostTest::acknowledgement_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("method");
    QTest::newRow("all") << "ackAll" << "getForAcknowledgementAll";
    QTest::newRow("selected") << "ackSelected" << "getForAcknowledgementSelected";
    QTest::newRow("gone") << "ackGone" << "getForAcknowledgementAllGone";
    // An empty method marks an action the script's part does not answer.
    QTest::newRow("another action") << "basicConfigApplied" << "";
}

void PanelHostTest::acknowledgement()
{
    QFETCH(QString, action);
    QFETCH(QString, method);
    const QDateTime time = QDateTime::currentDateTime().addSecs(-60);
    int first = -1;
    int second = -1;
    QString error;
    // One alert is put into each of two systems, straight into the platform and without the host.
    // A name without a system belongs to the own one, so pump.a here and Sys1:pump.a in the rows
    // below are the same element.
    QVERIFY(AlertPlayer::came(QStringLiteral("pump.a"), QVariantMap(), time, first, error));
    QVERIFY(AlertPlayer::came(QStringLiteral("Sys2:pump2.a"), QVariantMap(), time, second, error));
    // Builds one row of the kind the widget offers for acknowledgement. An offset of 0 seconds
    // meets the stored alert; an offset of 5 gives a time at which no alert is stored.
    auto row = [time](const QString& dpe, int seconds, bool toAck) {
        return QVariantMap{{QStringLiteral("dpElement"), dpe},
                           {QStringLiteral("AlarmTime"), time.addSecs(seconds)},
                           {QStringLiteral("Index"), 0},
                           {QStringLiteral("ThisToAck"), toAck}};
    };
    // Rows not to acknowledge are left; a row of an alert the platform does not hold
    // cannot be acknowledged.
    m_fixture->host().object()->setProperty(
        "ackRows", QVariantList{row(QStringLiteral("Sys1:pump.a"), 0, true), row(QStringLiteral("Sys2:pump2.a"), 0, false),
                                row(QStringLiteral("Sys1:pump.a"), 5, true)});
    QCOMPARE(run(QStringLiteral("method requestAction [\"%1\"]").arg(action)), QString());
    // That nothing happens can only be shown by waiting: after 50 ms there are still just the
    // event and the result line, and no method was asked for rows.
    if (method.isEmpty()) {
        QTest::qWait(50);
        QCOMPARE(m_fixture->takeLines().size(), 2);
        QCOMPARE(m_fixture->objectProperty("lastAckRequest").toString(), QString());
        return;
    }
    QStringList lines;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(lines += m_fixture->takeLines()).isEmpty() && lines.last().contains(QLatin1String("acknowledged")), 30000);
    // mid(2) cuts off the event and the result line. Of the three rows the second is not marked
    // for acknowledgement and is not counted, the first succeeds and the third finds no alert,
    // which gives 1 of 2. The failing row does not stop the others.
    QCOMPARE(lines.mid(2), (QStringList{QStringLiteral("panel: %1: no alert of Sys1:pump.a at %2 with index 0")
                                            .arg(action, time.addSecs(5).toString(Qt::ISODateWithMs)),
                                        QStringLiteral("panel: %1: 1 of 2 alarms acknowledged").arg(action)}));
    QCOMPARE(m_fixture->objectProperty("lastAckRequest").toString(), method);
    // Acknowledging changes a stored alert in place and adds none, so there are still two. The one
    // in Sys2 keeps state 0 because its row was not marked.
    QCOMPARE(sim::alerts().size(), 2);
    for (const SimAlert& alert : sim::alerts()) {
        // Names are compared as identifiers, because the same element can be written with or
        // without its system.
        const bool acknowledged = sim::id(alert.dpe) == sim::id(QStringLiteral("pump.a"));
        QCOMPARE(alert.attributes.value(QStringLiteral("_ack_state")).toInt(), acknowledged ? 2 : 0);
    }
}

// A click on the widget takes the same way as the requestAction method: the widget raises its
// event and the panel's part answers it. There is no result line here, because no script method
// was called.
void PanelHostTest::operatorClickRequestsAcknowledgement()
{
    QWidget* button = m_fixture->host().object()->widget();
    QTest::mouseClick(button, Qt::LeftButton);
    // value(0) gives an empty text instead of reading past the end when nothing was printed.
    // Taking the lines here also removes the event, so the last check sees only the panel's
    // answer.
    QCOMPARE(m_fixture->takeLines().value(0), QStringLiteral("event ctrlActionRequested [{\"sAction\":\"ackAll\"}]"));
    // The property is set when the panel's part asks the widget for its rows, so the wait ends
    // with the reply and not after a fixed time. No rows were offered, hence 0 of 0 below.
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture->objectProperty("lastAckRequest").toString(),
                              QStringLiteral("getForAcknowledgementAll"), 30000);
    QCOMPARE(m_fixture->takeLines(), QStringList{"panel: ackAll: 0 of 0 alarms acknowledged"});
}

// A connection change has three effects that must agree: the printed lines, the mapping handed to
// the object, and the platform's list of connected system numbers. Sys2 has number 2, so the list
// goes from 1, 2 to 1 and back to 1, 2.
void PanelHostTest::connectionChangesArePassedOn()
{
    const QString list = QStringLiteral("_DistManager.State.SystemNums");
    QCOMPARE(run(QStringLiteral("disconnect Sys2")), QString());
    QCOMPARE(m_fixture->takeLines(), (QStringList{"panel: system Sys2 disconnected", "result sysConnectDist null"}));
    QCOMPARE(m_fixture->objectProperty("lastSysConnect").toMap(),
             (QVariantMap{{"reason", "disconnected"}, {"systemName", "Sys2"}, {"system", 2u}}));
    QCOMPARE(HostFixture::value(list), QVariant(QVariantList{1u}));

    QCOMPARE(run(QStringLiteral("connect Sys2")), QString());
    QCOMPARE(m_fixture->objectProperty("lastSysConnect").toMap(),
             (QVariantMap{{"reason", "connected"}, {"systemName", "Sys2"}, {"system", 2u}}));
    QCOMPARE(HostFixture::value(list), QVariant(QVariantList{1u, 2u}));

    // An unknown name is an error of the line itself and not a change without effect.
    QCOMPARE(run(QStringLiteral("disconnect Nowhere")), QStringLiteral("unknown system Nowhere"));
}

void PanelHostTest::alertAndValueCommands()
{
    // An alert comes with the attributes of one that waits for acknowledgement.
    QCOMPARE(run(QStringLiteral("alert pump.a {\"_text\": \"high\", \"_prior\": 60}")), QString());
    QCOMPARE(sim::alerts().size(), 1);
    const SimAlert came = sim::alerts().at(0);
    QCOMPARE(came.attributes.value("_direction").toBool(), true);
    QCOMPARE(came.attributes.value("_ackable").toBool(), true);
    QCOMPARE(came.attributes.value("_ack_type").toInt(), 2);
    QCOMPARE(came.attributes.value("_text").toString(), QStringLiteral("high"));

    // It goes: the went half takes its attributes over, then the given ones.
    QCOMPARE(run(QStringLiteral("went pump.a {\"_text\": \"normal\"}")), QString());
    // The first went has closed the pending alert, so a second one finds nothing to close.
    QCOMPARE(run(QStringLiteral("went pump.a")), QStringLiteral("no alert of pump.a is pending"));
    QCOMPARE(sim::alerts().size(), 2);
    // The order in which the platform lists the halves is not relied on: the half that bears the
    // came time is the came one, and the other is the went one.
    const SimAlert went = sim::alerts().at(0).time == came.time ? sim::alerts().at(1) : sim::alerts().at(0);
    QCOMPARE(went.attributes.value("_direction").toBool(), false);
    // The priority was given only with the alert command, so 60 here proves that it was taken
    // over. The text was given both times, and the later "normal" replaces "high".
    QCOMPARE(went.attributes.value("_prior").toInt(), 60);
    QCOMPARE(went.attributes.value("_text").toString(), QStringLiteral("normal"));
    // Each half is stored as an alert of its own; the partner time is what leads from the went
    // half back to the came one.
    QCOMPARE(went.attributes.value("_partner").toDateTime(), came.time);
    QCOMPARE(went.attributes.value("_ackable").toBool(), true);

    // Acknowledging takes both halves; then nothing waits any more.
    QCOMPARE(run(QStringLiteral("ack pump.a")), QString());
    for (const SimAlert& alert : sim::alerts())
        QCOMPARE(alert.attributes.value("_ack_state").toInt(), 2);
    QCOMPARE(run(QStringLiteral("ack pump.a")), QStringLiteral("no alert of pump.a waits for acknowledgement"));
    QCOMPARE(run(QStringLiteral("alert pump.b")), QStringLiteral("unknown element pump.b"));

    // A mapping given to an element is stored as its JSON text.
    QCOMPARE(run(QStringLiteral("value pump.text {\"Version\": 1, \"x\": [1.5]}")), QString());
    // The JSON is written without blanks, so the text read back differs from the typed one
    // although its content is the same.
    QCOMPARE(HostFixture::value(QStringLiteral("pump.text")), QVariant(QStringLiteral("{\"Version\":1,\"x\":[1.5]}")));
    QCOMPARE(run(QStringLiteral("value pump.b 1")), QStringLiteral("element pump.b cannot take the value"));
}

void PanelHostTest::runScript()
{
    HostScript script;
    QString error;
    // The second line is meant to fail and the third to hold up the run, so the script shows both
    // that errors do not stop it and that a wait lets it continue.
    QVERIFY(script.parse(QStringLiteral("method echo [\"a\"]\nproperty colour 1\nwait 50\nmethod raiseUndeclared"),
                         error));
    QSignalSpy finished(&m_fixture->host(), &PanelHost::finished);
    m_fixture->host().run(script.commands());
    // wait needs a signal that comes after it was called, so the run has to end from the event
    // loop and not within run itself.
    QVERIFY(finished.wait(30000));
    // The code is 1 because of the failed line, although the later lines were still carried out.
    // Without a quit line the host does not count as asked to quit.
    QCOMPARE(finished.at(0).at(0).toInt(), 1);
    QVERIFY(!m_fixture->host().quitRequested());
    QCOMPARE(m_fixture->takeLines(),
             (QStringList{"result echo \"a\"", "error: line 2: unknown property colour", "result raiseUndeclared false",
                          "platform error: Error 0: event notDeclared is not declared by the widget"}));

    // quit ends the run with its code; what follows is not run.
    QVERIFY(script.parse(QStringLiteral("quit 3\nmethod echo [\"never\"]"), error));
    // The same script object is used again: parsing replaces its commands, or echo "a" would be
    // printed once more. The spy goes on counting, so the second run's code is at index 1.
    m_fixture->host().run(script.commands());
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.at(1).at(0).toInt(), 3);
    QVERIFY(m_fixture->host().quitRequested());
    // Gives a command wrongly left in the queue time to print before the silence is checked.
    QTest::qWait(20);
    QVERIFY(m_fixture->takeLines().isEmpty());
}

void PanelHostTest::untilWaitsForTheResult()
{
    // The rows change from the event loop while until waits; the one call that gave
    // the result is printed.
    QObject* object = m_fixture->host().object();
    object->setProperty("ackRows", QVariantList{QVariantMap{{QStringLiteral("Index"), 1}}});
    // For the first 100 ms the method still returns a row, so until has to call it again. With the
    // object as its context the timer cannot fire once that object is gone.
    QTimer::singleShot(100, object, [object] { object->setProperty("ackRows", QVariantList()); });
    QCOMPARE(run(QStringLiteral("until getForAcknowledgementAll [] []")), QString());
    QVERIFY(m_fixture->objectProperty("ackRows").toList().isEmpty());
    QCOMPARE(m_fixture->takeLines(), QStringList{"result getForAcknowledgementAll []"});

    // A result that does not come fails after the limit; in a script the next command
    // follows.
    m_fixture->host().setUntilLimit(200);
    // echo gives "a" however often it is called, so "b" cannot come. With the limit lowered to 200
    // ms the line fails soon, and the error names the last result, the limit and the expected
    // value.
    QCOMPARE(run(QStringLiteral("until echo [\"a\"] \"b\"")),
             QStringLiteral("until echo gave \"a\" for 200 ms, not \"b\""));
    // The results of the fruitless calls are not printed; they show only in the error.
    QVERIFY(m_fixture->takeLines().isEmpty());
    HostScript script;
    QString error;
    // The first until is satisfied at once, the second runs into the limit, and echo "c" proves
    // that the script goes on after it.
    QVERIFY2(
        script.parse(QStringLiteral("until echo [\"a\"] \"a\"\nuntil echo [\"a\"] \"b\"\nmethod echo [\"c\"]"), error),
        qPrintable(error));
    QSignalSpy finished(&m_fixture->host(), &PanelHost::finished);
    m_fixture->host().run(script.commands());
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.at(0).at(0).toInt(), 1);
    QCOMPARE(m_fixture->takeLines(),
             (QStringList{"result echo \"a\"", "error: line 2: until echo gave \"a\" for 200 ms, not \"b\"",
                          "result echo \"c\""}));
}

void PanelHostTest::screenshot()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("panel.png"));
    QCOMPARE(run(QStringLiteral("resize 320 200")), QString());
    QCOMPARE(run(QStringLiteral("screenshot ") + file), QString());
    QCOMPARE(m_fixture->takeLines(), QStringList{QStringLiteral("screenshot ") + file});
    const QImage image(file);
    // The saved picture has to have exactly the size that was given to resize.
    QCOMPARE(image.size(), QSize(320, 200));
    // The folder "missing" does not exist in the temporary one and the host does not create it, so
    // the write has to fail and be reported with the full path.
    const QString unwritable = dir.filePath(QStringLiteral("missing/panel.png"));
    QCOMPARE(run(QStringLiteral("screenshot ") + unwritable),
             QStringLiteral("cannot write the screenshot ") + unwritable);
}

void PanelHostTest::twoScreens()
{
    // init has already built a fixture with one screen. It is taken down in the same order as in
    // cleanup before the new one is set up on a clean platform.
    m_fixture.reset();
    sim::reset();
    m_fixture = std::make_unique<HostFixture>();
    QString error;
    QVERIFY2(m_fixture->setUp(error, 2), qPrintable(error));
    PanelHost& host = m_fixture->host();
    QCOMPARE(host.screenCount(), 2);
    QCOMPARE(host.currentScreen(), 1);
    BaseExternWidget* first = host.object();
    QVERIFY(run(QStringLiteral("screen 2")).isEmpty());
    BaseExternWidget* second = host.object();
    // Different top-level windows prove that the two objects sit on separate panels and are not
    // two widgets of one.
    QVERIFY(first && second && first->widget()->window() != second->widget()->window());

    // Properties and methods address the current screen; each line says its screen.
    QCOMPARE(run(QStringLiteral("property text \"B\"")), QString());
    QCOMPARE(second->widget()->property("text").toString(), QStringLiteral("B"));
    QVERIFY(first->widget()->property("text").toString() != QLatin1String("B"));
    QCOMPARE(run(QStringLiteral("method echo [\"two\"]")), QString());
    QCOMPARE(run(QStringLiteral("screen 1")), QString());
    QCOMPARE(run(QStringLiteral("method raiseValue [5, \"five\"]")), QString());
    // The number in brackets is the screen a line belongs to: echo ran on screen 2, raiseValue
    // after the change back to screen 1. The screen command itself prints nothing.
    QCOMPARE(m_fixture->takeLines(), (QStringList{"[2] result echo \"two\"", "[1] event valueChanged [5,\"five\"]",
                                                  "[1] result raiseValue null"}));

    // Each panel's script part answers its own screen, whichever is current.
    second->setProperty("ackRows", QVariantList());
    // Screen 1 is current at this point, yet the method is called on the second object. The call
    // goes to the object directly and not through a script line, so the expected lines hold no
    // result for requestAction.
    QMetaObject::invokeMethod(second, [second] {
        QList<QVariant> arguments{QStringLiteral("ackGone")};
        QString ignored;
        second->invokeMethod(QStringLiteral("requestAction"), arguments, ignored);
    });
    QStringList lines;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(lines += m_fixture->takeLines()).isEmpty() && lines.last().contains(QLatin1String("acknowledged")), 30000);
    QCOMPARE(lines, (QStringList{"[2] event ctrlActionRequested [{\"sAction\":\"ackGone\"}]",
                                 "[2] panel: ackGone: 0 of 0 alarms acknowledged"}));
    QCOMPARE(second->property("lastAckRequest").toString(), QStringLiteral("getForAcknowledgementAllGone"));
    // The script's part of the first screen must not have answered a request of the second.
    QCOMPARE(first->property("lastAckRequest").toString(), QString());

    // A connection change of the platform reaches every screen.
    QCOMPARE(run(QStringLiteral("disconnect Sys2")), QString());
    // The screens are served in their order, and both lines of one screen come before those of the
    // next.
    QCOMPARE(m_fixture->takeLines(),
             (QStringList{"[1] panel: system Sys2 disconnected", "[1] result sysConnectDist null",
                          "[2] panel: system Sys2 disconnected", "[2] result sysConnectDist null"}));
    for (BaseExternWidget* object : {first, second})
        QCOMPARE(object->property("lastSysConnect").toMap().value("reason"), QVariant("disconnected"));
}

void PanelHostTest::screenCommandErrors()
{
    // One screen: its output stays unmarked, and only screen 1 exists.
    QCOMPARE(run(QStringLiteral("screen 1")), QString());
    // The wording depends on the number of screens: with one there is no range to name, with two
    // the text gives the range 1 to 2.
    QCOMPARE(run(QStringLiteral("screen 2")), QStringLiteral("there is no screen 2: the host places one screen"));
    QCOMPARE(m_fixture->host().currentScreen(), 1);

    m_fixture.reset();
    sim::reset();
    m_fixture = std::make_unique<HostFixture>();
    QString error;
    QVERIFY2(m_fixture->setUp(error, 2), qPrintable(error));
    QCOMPARE(run(QStringLiteral("screen 2")), QString());
    for (const char* line : {"screen 3", "screen 0"}) {
        // The first seven characters are "screen" and a blank, so line[7] is the digit: 3 for
        // "screen 3". This holds for numbers of one digit only.
        QCOMPARE(run(QString::fromLatin1(line)),
                 QStringLiteral("there is no screen %1: the host places screens 1 to 2").arg(line[7]));
        // A refused number leaves the current screen as it was.
        QCOMPARE(m_fixture->host().currentScreen(), 2);
    }
    QVERIFY(m_fixture->takeLines().isEmpty());

    // The host places one or two screens.
    m_fixture.reset();
    sim::reset();
    m_fixture = std::make_unique<HostFixture>();
    QVERIFY(!m_fixture->setUp(error, 3));
    QCOMPARE(error, QStringLiteral("the host places 1 or 2 screens, not 3"));
    // The count is refused as a whole: the host does not place two screens and leave out the
    // third. cleanup still destroys this fixture, so a failed set-up has to leave it in a state
    // that can be destroyed.
    QCOMPARE(m_fixture->host().screenCount(), 0);
}

// Creates the application object that widgets need. The moc file is included below because the
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(PanelHostTest)
#include "tst_panelhost.moc"
