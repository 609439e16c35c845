/*
 * Implements a plug-in whose methods are called by name and whose events are raised through
 * signal, so that tests can see both directions of the traffic. A host first compares
 * getVersionString with its own interface version and then calls createExternWidget for an object
 * and its button. invokeMethod checks the name and the argument count before it runs a branch, and
 * the branches that keep an argument expose it through read-only properties. Build macros change
 * the version or leave the factory out, which yields the plug-ins a host must refuse.
 */
#include "TestEwo.h"

#include "TestEwoWidget.h"

#include <QHash>

// The button is a child of the given parent and not of this object, so the parent may delete it
// first; m_widget is a QPointer and becomes null in that case.
TestEwo::TestEwo(QWidget* parent) : BaseExternWidget(parent), m_widget(new TestEwoWidget(parent))
{
    connect(m_widget, &QPushButton::clicked, this,
            [this] { requestAction({{QStringLiteral("sAction"), QStringLiteral("ackAll")}}); });
}

QWidget* TestEwo::widget()
{
    return m_widget;
}

QStringList TestEwo::signalList()
{
    return {QStringLiteral("ctrlActionRequested(mapping &mArgs)"), QStringLiteral("valueChanged(int value, string text)")};
}

QStringList TestEwo::methodList()
{
    return {QStringLiteral("string echo(string text)"), QStringLiteral("int add(int a, int b)"),
            QStringLiteral("void requestAction(string action)"), QStringLiteral("void requestPassword(string encoded)"),
            QStringLiteral("void raiseValue(int value, string text)"), QStringLiteral("bool raiseUndeclared()"),
            QStringLiteral("dyn_mapping getForAcknowledgementAll()"),
            QStringLiteral("dyn_mapping getForAcknowledgementSelected()"),
            QStringLiteral("dyn_mapping getForAcknowledgementAllGone()"),
            QStringLiteral("void setOracleRdbPass(const string &pass)"),
            QStringLiteral("void sysConnectDist(mapping callbackArg)")};
}

QVariant TestEwo::invokeMethod(const QString& name, QList<QVariant>& values, QString& error)
{
    // The argument count of each callable method. It has to agree with methodList, and a name
    // absent from it is refused before a branch is reached.
    static const QHash<QString, int> counts{
        {QStringLiteral("echo"), 1},          {QStringLiteral("add"), 2},
        {QStringLiteral("requestAction"), 1}, {QStringLiteral("requestPassword"), 1},
        {QStringLiteral("raiseValue"), 2},    {QStringLiteral("raiseUndeclared"), 0},
        {QStringLiteral("getForAcknowledgementAll"), 0}, {QStringLiteral("getForAcknowledgementSelected"), 0},
        {QStringLiteral("getForAcknowledgementAllGone"), 0}, {QStringLiteral("setOracleRdbPass"), 1},
        {QStringLiteral("sysConnectDist"), 1}};
    const auto count = counts.constFind(name);
    if (count == counts.constEnd()) {
        error = QStringLiteral("Unknown method %1 for this EWO").arg(name);
        return false;
    }
    // From here on values holds exactly the count in the table, so the branches index it without
    // checking its size.
    if (!hasNumArgs(name, values, count.value(), error))
        return QVariant();
    if (name == QLatin1String("echo"))
        return values.at(0).toString();
    if (name == QLatin1String("add")) {
        bool first = false;
        bool second = false;
        // Both conversions run before either flag is tested. For "x" and 3 the first flag is
        // false, so the sum 0 + 3 is dropped and the error is set.
        const int sum = values.at(0).toInt(&first) + values.at(1).toInt(&second);
        if (!first || !second) {
            error = QStringLiteral("add: the arguments are not numbers");
            return QStringLiteral("Invalid argument");
        }
        return sum;
    }
    if (name == QLatin1String("requestAction")) {
        requestAction({{QStringLiteral("sAction"), values.at(0).toString()}});
        return QVariant();
    }
    if (name == QLatin1String("requestPassword")) {
        requestAction({{QStringLiteral("sAction"), QStringLiteral("oraclePassRequest")},
                       {QStringLiteral("sPassEncoded"), values.at(0).toString()}});
        return QVariant();
    }
    if (name == QLatin1String("raiseValue")) {
        signal(QStringLiteral("valueChanged"), QList<QVariant>{values.at(0).toInt(), values.at(1).toString()});
        return QVariant();
    }
    if (name == QLatin1String("raiseUndeclared"))
        return signal(QStringLiteral("notDeclared"), QVariant(1));
    // The table has let only three names with this prefix through, so one branch serves them all
    // and the noted name tells which was called.
    if (name.startsWith(QLatin1String("getForAcknowledgement"))) {
        m_lastAckRequest = name;
        return m_ackRows;
    }
    if (name == QLatin1String("setOracleRdbPass")) {
        m_lastPass = values.at(0).toString();
        return QVariant();
    }
    // Only sysConnectDist is left at this point. A method added to the table without its own
    // branch would end up here and be treated as that one.
    if (values.at(0).type() != QVariant::Map) {
        error = QStringLiteral("sysConnectDist: the argument is not mapping");
        return QVariant();
    }
    m_lastSysConnect = values.at(0).toMap();
    return QVariant();
}

void TestEwo::requestAction(const QVariantMap& arguments)
{
    signal(QStringLiteral("ctrlActionRequested"), QVariant(arguments));
}

#ifndef TEST_EWO_VERSION
// A build may define another version, as for the plug-in file that reports "3" in the loading
// tests.
#define TEST_EWO_VERSION "4"
#endif

// C linkage keeps the symbol name unmangled, so that a loader can look it up by its plain name.
extern "C" Q_DECL_EXPORT const char* getVersionString()
{
    return TEST_EWO_VERSION;
}

#ifndef TEST_EWO_NO_FACTORY
extern "C" Q_DECL_EXPORT BaseExternWidget* createExternWidget(QWidget* parent)
{
    return new TestEwo(parent);
}
#endif
