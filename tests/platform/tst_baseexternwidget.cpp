/*
 * Checks how a widget plug-in's declaration strings govern its calls and events. A test fills the
 * declaration lists of a DeclaringWidget, then asks the base class for the types it reads from
 * them or raises an event and watches eventRaised. Refusals are checked through the errors the
 * simulator has recorded, which init resets before each function and data row. PlainWidget shows
 * what the base class does when nothing is declared.
 */
#include "BaseExternWidget.h"
#include "Sim.h"

#include <QtTest>
#include <QWidget>

namespace {
// A widget plug-in object with fixed declaration lists.
class DeclaringWidget : public BaseExternWidget
{
public:
    // The inner widget is a child of the given parent, not of this object. It therefore outlives a
    // DeclaringWidget on the stack and is deleted together with the parent.
    explicit DeclaringWidget(QWidget* parent) : BaseExternWidget(parent), m_widget(new QWidget(parent)) {}

    QWidget* widget() override { return m_widget; }
    QStringList signalList() override { return m_signals; }
    QStringList methodList() override { return m_methods; }

    QWidget* m_widget;
    // Tests fill these lists after construction, and the base class reads them through the two
    // overrides above.
    QStringList m_signals;
    QStringList m_methods;
};

// A widget plug-in object that keeps the base's operations.
class PlainWidget : public BaseExternWidget
{
public:
    using BaseExternWidget::BaseExternWidget;
    // Only this function is overridden, so the declaration lists and invokeMethod are those of the
    // base class.
    QWidget* widget() override { return nullptr; }
};
}

// The widget plug-in base class: declarations read into types, events raised to the
// host, the argument count check.
class BaseExternWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void isChildOfParent();
    void methodInterface_data();
    void methodInterface();
    void signalInterface();
    void signalReachesHost();
    void undeclaredOrMiscountedSignalIsRefused_data();
    void undeclaredOrMiscountedSignalIsRefused();
    void hasNumArgs_data();
    void hasNumArgs();
    void baseInvokeMethodKnowsNoMethod();

private:
    // Shared by all functions as the parent of their objects. As a QWidget it needs a QApplication
    // to exist first; QTEST_MAIN creates that before the test object.
    QWidget m_parent;
};

void BaseExternWidgetTest::init()
{
    // The tests that expect exactly one recorded error, or none, depend on starting without errors
    // from earlier functions or rows.
    sim::reset();
}

void BaseExternWidgetTest::isChildOfParent()
{
    DeclaringWidget* object = new DeclaringWidget(&m_parent);
    QCOMPARE(object->parent(), &m_parent);
    QCOMPARE(object->widget()->parentWidget(), &m_parent);
    // Deleting the object also takes it out of the parent's child list, so the parent does not
    // delete it a second time.
    delete object;
}

void BaseExternWidgetTest::methodInterface_data()
{
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("arguments");

    QTest::newRow("plain") << "bool connectSystem(string systemName)" << true << int(QVariant::Bool)
                           << QList<int>{QVariant::String};
    QTest::newRow("no arguments") << "dyn_string getConnectedSystems()" << true << int(QVariant::StringList)
                                  << QList<int>();
    // The reference sign is not part of the type: "dyn_string &systemNames" reads as a plain
    // string list.
    QTest::newRow("times and references")
        << "string queryArchived(time startTime, time endTime, dyn_string &systemNames)" << true
        << int(QVariant::String) << QList<int>{QVariant::DateTime, QVariant::DateTime, QVariant::StringList};
    // const, the reference sign and default values are all skipped, so three arguments remain:
    // string, bool and string list.
    QTest::newRow("const references and defaults")
        << "string exportToCsv(const string &fileName = \"\", bool allRows = false, const dyn_string &columns)"
        << true << int(QVariant::String) << QList<int>{QVariant::String, QVariant::Bool, QVariant::StringList};
    // void has no value type and is reported as Invalid. The anytype result in the next row gives
    // the same, so the type alone does not tell the two apart.
    QTest::newRow("void, dyn_anytype") << "void scrollTo(dyn_anytype row)" << true << int(QVariant::Invalid)
                                       << QList<int>{QVariant::List};
    QTest::newRow("anytype result, mapping argument") << "anytype getSpecificOption(mapping options)" << true
                                                       << int(QVariant::Invalid) << QList<int>{QVariant::Map};
    // One unknown argument type makes the whole declaration unreadable. The result and argument
    // columns of the unreadable rows are fillers that are not compared.
    QTest::newRow("unknown type") << "bool connectSystem(widget w)" << false << 0 << QList<int>();
    QTest::newRow("argument without name") << "bool connectSystem(string)" << false << 0 << QList<int>();
    QTest::newRow("no parentheses") << "bool connectSystem" << false << 0 << QList<int>();
}

