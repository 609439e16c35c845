/*
 * Turns the event and method declarations of a widget plug-in, written as CTRL text, into Qt
 * types, and lets an event out only when it fits its declaration. signalInterface and
 * methodInterface both hand their list to readDeclaration, which finds an entry by name and maps
 * its type words through ctrlType. signal runs that lookup first, then either emits eventRaised or
 * reports to ErrHdl. Lists are fetched and parsed anew on each lookup, so an override must return
 * them whenever asked.
 */
#include "BaseExternWidget.h"

#include "ErrHdl.h"

#include <QHash>
#include <QRegularExpression>
#include <QWidget>

namespace {
// The Qt type a CTRL type travels as; Invalid for any value. False for a word that
// names no CTRL type.
bool ctrlType(const QString& word, QVariant::Type& type)
{
    // dyn_string needs its own entry: it is found here first, before the general rule for arrays
    // below would make it a List instead of a StringList.
    static const QHash<QString, QVariant::Type> types{
        {QStringLiteral("void"), QVariant::Invalid},     {QStringLiteral("anytype"), QVariant::Invalid},
        {QStringLiteral("mixed"), QVariant::Invalid},    {QStringLiteral("bool"), QVariant::Bool},
        {QStringLiteral("char"), QVariant::Int},         {QStringLiteral("int"), QVariant::Int},
        {QStringLiteral("uint"), QVariant::UInt},        {QStringLiteral("long"), QVariant::LongLong},
        {QStringLiteral("ulong"), QVariant::ULongLong},  {QStringLiteral("float"), QVariant::Double},
        {QStringLiteral("string"), QVariant::String},    {QStringLiteral("langString"), QVariant::String},
        {QStringLiteral("time"), QVariant::DateTime},    {QStringLiteral("mapping"), QVariant::Map},
        {QStringLiteral("blob"), QVariant::ByteArray},   {QStringLiteral("dyn_string"), QVariant::StringList}};
    const auto found = types.constFind(word);
    if (found != types.constEnd()) {
        type = found.value();
        return true;
    }
    // Every other dynamic array of a known item type is a list of values.
    QVariant::Type item = QVariant::Invalid;
    // Cutting the four characters of "dyn_" leaves the item type: "dyn_int" leaves "int", which is
    // known, so the result is List. Nested arrays recurse, so "dyn_dyn_int" is a List too. void is
    // in the table and must be excluded by name.
    if (word.startsWith(QLatin1String("dyn_")) && word != QLatin1String("dyn_void") && ctrlType(word.mid(4), item)) {
        type = QVariant::List;
        return true;
    }
    return false;
}
}

// The parent widget becomes the Qt parent and so deletes this object when it is destroyed itself.
BaseExternWidget::BaseExternWidget(QWidget* parent) : QObject(parent) {}

BaseExternWidget::~BaseExternWidget() = default;

QStringList BaseExternWidget::signalList()
{
    return QStringList();
}

bool BaseExternWidget::signalInterface(const QString& name, QList<QVariant::Type>& arguments) const
{
    // The lists are the plug-in's to give; asking for them changes nothing.
    QVariant::Type result = QVariant::Invalid;
    // The result type is read only because readDeclaration fills one; it is dropped here.
    return readDeclaration(const_cast<BaseExternWidget*>(this)->signalList(), name, result, arguments);
}

QStringList BaseExternWidget::methodList()
{
    return QStringList();
}

bool BaseExternWidget::methodInterface(const QString& name, QVariant::Type& result,
                                       QList<QVariant::Type>& arguments) const
{
    return readDeclaration(const_cast<BaseExternWidget*>(this)->methodList(), name, result, arguments);
}

QVariant BaseExternWidget::invokeMethod(const QString& name, QList<QVariant>&, QString& error)
{
    // The error text is what marks the failure; the invalid QVariant returned with it looks the
    // same as a call without a result.
    error = QStringLiteral("method %1 is not supported by this widget").arg(name);
    return QVariant();
}

bool BaseExternWidget::signal(const QString& name, const QVariant& value)
{
    // The value becomes a list of one, so a value that itself holds a list still counts as a
    // single argument.
    return signal(name, QList<QVariant>{value});
}

bool BaseExternWidget::signal(const QString& name, const QList<QVariant>& values)
{
    QList<QVariant::Type> arguments;
    QString problem;
    // The lookup must come first, because arguments holds the declared types only after it has
    // succeeded.
    if (!signalInterface(name, arguments))
        problem = QStringLiteral("event %1 is not declared by the widget").arg(name);
    else if (arguments.size() != values.size())
        problem = QStringLiteral("event %1: wrong number of values: %2 expected, %3 given")
                      .arg(name)
                      .arg(arguments.size())
                      .arg(values.size());
    if (!problem.isEmpty()) {
        ErrHdl::error(ErrClass(0, CharString(problem.toUtf8().constData())));
        return false;
    }
    emit eventRaised(name, values);
    return true;
}

bool BaseExternWidget::hasNumArgs(const QString& name, const QList<QVariant>& values, int count, QString& error)
{
    // On a match error is left as it was. With count 1 and two values for "open", the text reads
    // "open: wrong number of arguments: 1 expected, 2 given".
    if (values.size() == count)
        return true;
    error = QStringLiteral("%1: wrong number of arguments: %2 expected, %3 given").arg(name).arg(count).arg(values.size());
    return false;
}

bool BaseExternWidget::readDeclaration(const QStringList& declarations, const QString& name, QVariant::Type& result,
                                       QList<QVariant::Type>& arguments)
{
    // [result type] name(argument, ...), each argument [const] type [&]name [= default].
    static const QRegularExpression declaration(QStringLiteral("^\\s*(?:(\\w+)\\s+)?(\\w+)\\s*\\((.*)\\)\\s*$"));
    static const QRegularExpression argument(
        QStringLiteral("^\\s*(?:const\\s+)?(\\w+)\\s*&?\\s*\\w+\\s*(?:=\\s*(?:\"[^\"]*\"|[^,]*))?\\s*$"));
    for (const QString& text : declarations) {
        // "bool connectSystem(string systemName)" gives "bool", "connectSystem" and "string
        // systemName"; "mouseEvent(mapping &mArgs)" leaves the first capture empty.
        const QRegularExpressionMatch match = declaration.match(text);
        // The first well-formed declaration of the name decides: if its types cannot be read, the
        // search ends with false, and a later one of the same name is not tried.
        if (!match.hasMatch() || match.captured(2) != name)
            continue;
        QVariant::Type type = QVariant::Invalid;
        // Without a result word the type stays Invalid, the same as for void.
        if (!match.captured(1).isEmpty() && !ctrlType(match.captured(1), type))
            return false;
        QList<QVariant::Type> types;
        // Splitting an empty text would give one empty part, which is no valid argument; the check
        // for an empty list lets "name()" and "name( )" count as having no arguments.
        const QString list = match.captured(3).trimmed();
        // Defaults are plain words, numbers or texts without commas.
        const QStringList parts = list.isEmpty() ? QStringList() : list.split(QLatin1Char(','));
        for (const QString& part : parts) {
            const QRegularExpressionMatch read = argument.match(part);
            QVariant::Type argumentType = QVariant::Invalid;
            if (!read.hasMatch() || !ctrlType(read.captured(1), argumentType) || read.captured(1) == QLatin1String("void"))
                return false;
            types.append(argumentType);
        }
        // The outputs are written only once the whole declaration has been read, so a false return
        // leaves the caller's variables unchanged.
        result = type;
        arguments = types;
        return true;
    }
    return false;
}
