/*
 * Places one or two plug-in objects on panels, drives them with script commands and prints what
 * happens as lines of text. A successful place has to come first; run then starts runNext, which
 * takes one command per turn of the event loop, continues wait and until with timers and leaves
 * the rest to execute. Events travel the other way: eventRaised prints them and may schedule
 * acknowledge or passPassword. Screens are known by their index in m_screens, and m_current is the
 * one that commands address. The exit code follows from m_failed unless a quit command names one.
 */
#include "PanelHost.h"

#include "AlertPlayer.h"
#include "BaseExternWidget.h"
#include "EwoLibrary.h"
#include "HostValues.h"
#include "Manager.h"
#include "Sim.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QMetaProperty>
#include <QPixmap>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {
// How often until calls its method.
const int untilPollMs = 50;

// The line printed for a method call.
QString resultLine(const QString& method, const QString& resultText, const QString& error)
{
    // Both texts go in with one arg call, so a "%1" or "%2" inside a result is not taken for a
    // marker. A result 3 with the error "no rows" gives "result getCount 3 | error: no rows".
    QString line = QStringLiteral("result %1 %2").arg(method, resultText);
    if (!error.isEmpty())
        line += QStringLiteral(" | error: ") + error;
    return line;
}

// The event that eventRaised answers; below it, the one "sAction" value that leads to passPassword
// instead of an acknowledgement.
const QString ctrlActionRequested = QStringLiteral("ctrlActionRequested");
const QString oraclePassRequest = QStringLiteral("oraclePassRequest");

// The method that gives the rows of each acknowledgement request.
const QHash<QString, QString>& acknowledgementMethods()
{
    // The keys are the "sAction" values of the event. eventRaised tests for a key here before it
    // schedules acknowledge, so the lookup there finds a method.
    static const QHash<QString, QString> methods{
        {QStringLiteral("ackSelected"), QStringLiteral("getForAcknowledgementSelected")},
        {QStringLiteral("ackGone"), QStringLiteral("getForAcknowledgementAllGone")},
        {QStringLiteral("ackAll"), QStringLiteral("getForAcknowledgementAll")}};
    return methods;
}
}

// The stream is held by reference and written to by every print, so it must outlive the host.
PanelHost::PanelHost(QTextStream& out, QObject* parent) : QObject(parent), m_out(out) {}

PanelHost::~PanelHost()
{
    // The objects go with the panels; what they raise while they go is not printed.
    for (Screen& screen : m_screens) {
        // The pointer is null when the plug-in object was destroyed before its panel.
        if (screen.object)
            disconnect(screen.object, nullptr, this, nullptr);
    }
    // Cleared by hand, while the host is still whole and its connections are cut, instead of being
    // left to the destruction of the members.
    m_screens.clear();
}

// Works only on a host without screens. When the library cannot create an object, the screens
// placed before it are removed too, so a failed second screen does not leave the first one behind.
bool PanelHost::place(EwoLibrary& library, QString& error, int count)
{
    if (!m_screens.empty()) {
        error = QStringLiteral("the panel holds a widget already");
        return false;
    }
    if (count < 1 || count > maxScreens) {
        error = QStringLiteral("the host places 1 or %1 screens, not %2").arg(maxScreens).arg(count);
        return false;
    }
    const QString title = QFileInfo(library.fileName()).fileName();
    for (int index = 0; index < count; ++index) {
        Screen screen;
        screen.panel = std::make_unique<QWidget>();
        screen.panel->setWindowTitle(count == 1 ? title : QStringLiteral("%1 [%2]").arg(title).arg(index + 1));
        QVBoxLayout* layout = new QVBoxLayout(screen.panel.get());
        layout->setContentsMargins(0, 0, 0, 0);
        BaseExternWidget* object = library.create(screen.panel.get(), error);
        if (!object) {
            m_screens.clear();
            return false;
        }
        // Events are taken before anything else reaches the object.
        screen.object = object;
        // The handler keeps the index and not a pointer to the screen, because adding a further
        // screen can move the entries of m_screens in memory.
        connect(object, &BaseExternWidget::eventRaised, this,
                [this, index](const QString& name, const QList<QVariant>& values) {
                    eventRaised(index, name, values);
                });
        QWidget* widget = object->widget();
        m_screens.push_back(std::move(screen));
        if (!widget) {
            error = QStringLiteral("widget plug-in %1 gave no widget").arg(library.fileName());
            return false;
        }
        // The local screen has been moved from, so the panel is read from the stored entry. The
        // layout pointer is still good: only the owning pointer moved, not the panel itself.
        QWidget* panel = m_screens.back().panel.get();
        layout->addWidget(widget);
        panel->resize(1280, 720);
        panel->show();
    }
    // Set only after all screens are placed, so that commands start with the first one.
    m_current = 0;
    return true;
}