void BaseExternWidgetTest::methodInterface()
{
    QFETCH(QString, declaration);
    QFETCH(bool, readable);
    QFETCH(int, result);
    QFETCH(QList<int>, arguments);
    DeclaringWidget object(&m_parent);
    // Another method comes first, so the lookup has to go past a declaration that does not match.
    object.m_methods = QStringList{QStringLiteral("int other(int a)"), declaration};
    // Takes the text before the parenthesis and then its last word: "bool connectSystem(string
    // systemName)" gives "bool connectSystem" and then "connectSystem". Without a parenthesis the
    // first step keeps the whole text, so that row still yields a name.
    const QString name = declaration.section(QLatin1Char('('), 0, 0).section(QLatin1Char(' '), -1);

    // Starts with a type that no row expects, so a result that was never written cannot pass, not
    // even where Invalid is expected.
    QVariant::Type resultType = QVariant::UserType;
    QList<QVariant::Type> argumentTypes;
    QCOMPARE(object.methodInterface(name, resultType, argumentTypes), readable);
    if (!readable)
        return;
    QCOMPARE(int(resultType), result);
    // Converted to int because the data column holds the expected types as a list of int.
    QList<int> types;
    for (QVariant::Type type : argumentTypes)
        types << int(type);
    QCOMPARE(types, arguments);
    // Names are compared exactly.
    QVERIFY(!object.methodInterface(name.toUpper(), resultType, argumentTypes));
}

void BaseExternWidgetTest::signalInterface()
{
    DeclaringWidget object(&m_parent);
    object.m_signals = QStringList{QStringLiteral("testFinished_compareActiveAlarms(string request, bool result)"),
                                   QStringLiteral("mouseEvent(mapping &mArgs)")};
    QList<QVariant::Type> types;
    QVERIFY(object.signalInterface(QStringLiteral("mouseEvent"), types));
    QCOMPARE(types, QList<QVariant::Type>{QVariant::Map});
    // The same list is passed again while it still holds the Map from the first call. Expecting
    // exactly String and Bool shows that the call replaces the content instead of appending to it.
    QVERIFY(object.signalInterface(QStringLiteral("testFinished_compareActiveAlarms"), types));
    QCOMPARE(types, (QList<QVariant::Type>{QVariant::String, QVariant::Bool}));
    QVERIFY(!object.signalInterface(QStringLiteral("rowCountsChanged"), types));

    // A plug-in without declarations has neither events nor methods.
    PlainWidget plain(&m_parent);
    QVariant::Type result = QVariant::Invalid;
    // Both lists come from the base class here, and the lookups below must fail cleanly on them.
    QVERIFY(plain.signalList().isEmpty() && plain.methodList().isEmpty());
    QVERIFY(!plain.signalInterface(QStringLiteral("mouseEvent"), types));
    QVERIFY(!plain.methodInterface(QStringLiteral("echo"), result, types));
}

void BaseExternWidgetTest::signalReachesHost()
{
    DeclaringWidget object(&m_parent);
    object.m_signals = QStringList{QStringLiteral("testFinished_compareActiveAlarms(string request, bool result)"),
                                   QStringLiteral("mouseEvent(mapping &mArgs)")};
    // Each entry of the spy is one emission; within it, index 0 is the event name and index 1 the
    // list of values.
    QSignalSpy raised(&object, &BaseExternWidget::eventRaised);

    // One value, a mapping among them, stays one value; a list gives its values.
    const QVariantMap mapping{{QStringLiteral("mSource"), 1}};
    // The explicit QVariant selects the call for a single value. The host must still receive a
    // list, here with the mapping as its one element.
    QVERIFY(object.signal(QStringLiteral("mouseEvent"), QVariant(mapping)));
    QVERIFY(object.signal(QStringLiteral("testFinished_compareActiveAlarms"),
                          QList<QVariant>{QStringLiteral("run 1"), true}));
    QCOMPARE(raised.size(), 2);
    QCOMPARE(raised.at(0).at(0).toString(), QStringLiteral("mouseEvent"));
    QCOMPARE(raised.at(0).at(1).value<QList<QVariant>>(), QList<QVariant>{mapping});
    QCOMPARE(raised.at(1).at(1).value<QList<QVariant>>(), (QList<QVariant>{QStringLiteral("run 1"), true}));
    QVERIFY(sim::recordedErrors().isEmpty());
}

