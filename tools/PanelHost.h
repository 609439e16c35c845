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
#include <vector>

class EwoLibrary;
class QTextStream;
class QWidget;

// The panels that host widget plug-in objects, as the user-interface manager and the
// panels' scripts do: one screen (an object of the plug-in on a panel of its own) or
// two of the same plug-in file. It places each object's widget, sets properties, calls
// methods and prints every event. Properties, methods, until, resize and screenshot
// address the current screen, the first one unless a screen command picks another.
// Each panel plays its script's part in answer to its own object's events:
// "ctrlActionRequested" with "ackSelected", "ackGone" or "ackAll" acknowledges, in
// the simulated platform, each row of the matching getForAcknowledgement method whose
// "ThisToAck" is true; "oraclePassRequest" decodes "sPassEncoded" (base64 of the
// UTF-8 password) and hands the password to setOracleRdbPass. Connection changes of
// the platform that it makes are passed on to every screen with sysConnectDist.
//
// Output lines:
//   event <name> <values as JSON array>         ("sPassEncoded" shown as "***")
//   result <method> <result as JSON>[ | error: <text>]
//   panel: <what the script's part did>
//   screenshot <file>
//   platform error: <error handed to the platform's error handler>
//   error: line <n>: <problem of a script command>
// With two screens, the lines of a screen (events, results, panel and screenshot
// lines) begin with its number in brackets: "[2] event ...".
class PanelHost : public QObject
{
    Q_OBJECT

public:
    explicit PanelHost(QTextStream& out, QObject* parent = nullptr);
    ~PanelHost() override;

    // The most screens the host places.
    static constexpr int maxScreens = 2;

    // Places count screens (1 or 2): for each, creates the object of a loaded plug-in
    // file under a panel of its own, takes its events, lays its widget out in the
    // panel and shows the panel. The first screen is the current one.
    bool place(EwoLibrary& library, QString& error, int count = 1);

    // The panel and the object of the current screen.
    QWidget* panel() const;
    BaseExternWidget* object() const;
    int screenCount() const { return int(m_screens.size()); }
    // The number of the current screen, from 1.
    int currentScreen() const { return m_current + 1; }
    // Makes the screen of that number, from 1, the current one; false with the error
    // when there is none of that number.
    bool selectScreen(int number, QString& error);

    // Sets a Qt property of the widget or, when the widget has none of that name, of
    // the object.
    bool setWidgetProperty(const QString& name, const QVariant& value, QString& error);
    // Calls a method and prints its result and error text; the object's error text
    // goes to error.
    QVariant callMethod(const QString& name, QList<QVariant> arguments, QString& error);
    // Breaks or restores the connection of a system of the simulated platform and
    // passes the change on to every screen with sysConnectDist.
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

private:
    // A plug-in object on a panel of its own.
    struct Screen
    {
        std::unique_ptr<QWidget> panel;
        QPointer<BaseExternWidget> object;
    };

    void eventRaised(int screen, const QString& name, const QList<QVariant>& values);
    // The part of the panel script of the screen of that index.
    void acknowledge(int screen, const QString& action);
    void passPassword(int screen, const QVariantMap& arguments);
    // Calls a method of the object of the screen of that index and prints its result
    // and error text.
    QVariant callMethodOf(int screen, const QString& name, QList<QVariant> arguments, QString& error);
    void runNext();
    // Calls the method of an until command without printing; true when it gives the
    // command's result. The result's text and the line a method call prints go to text
    // and line.
    bool untilHolds(const HostScript::Command& command, QString& text, QString& line);
    // Polls an until command from the event loop, then runs the next command.
    void pollUntil(const HostScript::Command& command, const QDeadlineTimer& deadline);
    QString untilFailure(const HostScript::Command& command, const QString& text) const;
    void printPlatformErrors();
    // Prints a line of no screen.
    void print(const QString& line);
    // Prints a line of the screen of that index, marked with its number when there
    // are two.
    void print(int screen, const QString& line);

    QTextStream& m_out;
    std::vector<Screen> m_screens;
    // The index of the current screen.
    int m_current = 0;
    QList<HostScript::Command> m_commands;
    int m_next = 0;
    bool m_failed = false;
    bool m_quitRequested = false;
    int m_errorsPrinted = 0;
    int m_untilLimit = 60000;
};

#endif // PANELHOST_H