// Null before a widget is placed. Otherwise m_current is a valid index, since selectScreen refuses
// numbers out of range.
QWidget* PanelHost::panel() const
{
    return m_screens.empty() ? nullptr : m_screens.at(m_current).panel.get();
}

// Can be null although panel() is not: the guarded pointer clears itself when the plug-in object
// is destroyed. Callers have to test it each time.
BaseExternWidget* PanelHost::object() const
{
    return m_screens.empty() ? nullptr : m_screens.at(m_current).object.data();
}

// Numbers count from 1 and indexes from 0, so screen 2 is index 1. After a refused number the
// current screen stays as it was.
bool PanelHost::selectScreen(int number, QString& error)
{
    if (number < 1 || number > screenCount()) {
        error = screenCount() == 1 ? QStringLiteral("there is no screen %1: the host places one screen").arg(number)
                                   : QStringLiteral("there is no screen %1: the host places screens 1 to %2")
                                         .arg(number)
                                         .arg(screenCount());
        return false;
    }
    m_current = number - 1;
    return true;
}

// The widget is searched before the object, and the first one that declares the name decides. A
// property that is read-only on the widget is therefore an error, even if the object has a
// writable one of the same name.
bool PanelHost::setWidgetProperty(const QString& name, const QVariant& value, QString& error)
{
    BaseExternWidget* current = object();
    if (!current) {
        error = QStringLiteral("no widget is placed");
        return false;
    }
    const QByteArray propertyName = name.toUtf8();
    for (QObject* target : {static_cast<QObject*>(current->widget()), static_cast<QObject*>(current)}) {
        // Only declared properties are found. QObject::setProperty would instead add a dynamic
        // property for a misspelt name, and the mistake would go unnoticed.
        const int index = target ? target->metaObject()->indexOfProperty(propertyName.constData()) : -1;
        if (index < 0)
            continue;
        const QMetaProperty property = target->metaObject()->property(index);
        if (!property.isWritable()) {
            error = QStringLiteral("property %1 cannot be set").arg(name);
            return false;
        }
        if (!property.write(target, value)) {
            error = QStringLiteral("property %1 cannot take the value %2").arg(name, HostValues::toText(value));
            return false;
        }
        return true;
    }
    error = QStringLiteral("unknown property %1").arg(name);
    return false;
}

QVariant PanelHost::callMethod(const QString& name, QList<QVariant> arguments, QString& error)
{
    return callMethodOf(m_current, name, arguments, error);
}

// The arguments are taken by value, so a method that changes them changes this copy and not the
// caller's list. An invalid return value can be a real result as well as a failure; the error text
// tells them apart.
QVariant PanelHost::callMethodOf(int screen, const QString& name, QList<QVariant> arguments, QString& error)
{
    // Cleared first because the text goes into the printed line: anything the caller had left in
    // it would look like the method's own error.
    error.clear();
    BaseExternWidget* target = screen < screenCount() ? m_screens.at(screen).object.data() : nullptr;
    if (!target) {
        error = QStringLiteral("no widget is placed");
        return QVariant();
    }
    const QVariant result = target->invokeMethod(name, arguments, error);
    print(screen, resultLine(name, HostValues::toText(result), error));
    return result;
}

// The platform is changed first and the panels are told afterwards. When the name is unknown or
// the change is refused, no screen gets a call.
bool PanelHost::setSystemConnected(const QString& systemName, bool connected, QString& error)
{
    SystemNumType number = 0;
    if (!Manager::getSystemId(CharString(systemName.toUtf8().constData()), number)) {
        error = QStringLiteral("unknown system %1").arg(systemName);
        return false;
    }
    if (!(connected ? sim::reconnectSystem(number) : sim::disconnectSystem(number))) {
        error = QStringLiteral("the connection of system %1 cannot be changed").arg(systemName);
        return false;
    }
    const QString reason = connected ? QStringLiteral("connected") : QStringLiteral("disconnected");
    const QVariantMap event{{QStringLiteral("reason"), reason},
                            {QStringLiteral("systemName"), systemName},
                            {QStringLiteral("system"), number}};
    // Every panel's script hears of the change and passes it on to its screen.
    for (int screen = 0; screen < screenCount(); ++screen) {
        print(screen, QStringLiteral("panel: system %1 %2").arg(systemName, reason));
        QString methodError;
        // The error text is already printed by callMethodOf, so it is dropped here. One screen's
        // error neither keeps the next screen from being told nor makes the command fail.
        callMethodOf(screen, QStringLiteral("sysConnectDist"), {event}, methodError);
    }
    return true;
}

