/*
 * Turns the text of a script into a list of commands and runs none of them. load reads the file
 * and hands its text to parse, which goes through the lines and lets parseLine choose the kind by
 * the first word and read the rest as that kind needs. An error text grows on its way up:
 * parseLine names the problem, parse puts the line number before it and load the file name.
 */
#include "HostScript.h"

#include "HostValues.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace {
const QHash<QString, HostScript::Kind>& kinds()
{
    // The table is built on the first call and shared afterwards. Words are looked up exactly, so
    // "Wait" is not a command.
    static const QHash<QString, HostScript::Kind> table{
        {QStringLiteral("property"), HostScript::Property},     {QStringLiteral("method"), HostScript::Method},
        {QStringLiteral("wait"), HostScript::Wait},             {QStringLiteral("alert"), HostScript::Alert},
        {QStringLiteral("went"), HostScript::Went},             {QStringLiteral("ack"), HostScript::Ack},
        {QStringLiteral("value"), HostScript::Value},           {QStringLiteral("connect"), HostScript::Connect},
        {QStringLiteral("disconnect"), HostScript::Disconnect}, {QStringLiteral("resize"), HostScript::Resize},
        {QStringLiteral("screenshot"), HostScript::Screenshot}, {QStringLiteral("quit"), HostScript::Quit},
        {QStringLiteral("until"), HostScript::Until},           {QStringLiteral("screen"), HostScript::Screen},
        {QStringLiteral("refuse"), HostScript::Refuse}};
    return table;
}

// Splits off the first word of a text.
QString takeWord(QString& text)
{
    static const QRegularExpression space(QStringLiteral("\\s"));
    // The text must not start with a blank, or the word comes out empty. The remainder is trimmed,
    // so it can go straight into the next call.
    const int end = text.indexOf(space);
    const QString word = end < 0 ? text : text.left(end);
    text = end < 0 ? QString() : text.mid(end).trimmed();
    return word;
}

// Reads the argument array and the expected result of until: two JSON values, split
// at the first blank after which both parts are whole values.
bool readArgumentsAndResult(const QString& text, HostScript::Command& command, QString& error)
{
    static const QRegularExpression space(QStringLiteral("\\s"));
    // A blank may also stand inside the array, so each one is tried in turn. For ["a b"] true the
    // first blank leaves ["a, which is no whole value, and the second gives the array and the
    // result true. The parser's errors are dropped because a failed split is expected here.
    for (int blank = text.indexOf(space); blank > 0; blank = text.indexOf(space, blank + 1)) {
        QVariant arguments;
        QString ignored;
        if (!HostValues::parse(text.left(blank), arguments, ignored) || arguments.type() != QVariant::List)
            continue;
        if (!HostValues::parse(text.mid(blank + 1).trimmed(), command.value, ignored))
            continue;
        command.arguments = arguments.toList();
        return true;
    }
    error = QStringLiteral("an argument array and a result expected: %1").arg(text);
    return false;
}

// Reads exactly count whole numbers, none negative.
bool readNumbers(const QString& text, int count, QList<int>& numbers, QString& error)
{
    // Runs of blanks count as one separator, and an empty text gives no words, so a missing number
    // ends in the count error below.
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.size() != count) {
        error = count == 1 ? QStringLiteral("one number expected") : QStringLiteral("%1 numbers expected").arg(count);
        return false;
    }
    for (const QString& word : words) {
        bool ok = false;
        // toInt also fails for "1.5" and for a number too large for an int, so such words are
        // reported rather than cut down.
        const int number = word.toInt(&ok);
        if (!ok || number < 0) {
            error = QStringLiteral("not a whole number of 0 or more: %1").arg(word);
            return false;
        }
        numbers.append(number);
    }
    return true;
}
}

bool HostScript::load(const QString& fileName, QString& error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("cannot read the script %1: %2").arg(fileName, file.errorString());
        return false;
    }
    if (!parse(QString::fromUtf8(file.readAll()), error)) {
        error = QStringLiteral("%1: %2").arg(fileName, error);
        return false;
    }
    return true;
}

bool HostScript::parse(const QString& text, QString& error)
{
    // The commands are gathered in a local list and taken over after the last line, so a script
    // with a bad line leaves the earlier commands in place.
    QList<Command> commands;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        Command command;
        // Blank lines and comment lines are counted too, so the number is the one an editor shows.
        command.line = i + 1;
        QString problem;
        if (!parseLine(line, command, problem)) {
            // The problem is filled in last because it can quote script text: a "%1" inside it is
            // then not taken for a placeholder.
            error = QStringLiteral("line %1: %2").arg(i + 1).arg(problem);
            return false;
        }
        commands.append(command);
    }
    m_commands = commands;
    return true;
}

bool HostScript::parseLine(const QString& line, Command& command, QString& error)
{
    QString rest = line;
    const QString word = takeWord(rest);
    const auto kind = kinds().constFind(word);
    if (kind == kinds().constEnd()) {
        error = QStringLiteral("unknown command \"%1\"").arg(word);
        return false;
    }
    command.kind = kind.value();
    // These kinds take no element, method or system name, so they are finished before the next
    // word is read as a target.
    switch (command.kind) {
    case Wait:
    case Screen:
    case Refuse: return readNumbers(rest, 1, command.numbers, error);
    case Resize: return readNumbers(rest, 2, command.numbers, error);
    // A quit without a code leaves numbers empty, so whoever runs the command must check before
    // reading the first number.
    case Quit: return rest.isEmpty() || readNumbers(rest, 1, command.numbers, error);
    case Screenshot:
        // The whole rest of the line is the file name, which may therefore contain blanks.
        command.target = rest;
        if (rest.isEmpty())
            error = QStringLiteral("the file name is missing");
        return !rest.isEmpty();
    default: break;
    }

    command.target = takeWord(rest);
    if (command.target.isEmpty()) {
        error = QStringLiteral("%1 needs a name").arg(word);
        return false;
    }
    switch (command.kind) {
    case Ack:
    case Connect:
    case Disconnect:
        if (!rest.isEmpty())
            error = QStringLiteral("%1 takes a name only").arg(word);
        return rest.isEmpty();
    case Property:
    case Value: return HostValues::parse(rest, command.value, error);
    case Until: return readArgumentsAndResult(rest, command, error);
    case Method:
    case Alert:
    case Went: {
        // Method arguments are a JSON array, alert attributes a JSON object; both may be left out.
        if (rest.isEmpty())
            return true;
        const bool method = command.kind == Method;
        if (!HostValues::parse(rest, command.value, error))
            return false;
        if (command.value.type() != (method ? QVariant::List : QVariant::Map)) {
            error = method ? QStringLiteral("the arguments are written as a JSON array: %1").arg(rest)
                           : QStringLiteral("the attributes are written as a JSON object: %1").arg(rest);
            return false;
        }
        // The array moves into arguments and value is emptied, so method hands over its arguments
        // in the same field as until. The line method connectSystem ["System2"] ends with the
        // target connectSystem, one argument and an invalid value.
        if (method) {
            command.arguments = command.value.toList();
            command.value = QVariant();
        }
        return true;
    }
    // The kinds in the table are all dealt with in one of the two switches. A kind added to the
    // table alone would end here, accepted with its name while the rest of the line is ignored.
    default: return true;
    }
}
