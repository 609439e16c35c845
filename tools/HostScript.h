#ifndef HOSTSCRIPT_H
#define HOSTSCRIPT_H

#include <QList>
#include <QString>
#include <QVariant>

// A command script of the host: one command per line; blank lines and lines that
// start with # are skipped. Values are JSON (HostValues).
//
//   property <name> <value>          sets a property of the widget (or of its host object)
//   method <name> [<argument array>] calls a method: method connectSystem ["System2"]
//   wait <milliseconds>              lets the panel run that long
//   until <method> <arguments> <result>
//                                    lets the panel run until the method, called with the
//                                    argument array, gives the result (at most a minute)
//   alert <element> [<attributes>]   an alert of the element comes now
//   went <element> [<attributes>]    the newest alert of the element that has not gone goes now
//   ack <element>                    acknowledges the newest alert of the element that waits for it
//   value <element> <value>          sets an element's value
//   connect <system>                 the system comes back, and the panel hears of it
//   disconnect <system>              the system's connection breaks, and the panel hears of it
//   refuse <count>                   the platform refuses the next count live alert query
//                                    connections (0: none from now on)
//   resize <width> <height>          resizes the panel
//   screenshot <file>                writes a PNG picture of the panel
//   screen <number>                  the screen the next commands address (from 1)
//   quit [<exit code>]               ends the host
class HostScript
{
public:
    enum Kind
    {
        Property,
        Method,
        Wait,
        Alert,
        Went,
        Ack,
        Value,
        Connect,
        Disconnect,
        Resize,
        Screenshot,
        Quit,
        Until,
        Screen,
        Refuse
    };

    struct Command
    {
        Kind kind = Quit;
        // The line of the script, from 1.
        int line = 0;
        // The property, method, element, system or file the command names.
        QString target;
        // The value of property and value, the attributes of alert and went, the result
        // that until waits for.
        QVariant value;
        // The arguments of method and until.
        QList<QVariant> arguments;
        // The time of wait, width and height of resize, the exit code of quit, the
        // number of screen, the count of refuse.
        QList<int> numbers;
    };

    // Reads a script; false with "line <n>: <problem>" for the first bad line.
    bool parse(const QString& text, QString& error);
    bool load(const QString& fileName, QString& error);

    const QList<Command>& commands() const { return m_commands; }

private:
    static bool parseLine(const QString& line, Command& command, QString& error);

    QList<Command> m_commands;
};

#endif // HOSTSCRIPT_H