void BaseExternWidgetTest::undeclaredOrMiscountedSignalIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<QVariant>>("values");
    QTest::addColumn<QString>("error");
    // The value count would fit mouseEvent, so only the name can be the reason for the refusal.
    QTest::newRow("undeclared") << "rowCountsChanged" << QList<QVariant>{QVariantMap()}
                                << "event rowCountsChanged is not declared by the widget";
    QTest::newRow("case differs") << "MouseEvent" << QList<QVariant>{QVariantMap()}
                                  << "event MouseEvent is not declared by the widget";
    // The expected count comes from the declaration: mouseEvent declares one argument, so a
    // mapping and a number make two given.
    QTest::newRow("too many values") << "mouseEvent" << QList<QVariant>{QVariantMap(), 1}
                                     << "event mouseEvent: wrong number of values: 1 expected, 2 given";
    QTest::newRow("too few values") << "testFinished_compareActiveAlarms" << QList<QVariant>{QStringLiteral("r")}
                                    << "event testFinished_compareActiveAlarms: wrong number of values: 2 expected, 1 given";
}

void BaseExternWidgetTest::undeclaredOrMiscountedSignalIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QList<QVariant>, values);
    QFETCH(QString, error);
    DeclaringWidget object(&m_parent);
    object.m_signals = QStringList{QStringLiteral("testFinished_compareActiveAlarms(string request, bool result)"),
                                   QStringLiteral("mouseEvent(mapping &mArgs)")};
    QSignalSpy raised(&object, &BaseExternWidget::eventRaised);
    QVERIFY(!object.signal(name, values));
    // A refused event must not reach the host at all; it leaves one recorded error instead.
    QVERIFY(raised.isEmpty());
    QCOMPARE(sim::recordedErrors().size(), 1);
    QCOMPARE(sim::recordedErrors().at(0).getErrorText().toQString(), error);
}

void BaseExternWidgetTest::hasNumArgs_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("error");
    QTest::newRow("match") << 2 << 2 << "untouched";
    QTest::newRow("none expected") << 0 << 0 << "untouched";
    QTest::newRow("missing") << 0 << 1 << "connectSystem: wrong number of arguments: 1 expected, 0 given";
    QTest::newRow("too many") << 3 << 2 << "connectSystem: wrong number of arguments: 2 expected, 3 given";
}

void BaseExternWidgetTest::hasNumArgs()
{
    QFETCH(int, given);
    QFETCH(int, expected);
    QFETCH(QString, error);
    // Only the number of values matters, so they are simply 0, 1 and so on.
    QList<QVariant> values;
    for (int i = 0; i < given; ++i)
        values << i;
    // A preset text shows that a matching count leaves the caller's error text alone; on a
    // mismatch it is replaced by the message.
    QString text = QStringLiteral("untouched");
    QCOMPARE(BaseExternWidget::hasNumArgs(QStringLiteral("connectSystem"), values, expected, text), given == expected);
    QCOMPARE(text, error);
}

void BaseExternWidgetTest::baseInvokeMethodKnowsNoMethod()
{
    PlainWidget object(&m_parent);
    QList<QVariant> values{1};
    QString error;
    // The invalid return value alone would not say why the call failed; the error text names the
    // method.
    QVERIFY(!object.invokeMethod(QStringLiteral("echo"), values, error).isValid());
    QCOMPARE(error, QStringLiteral("method echo is not supported by this widget"));
}

QTEST_MAIN(BaseExternWidgetTest)
#include "tst_baseexternwidget.moc"