bool PanelHost::screenshot(const QString& fileName, QString& error)
{
    if (!panel()) {
        error = QStringLiteral("no widget is placed");
        return false;
    }
    // The format is named, so the file is a PNG whatever its suffix says.
    if (!panel()->grab().save(fileName, "PNG")) {
        error = QStringLiteral("cannot write the screenshot %1").arg(fileName);
        return false;
    }
    print(m_current, QStringLiteral("screenshot %1").arg(QFileInfo(fileName).absoluteFilePath()));
    return true;
}

// Carries a command out before it returns. Wait and until do this with an event loop of their own,
// during which events and timers are still handled; runNext keeps these two away from here so that
// a running script does not nest loops.
bool PanelHost::execute(const HostScript::Command& command, QString& error)
{
    const QString& target = command.target;
    QDateTime time;
    int index = 0;
    switch (command.kind) {
    case HostScript::Property: return setWidgetProperty(target, command.value, error);
    case HostScript::Method: {
        if (!object()) {
            error = QStringLiteral("no widget is placed");
            return false;
        }
        // The method's own error text is the method's answer, printed with it.
        QString methodError;
        callMethod(target, command.arguments, methodError);
        return true;
    }
    case HostScript::Wait: {
        QEventLoop loop;
        QTimer::singleShot(command.numbers.value(0), &loop, &QEventLoop::quit);
        loop.exec();
        return true;
    }
    case HostScript::Until: {
        if (!object()) {
            error = QStringLiteral("no widget is placed");
            return false;
        }
        const QDeadlineTimer deadline(m_untilLimit);
        QString text;
        QString line;
        // The method is called before the deadline is looked at, so it gets at least one try
        // however short the limit is.
        while (!untilHolds(command, text, line)) {
            if (deadline.hasExpired()) {
                error = untilFailure(command, text);
                return false;
            }
            QEventLoop loop;
            QTimer::singleShot(untilPollMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        print(m_current, line);
        return true;
    }
    case HostScript::Alert:
        return AlertPlayer::came(target, command.value.toMap(), QDateTime::currentDateTime(), index, error);
    case HostScript::Went:
        // The lookup fills time and index, which then name the alert that goes. If it finds none,
        // the second call is skipped and the error of the lookup remains.
        return AlertPlayer::newestPending(target, time, index, error) &&
               AlertPlayer::went(target, time, index, command.value.toMap(), QDateTime::currentDateTime(), error);
    case HostScript::Ack:
        return AlertPlayer::newestUnacknowledged(target, time, index, error) &&
               AlertPlayer::acknowledgePair(target, time, index, error);
    case HostScript::Value: {
        // Mappings are stored as their JSON text.
        const QVariant value =
            command.value.type() == QVariant::Map ? HostValues::jsonText(command.value) : command.value;
        if (!sim::setValue(target, value)) {
            error = QStringLiteral("element %1 cannot take the value").arg(target);
            return false;
        }
        return true;
    }
    case HostScript::Connect: return setSystemConnected(target, true, error);
    case HostScript::Disconnect: return setSystemConnected(target, false, error);
    case HostScript::Resize:
        if (!panel()) {
            error = QStringLiteral("no widget is placed");
            return false;
        }
        panel()->resize(command.numbers.value(0), command.numbers.value(1));
        return true;
    case HostScript::Screen: return selectScreen(command.numbers.value(0), error);
    case HostScript::Refuse:
        sim::refuseQueryConnections(command.numbers.value(0));
        return true;
    case HostScript::Screenshot: return screenshot(target, error);
    case HostScript::Quit:
        // Set before finished is emitted, so that runNext and pollUntil stop even if a receiver of
        // the signal lets the event loop run.
        m_quitRequested = true;
        // No further runNext prints them after a quit, so errors of the last commands are written
        // out here.
        printPlatformErrors();
        // A number given with quit wins: quit 0 ends with 0 even after a failed command. Without a
        // number, 1 stands for a failure and 0 for none.
        emit finished(command.numbers.value(0, m_failed ? 1 : 0));
        return true;
    }
    return false;
}

// Returns before the first command starts. m_failed is not reset, so a problem reported before the
// run still leads to exit code 1.
void PanelHost::run(const QList<HostScript::Command>& commands)
{
    m_commands = commands;
    m_next = 0;
    QTimer::singleShot(0, this, &PanelHost::runNext);
}

// Takes one command and schedules the next call only when that command is done, so commands do not
// overlap. Platform errors are printed first, which puts those caused by one command ahead of the
// output of the next.
void PanelHost::runNext()
{
    printPlatformErrors();
    if (m_quitRequested)
        return;
    if (m_next >= m_commands.size()) {
        emit finished(m_failed ? 1 : 0);
        return;
    }
    // A copy, since another call of run would replace the list while this command is still at
    // work.
    const HostScript::Command command = m_commands.at(m_next++);
    // A wait lets the event loop run on; the next command follows after it.
    if (command.kind == HostScript::Wait) {
        QTimer::singleShot(command.numbers.value(0), this, &PanelHost::runNext);
        return;
    }
    // Without an object the command goes on to execute, which reports that no widget is placed.
    if (command.kind == HostScript::Until && object()) {
        pollUntil(command, QDeadlineTimer(m_untilLimit));
        return;
    }
    QString error;
    if (!execute(command, error))
        reportError(QStringLiteral("line %1: %2").arg(command.line).arg(error));
    // After quit nothing more is scheduled, because finished has been emitted already.
    if (!m_quitRequested)
        QTimer::singleShot(0, this, &PanelHost::runNext);
}

bool PanelHost::untilHolds(const HostScript::Command& command, QString& text, QString& line)
{
    QString error;
    // Each call gets the arguments as written: a method may change what it is given.
    QList<QVariant> arguments = command.arguments;
    BaseExternWidget* current = object();
    const QVariant result = current ? current->invokeMethod(command.target, arguments, error) : QVariant();
    text = HostValues::toText(result);
    line = resultLine(command.target, text, error);
    // The JSON texts are compared, not the variants, so a result of 5.0 meets an expected 5. An
    // error text does not prevent a match; it only appears in the line.
    return text == HostValues::toText(command.value);
}

// Makes one attempt and returns, leaving the next one to a timer. The deadline is fixed by the
// first caller and copied from attempt to attempt, so the limit covers all of them together.
void PanelHost::pollUntil(const HostScript::Command& command, const QDeadlineTimer& deadline)
{
    if (m_quitRequested)
        return;
    QString text;
    QString line;
    if (untilHolds(command, text, line)) {
        // Only the attempt that met the value is printed; the earlier ones leave no result line.
        print(m_current, line);
    } else if (!object() || deadline.hasExpired()) {
        reportError(QStringLiteral("line %1: %2").arg(command.line).arg(untilFailure(command, text)));
    } else {
        QTimer::singleShot(untilPollMs, this, [this, command, deadline] { pollUntil(command, deadline); });
        return;
    }
    // Reached after success and after failure alike: a failed until does not stop the script.
    QTimer::singleShot(0, this, &PanelHost::runNext);
}

QString PanelHost::untilFailure(const HostScript::Command& command, const QString& text) const
{
    return QStringLiteral("until %1 gave %2 for %3 ms, not %4")
        .arg(command.target, text)
        .arg(m_untilLimit)
        .arg(HostValues::toText(command.value));
}

void PanelHost::reportError(const QString& error)
{
    m_failed = true;
    print(QStringLiteral("error: ") + error);
}

// Every event is printed, with masked values. Only ctrlActionRequested with exactly one value can
// have a further effect, and only for the actions known here; an unknown action ends with the
// printed line.
void PanelHost::eventRaised(int screen, const QString& name, const QList<QVariant>& values)
{
    print(screen, QStringLiteral("event %1 %2").arg(name, HostValues::toText(values)));
    if (name != ctrlActionRequested || values.size() != 1)
        return;
    // The script's part runs after the event, as a script does, not inside the code
    // that raised it.
    const QVariantMap arguments = values.at(0).toMap();
    const QString action = arguments.value(QStringLiteral("sAction")).toString();
    if (acknowledgementMethods().contains(action))
        QTimer::singleShot(0, this, [this, screen, action] { acknowledge(screen, action); });
    else if (action == oraclePassRequest)
        QTimer::singleShot(0, this, [this, screen, arguments] { passPassword(screen, arguments); });
}

void PanelHost::acknowledge(int screen, const QString& action)
{
    BaseExternWidget* target = m_screens.at(screen).object;
    // The call comes from a timer, and the object may have gone since it raised the event.
    if (!target)
        return;
    const QString method = acknowledgementMethods().value(action);
    QList<QVariant> none;
    QString error;
    const QVariant rows = target->invokeMethod(method, none, error);
    // A method that reports an error or answers with something other than a list is not treated as
    // one that found no rows, so the line says what went wrong.
    if (!error.isEmpty() || rows.type() != QVariant::List) {
        print(screen, QStringLiteral("panel: %1: %2 gave no rows%3")
                          .arg(action, method, error.isEmpty() ? QString() : QStringLiteral(": ") + error));
        return;
    }
    int toAcknowledge = 0;
    int acknowledged = 0;
    for (const QVariant& row : rows.toList()) {
        const QVariantMap alarm = row.toMap();
        // Rows without the key count as false and are passed over. They do not enter the totals
        // either.
        if (!alarm.value(QStringLiteral("ThisToAck")).toBool())
            continue;
        ++toAcknowledge;
        QString problem;
        if (AlertPlayer::acknowledge(alarm.value(QStringLiteral("dpElement")).toString(),
                                     alarm.value(QStringLiteral("AlarmTime")).toDateTime(),
                                     alarm.value(QStringLiteral("Index")).toInt(), problem))
            ++acknowledged;
        else
            print(screen, QStringLiteral("panel: %1: %2").arg(action, problem));
    }
    // With five rows, three of them marked and one of those refused, this reads "2 of 3 alarms
    // acknowledged", after a line with the reason for the refusal.
    print(screen,
          QStringLiteral("panel: %1: %2 of %3 alarms acknowledged").arg(action).arg(acknowledged).arg(toAcknowledge));
}

void PanelHost::passPassword(int screen, const QVariantMap& arguments)
{
    BaseExternWidget* target = m_screens.at(screen).object;
    if (!target)
        return;
    const QString encodedKey = HostValues::maskedKey;
    if (!arguments.contains(encodedKey)) {
        print(screen, QStringLiteral("panel: %1: the request holds no %2").arg(oraclePassRequest, encodedKey));
        return;
    }
    // Without the abort option Qt skips characters that are not base64 and decodes the rest, which
    // would pass on a wrong password instead of reporting the problem.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        arguments.value(encodedKey).toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        print(screen, QStringLiteral("panel: %1: the password cannot be decoded").arg(oraclePassRequest));
        return;
    }
    QList<QVariant> password{QString::fromUtf8(decoded.decoded)};
    QString error;
    // Called directly and not through callMethodOf, so no result line is printed. The line below
    // tells only that the password was passed on and adds the method's error text.
    target->invokeMethod(QStringLiteral("setOracleRdbPass"), password, error);
    print(screen, QStringLiteral("panel: %1: password passed on%2")
                      .arg(oraclePassRequest, error.isEmpty() ? QString() : QStringLiteral(" | error: ") + error));
}

// Prints only what was added since the last call. With three errors printed and five recorded,
// those at index 3 and 4 follow; if only two are recorded, the count starts again at 0 and both
// are printed.
void PanelHost::printPlatformErrors()
{
    const QList<ErrClass> errors = sim::recordedErrors();
    // The record may have been cleared since.
    if (errors.size() < m_errorsPrinted)
        m_errorsPrinted = 0;
    for (int i = m_errorsPrinted; i < errors.size(); ++i)
        print(QStringLiteral("platform error: ") + errors.at(i).toString().toQString());
    m_errorsPrinted = errors.size();
}

void PanelHost::print(const QString& line)
{
    m_out << line << '\n';
    // Flushed line by line, so that a program reading the output sees each line at once and none
    // waits in the buffer if the host ends abruptly.
    m_out.flush();
}

void PanelHost::print(int screen, const QString& line)
{
    // The number is filled in before the line, so percent markers inside the line stay as they
    // are. Index 1 gives the prefix "[2]".
    print(screenCount() > 1 ? QStringLiteral("[%1] %2").arg(screen + 1).arg(line) : line);
}
