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
    QString line = QStringLiteral("result %1 %2").arg(method, resultText);
    if (!error.isEmpty())
        line += QStringLiteral(" | error: ") + error;
    return line;
}

const QString ctrlActionRequested = QStringLiteral("ctrlActionRequested");
const QString oraclePassRequest = QStringLiteral("oraclePassRequest");

// The method that gives the rows of each acknowledgement request.
const QHash<QString, QString>& acknowledgementMethods()
{
    static const QHash<QString, QString> methods{
        {QStringLiteral("ackSelected"), QStringLiteral("getForAcknowledgementSelected")},
        {QStringLiteral("ackGone"), QStringLiteral("getForAcknowledgementAllGone")},
        {QStringLiteral("ackAll"), QStringLiteral("getForAcknowledgementAll")}};
    return methods;
}
}

PanelHost::PanelHost(QTextStream& out, QObject* parent) : QObject(parent), m_out(out) {}

PanelHost::~PanelHost()
{
    // The object goes with the panel; what it raises while it goes is not printed.
    if (m_object)
        disconnect(m_object, nullptr, this, nullptr);
    m_panel.reset();
}

bool PanelHost::place(EwoLibrary& library, QString& error)
{
    if (m_panel) {
        error = QStringLiteral("the panel holds a widget already");
        return false;
    }
    m_panel = std::make_unique<QWidget>();
    m_panel->setWindowTitle(QFileInfo(library.fileName()).fileName());
    QVBoxLayout* layout = new QVBoxLayout(m_panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    BaseExternWidget* object = library.create(m_panel.get(), error);
    if (!object) {
        m_panel.reset();
        return false;
    }
    // Events are taken before anything else reaches the object.
    m_object = object;
    connect(object, &BaseExternWidget::eventRaised, this, &PanelHost::eventRaised);
    QWidget* widget = object->widget();
    if (!widget) {
        error = QStringLiteral("widget plug-in %1 gave no widget").arg(library.fileName());
        return false;
    }
    layout->addWidget(widget);
    m_panel->resize(1280, 720);
    m_panel->show();
    return true;
}

bool PanelHost::setWidgetProperty(const QString& name, const QVariant& value, QString& error)
{
    if (!m_object) {
        error = QStringLiteral("no widget is placed");
        return false;
    }
    const QByteArray propertyName = name.toUtf8();
    for (QObject* target : {static_cast<QObject*>(m_object->widget()), static_cast<QObject*>(m_object.data())}) {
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
    error.clear();
    if (!m_object) {
        error = QStringLiteral("no widget is placed");
        return QVariant();
    }
    const QVariant result = m_object->invokeMethod(name, arguments, error);
    print(resultLine(name, HostValues::toText(result), error));
    return result;
}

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
    print(QStringLiteral("panel: system %1 %2").arg(systemName, reason));
    const QVariantMap event{{QStringLiteral("reason"), reason},
                            {QStringLiteral("systemName"), systemName},
                            {QStringLiteral("system"), number}};
    QString methodError;
    callMethod(QStringLiteral("sysConnectDist"), {event}, methodError);
    return true;
}

bool PanelHost::screenshot(const QString& fileName, QString& error)
{
    if (!m_panel) {
        error = QStringLiteral("no widget is placed");
        return false;
    }
    if (!m_panel->grab().save(fileName, "PNG")) {
        error = QStringLiteral("cannot write the screenshot %1").arg(fileName);
        return false;
    }
    print(QStringLiteral("screenshot %1").arg(QFileInfo(fileName).absoluteFilePath()));
    return true;
}

bool PanelHost::execute(const HostScript::Command& command, QString& error)
{
    const QString& target = command.target;
    QDateTime time;
    int index = 0;
    switch (command.kind) {
    case HostScript::Property: return setWidgetProperty(target, command.value, error);
    case HostScript::Method: {
        if (!m_object) {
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
        if (!m_object) {
            error = QStringLiteral("no widget is placed");
            return false;
        }
        const QDeadlineTimer deadline(m_untilLimit);
        QString text;
        QString line;
        while (!untilHolds(command, text, line)) {
            if (deadline.hasExpired()) {
                error = untilFailure(command, text);
                return false;
            }
            QEventLoop loop;
            QTimer::singleShot(untilPollMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        print(line);
        return true;
    }
    case HostScript::Alert:
        return AlertPlayer::came(target, command.value.toMap(), QDateTime::currentDateTime(), index, error);
    case HostScript::Went:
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
        if (!m_panel) {
            error = QStringLiteral("no widget is placed");
            return false;
        }
        m_panel->resize(command.numbers.value(0), command.numbers.value(1));
        return true;
    case HostScript::Screenshot: return screenshot(target, error);
    case HostScript::Quit:
        m_quitRequested = true;
        printPlatformErrors();
        emit finished(command.numbers.value(0, m_failed ? 1 : 0));
        return true;
    }
    return false;
}

void PanelHost::run(const QList<HostScript::Command>& commands)
{
    m_commands = commands;
    m_next = 0;
    QTimer::singleShot(0, this, &PanelHost::runNext);
}

void PanelHost::runNext()
{
    printPlatformErrors();
    if (m_quitRequested)
        return;
    if (m_next >= m_commands.size()) {
        emit finished(m_failed ? 1 : 0);
        return;
    }
    const HostScript::Command command = m_commands.at(m_next++);
    // A wait lets the event loop run on; the next command follows after it.
    if (command.kind == HostScript::Wait) {
        QTimer::singleShot(command.numbers.value(0), this, &PanelHost::runNext);
        return;
    }
    if (command.kind == HostScript::Until && m_object) {
        pollUntil(command, QDeadlineTimer(m_untilLimit));
        return;
    }
    QString error;
    if (!execute(command, error))
        reportError(QStringLiteral("line %1: %2").arg(command.line).arg(error));
    if (!m_quitRequested)
        QTimer::singleShot(0, this, &PanelHost::runNext);
}

bool PanelHost::untilHolds(const HostScript::Command& command, QString& text, QString& line)
{
    QString error;
    // Each call gets the arguments as written: a method may change what it is given.
    QList<QVariant> arguments = command.arguments;
    const QVariant result = m_object ? m_object->invokeMethod(command.target, arguments, error) : QVariant();
    text = HostValues::toText(result);
    line = resultLine(command.target, text, error);
    return text == HostValues::toText(command.value);
}

void PanelHost::pollUntil(const HostScript::Command& command, const QDeadlineTimer& deadline)
{
    if (m_quitRequested)
        return;
    QString text;
    QString line;
    if (untilHolds(command, text, line)) {
        print(line);
    } else if (!m_object || deadline.hasExpired()) {
        reportError(QStringLiteral("line %1: %2").arg(command.line).arg(untilFailure(command, text)));
    } else {
        QTimer::singleShot(untilPollMs, this, [this, command, deadline] { pollUntil(command, deadline); });
        return;
    }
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

void PanelHost::eventRaised(const QString& name, const QList<QVariant>& values)
{
    print(QStringLiteral("event %1 %2").arg(name, HostValues::toText(values)));
    if (name != ctrlActionRequested || values.size() != 1)
        return;
    // The script's part runs after the event, as a script does, not inside the code
    // that raised it.
    const QVariantMap arguments = values.at(0).toMap();
    const QString action = arguments.value(QStringLiteral("sAction")).toString();
    if (acknowledgementMethods().contains(action))
        QTimer::singleShot(0, this, [this, action] { acknowledge(action); });
    else if (action == oraclePassRequest)
        QTimer::singleShot(0, this, [this, arguments] { passPassword(arguments); });
}

void PanelHost::acknowledge(const QString& action)
{
    if (!m_object)
        return;
    const QString method = acknowledgementMethods().value(action);
    QList<QVariant> none;
    QString error;
    const QVariant rows = m_object->invokeMethod(method, none, error);
    if (!error.isEmpty() || rows.type() != QVariant::List) {
        print(QStringLiteral("panel: %1: %2 gave no rows%3")
                  .arg(action, method, error.isEmpty() ? QString() : QStringLiteral(": ") + error));
        return;
    }
    int toAcknowledge = 0;
    int acknowledged = 0;
    for (const QVariant& row : rows.toList()) {
        const QVariantMap alarm = row.toMap();
        if (!alarm.value(QStringLiteral("ThisToAck")).toBool())
            continue;
        ++toAcknowledge;
        QString problem;
        if (AlertPlayer::acknowledge(alarm.value(QStringLiteral("dpElement")).toString(),
                                     alarm.value(QStringLiteral("AlarmTime")).toDateTime(),
                                     alarm.value(QStringLiteral("Index")).toInt(), problem))
            ++acknowledged;
        else
            print(QStringLiteral("panel: %1: %2").arg(action, problem));
    }
    print(QStringLiteral("panel: %1: %2 of %3 alarms acknowledged").arg(action).arg(acknowledged).arg(toAcknowledge));
}

void PanelHost::passPassword(const QVariantMap& arguments)
{
    if (!m_object)
        return;
    const QString encodedKey = HostValues::maskedKey;
    if (!arguments.contains(encodedKey)) {
        print(QStringLiteral("panel: %1: the request holds no %2").arg(oraclePassRequest, encodedKey));
        return;
    }
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        arguments.value(encodedKey).toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        print(QStringLiteral("panel: %1: the password cannot be decoded").arg(oraclePassRequest));
        return;
    }
    QList<QVariant> password{QString::fromUtf8(decoded.decoded)};
    QString error;
    m_object->invokeMethod(QStringLiteral("setOracleRdbPass"), password, error);
    print(QStringLiteral("panel: %1: password passed on%2")
              .arg(oraclePassRequest, error.isEmpty() ? QString() : QStringLiteral(" | error: ") + error));
}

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
    m_out.flush();
}
