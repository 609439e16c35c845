#ifndef SCREENFIXTURE_H
#define SCREENFIXTURE_H

#include "EwoLibrary.h"
#include "MsgLoggerEnums.h"
#include "PanelHost.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QMenu;
class SimProject;

// The staged alarm screen plug-in, loaded through the host's loading code and placed
// on a panel of the host, over a project of the simulated platform. The project is
// set up once for the whole test program: the system monitor and the colour engine
// live as long as the process and keep what they read first.
class ScreenFixture : public QObject
{
    Q_OBJECT

public:
    // One raised event: its name and values; args is the mapping of a mapping event.
    struct Event
    {
        QString name;
        QList<QVariant> values;
        QVariantMap args;
    };

    ScreenFixture();
    ~ScreenFixture() override;

    // The project folder of the program, a temporary folder with bin/plugins,
    // colorDB and pictures, removed when the program ends.
    static QString projectFolder();
    // Sets up the project of the program from a description (tools/README.md) whose
    // relative paths are taken from the project folder; without "projectPaths" the
    // project folder is the one project path. A renewal of a connection that the
    // platform refuses is tried twice more, 50 ms apart.
    static bool setUpProject(const QByteArray& description, QString& error);
    // The staged plug-in file.
    static QString libraryFile();

    // Loads the plug-in and places a new screen on a new panel of 800 x 450.
    bool place(QString& error);
    // Removes the panel with its screen.
    void remove();

    BaseExternWidget* object() const;
    QWidget* widget() const;
    PanelHost& host() { return *m_host; }
    // The table's model (the coloured proxy model), null without one.
    QAbstractItemModel* model() const;
    template <typename T> T* child(const char* name) const
    {
        return widget() ? widget()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }

    // Calls a method of the object.
    QVariant call(const QString& method, QList<QVariant> arguments, QString& error);
    QVariant call(const QString& method, QList<QVariant> arguments = QList<QVariant>());
    // The columns of a table of method calls: "method", "arguments", "result" and
    // "error", where the error "<count>" stands for the platform's own description of
    // a wrong argument count.
    static void addCallColumns();
    // Calls the method of the current row of such a table and compares the result and
    // the error text; answers the error text of the row.
    QString verifyCallRow();
    // Sets a property of the widget, as the panel does.
    bool setProperty(const char* name, const QVariant& value);
    // Sets the basic configuration data point and waits until the table shows the rows.
    bool showAlarms(const QString& configDp, int rows);
    // A new screen placed on the configuration that shows that many rows, whose system
    // monitor connects a returning system again after the delay; null (with a warning)
    // when it is not placed or does not show them.
    static std::unique_ptr<ScreenFixture> placeShowing(const QString& configDp, int rows, int reconnectDelayMs);
    // A system lost or back, as the panels pass it on: the host of the first screen
    // changes the platform and passes it on, the panels of the others pass it on too.
    // Settled once the system monitor shows the system as it is now, its reconnection
    // delay over, no source waits to renew a connection and the platform's answers are
    // in. An empty text, or the problem.
    static QString changeSystem(const QList<ScreenFixture*>& screens, const QString& system, unsigned int number,
                                bool connected);
    // Whether a live source waits to try a failed renewal of a connection again.
    static bool renewalsWaiting();
    // Brings back the systems numbered 2 to last that the system monitor holds lost, as
    // a test that stopped half-way leaves them.
    void reconnectLostSystems(unsigned int last);
    // A filter that passes the priorities of numbers (such as ">25"), as the panel's
    // script writes it.
    static QString priorityFilter(const QString& numbers);
    // Applies an embedded priority filter, as the panel's script does; true when the
    // screen took it and replaced its proxy model.
    bool embedPriorityFilter(const QString& numbers);
    // Queries the archive for the alarms of the systems from an hour ago to ten minutes
    // ahead, as the panel's script does, with the warning box switched off; true once the
    // query has finished.
    bool queryLastHour(const QStringList& systems);

    // The events raised since the last call, all or of one name.
    QList<Event> takeEvents(const QString& name = QString());
    // The texts of the widget's log messages of one severity, oldest first; the screen
    // stores the messages from Info up from placement on, and Debug ones once the test
    // sets "userLogSeverity" to Debug.
    QStringList logTexts(MsgLoggerEnums::LogSeverity severity) const;
    // The texts of every Critical message the widget stored since it was placed, oldest
    // first, also those its log buffer has dropped for newer messages since.
    QStringList criticalTexts() const;
    void clearLog();
    // The host's printed lines since the last call.
    QStringList takeLines();

    // The display texts of the top-level rows in the column, sorted; empty without a model.
    QStringList sortedColumnTexts(int column = 0) const;
    // The display texts of the alarm rows (below the groups when the table groups) in the
    // column of that title, sorted; empty without a model.
    QStringList alarmTexts(const QString& columnTitle) const;
    // Writes the colour database file "colors" of the project folder.
    static bool writeColorDatabase(const QByteArray& content);
    // The newest pending alert of the element goes now and both its halves are
    // acknowledged, so that it leaves every screen; false with the reason otherwise.
    static bool closeAlert(const QString& dpe, QString& error);

    // Whether the current row of the test function "argumentChecks" expects its call to
    // be refused: a non-empty text in its column "error". A refused call changes
    // nothing, so such rows may share one screen.
    static bool rowExpectsRefusal();

    // Runs the event loop until the condition holds; false after the time-out, which is
    // long, since a condition that holds ends the wait at once.
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 30000);
    // Runs a step from the event loop on the open menu; a step answers false while the
    // menu open is not the one it works on. Gives up after about thirty seconds, or when
    // the context goes.
    static void whenMenu(QObject* context, std::function<bool(QMenu*)> step, int tries = 3000);

private slots:
    void eventRaised(const QString& name, const QList<QVariant>& values);

private:
    QString m_output;
    QTextStream m_stream;
    EwoLibrary m_library;
    std::unique_ptr<PanelHost> m_host;
    QList<Event> m_events;
    QStringList m_criticals;
};

#endif // SCREENFIXTURE_H
