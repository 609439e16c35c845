#ifndef PANELHOST_H
#define PANELHOST_H

#include "BaseExternWidget.h"
#include "HostScript.h"

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class EwoLibrary;
class QTextStream;
class QWidget;

// The panel that hosts one widget plug-in object, as the user-interface manager and
// the panel's script do: it places the object's widget, sets properties, calls
// methods and prints every event. It plays the script's part in answer to events:
// "ctrlActionRequested" with "ackSelected", "ackGone" or "ackAll" acknowledges, in
// the simulated platform, each row of the matching getForAcknowledgement method whose
// "ThisToAck" is true; "oraclePassRequest" decodes "sPassEncoded" (base64 of the
// UTF-8 password) and hands the password to setOracleRdbPass. Connection changes of
// the platform that it makes are passed on with sysConnectDist.
//
// Output lines:
//   event <name> <values as JSON array>         ("sPassEncoded" shown as "***")
//   result <method> <result as JSON>[ | error: <text>]
//   panel: <what the script's part did>
//   screenshot <file>
//   platform error: <error handed to the platform's error handler>
//   error: line <n>: <problem of a script command>
class PanelHost : public QObject
{
    Q_OBJECT

public:
    explicit PanelHost(QTextStream& out, QObject* parent = nullptr);
    ~PanelHost() override;

    // Creates the object of a loaded plug-in file under the panel, takes its events,
    // lays its widget out in the panel and shows the panel.
    bool place(EwoLibrary& library, QString& error);

    QWidget* panel() const { return m_panel.get(); }
    BaseExternWidget* object() const { return m_object; }

    // Sets a Qt property of the widget or, when the widget has none of that name, of
    // the object.
    bool setWidgetProperty(const QString& name, const QVariant& value, QString& error);
    // Calls a method and prints its result and error text; the object's error text
    // goes to error.
    QVariant callMethod(const QString& name, QList<QVariant> arguments, QString& error);
    // Breaks or restores the connection of a system of the simulated platform and
    // passes the change on with sysConnectDist.
    bool setSystemConnected(const QString& systemName, bool connected, QString& error);
    bool screenshot(const QString& fileName, QString& error);

    // Carries out one command; wait runs the event loop that long, until runs it until
    // the method gives the result.
    bool execute(const HostScript::Command& command, QString& error);
    // Carries out the commands one after the other from the event loop, then emits
    // finished. A command that fails is printed and the next one follows.
    void run(const QList<HostScript::Command>& commands);
    // Whether a quit command ended the run.
    bool quitRequested() const { return m_quitRequested; }
    // How long until waits for its result before it fails; a minute unless changed.
    void setUntilLimit(int ms) { m_untilLimit = ms; }

public slots:
    // Prints a problem found elsewhere; the run then ends with exit code 1.
    void reportError(const QString& error);

signals:
    // The run has ended: 0 when every command succeeded, 1 otherwise, or the code
    // that quit gave.
    void finished(int exitCode);

private slots:
    void eventRaised(const QString& name, const QList<QVariant>& values);

private:
    void acknowledge(const QString& action);
    void passPassword(const QVariantMap& arguments);
    void runNext();
    // Calls the method of an until command without printing; true when it gives the
    // command's result. The result's text and the line a method call prints go to text
    // and line.
    bool untilHolds(const HostScript::Command& command, QString& text, QString& line);
    // Polls an until command from the event loop, then runs the next command.
    void pollUntil(const HostScript::Command& command, const QDeadlineTimer& deadline);
    QString untilFailure(const HostScript::Command& command, const QString& text) const;
    void printPlatformErrors();
    void print(const QString& line);

    QTextStream& m_out;
    std::unique_ptr<QWidget> m_panel;
    QPointer<BaseExternWidget> m_object;
    QList<HostScript::Command> m_commands;
    int m_next = 0;
    bool m_failed = false;
    bool m_quitRequested = false;
    int m_errorsPrinted = 0;
    int m_untilLimit = 60000;
};

#endif // PANELHOST_H
