/*
 * Feeds MenuDescription with answers such as a CTRL mouse function could return and checks whether
 * the menu is valid, which Critical messages are logged and which tree results. answer() builds
 * the returned mapping from a JSON menu text and two positions. items() varies the JSON with good
 * positions, while answers() varies the mapping around a good menu or replaces it. The last two
 * tests look at a parse failure and at the fields of a complete tree. All of them share one
 * LogCapture, which init() empties before each run so that message lists can be compared whole.
 */
#include "MenuDescription.h"

#include "../core/LogCapture.h"

#include <FloatVar.h>
#include <IntegerVar.h>
#include <MappingVar.h>
#include <MixedVar.h>
#include <TextVar.h>

#include <QJsonDocument>
#include <QtTest>

namespace
{
// The expected messages below spell this name out, so a change here must be made in them as well.
const QString Func = QStringLiteral("lib.onMouse");

// The answer of a CTRL mouse-event function: a mapping with "menu", "menuX" and
// "menuY"; a null value leaves its key out.
MappingVar* answer(const QByteArray& menu, Variable* x = new IntegerVar(12), Variable* y = new IntegerVar(34))
{
    // The caller owns the mapping: the tests keep it in a QScopedPointer, the data rows in a
    // QSharedPointer.
    auto* mapping = new MappingVar();
    // Null and empty differ here: QByteArray() leaves the key out, while QByteArray("") adds an
    // empty text. The rows "menu missing" and "empty menu text" depend on it.
    if (!menu.isNull())
        mapping->setAt(new TextVar("menu"), new TextVar(CharString(menu.constData(), size_t(menu.size()))));
    // Present in each mapping built here, so the valid cases also show that an unknown key does no
    // harm.
    mapping->setAt(new TextVar("unrelated"), new IntegerVar(1));
    if (x)
        mapping->setAt(new TextVar("menuX"), x);
    if (y)
        mapping->setAt(new TextVar("menuY"), y);
    return mapping;
}
} // namespace

// Needed to put the pointer into a QTest data column, which stores its values as QVariant. The
// copies share one Variable, which is deleted with the last of them.
Q_DECLARE_METATYPE(QSharedPointer<Variable>)

// Popup menus described by the answers of CTRL functions.
class tst_MenuDescription : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void items_data();
    void items();
    void answers_data();
    void answers();
    void parseFailureNamesQtError();
    void treeContent();

private:
    // Shared by all tests of the class and passed to each MenuDescription by address.
    LogCapture m_log;
};

void tst_MenuDescription::init()
{
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    // init() runs before each data row too. Without the clearing, messages of an earlier row would
    // turn up in the next comparison.
    m_log.clear();
}

void tst_MenuDescription::items_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");
    // The complete list of Critical messages in the order they are logged; an empty list means
    // that none may appear.
    QTest::addColumn<QStringList>("messages");

    // A separator may carry a label or "enabled" of the wrong type, as neither is looked at. A
    // cascade may have no "items" or an empty array, although an empty array at the root is an
    // error.
    QTest::newRow("every type") << QByteArray(R"([{"type":"label","label":"Title","enabled":false},
        {"type":"separator","label":5,"enabled":"no"},{"type":"push","label":"Copy","value":3},
        {"type":"check","label":"Mute","value":1,"checked":true},
        {"type":"cascade","label":"Tools","items":[{"type":"push","label":"Sub","value":7}]},
        {"type":"cascade","label":"None"},{"type":"cascade","label":"Empty","items":[]}])")
                                << true << QStringList();
    QTest::newRow("not an array") << QByteArray(R"({"type":"push"})") << false
                                  << QStringList{"the root of menu description, returned by lib.onMouse, is not array"};
    QTest::newRow("empty array") << QByteArray("[]") << false << QStringList{"Empty menu returned by lib.onMouse"};
    // The second item lacks its value. The third has an unknown type, but no message about it is
    // expected, since the root stops at the second.
    QTest::newRow("top level stops at the first defect")
        << QByteArray(R"([{"type":"label","label":"a"},{"type":"push","label":"Copy"},{"type":"bad"}])") << false
        << QStringList{"missing 'value' for push(Copy) at root - "};
    // Inside a cascade the check goes on after a defect: items one, two and four each give a
    // message, and the sound label between them gives none.
    QTest::newRow("cascade reports every defect")
        << QByteArray(R"([{"type":"cascade","label":"Tools","items":[{"type":"push","label":"x","value":"3"},5,
            {"type":"label","label":"ok"},{"type":"label"}]}])")
        << false
        << QStringList{"the value of 'value' (3) is not number for push(x) at root - cascade(Tools) - ",
                       "The item is not oject for root - cascade(Tools) - ",
                       "JSON object does not contain 'label' for root - cascade(Tools) - "};
    // The path in a message lists the parents from the root down, each followed by " - ", so that
    // the faulty item can be found in a nested menu.
    QTest::newRow("nested cascades") << QByteArray(R"([{"type":"cascade","label":"A","items":[
            {"type":"cascade","label":"B","items":[{"type":"check","label":"p"}]}]}])")
                                     << false
                                     << QStringList{"missing 'value' for check(p) at root - cascade(A) - cascade(B) - "};
    QTest::newRow("type is case-sensitive") << QByteArray(R"([{"type":"Push","label":"a","value":1}])") << false
                                            << QStringList{"Unexpected value 'Push' of 'type' for root - "};
    // Defects in type, label, "enabled" or "checked" are reported with the path of the parent
    // alone. Defects in "value" or "items" name the item as well, as in "push(Copy) at root - ".
    QTest::newRow("type missing") << QByteArray(R"([{"label":"a"}])") << false
                                  << QStringList{"JSON object does not contain 'type' for root - "};
    QTest::newRow("type not a string") << QByteArray(R"([{"type":3}])") << false
                                       << QStringList{"The value of 'type' is not string for root - "};
    QTest::newRow("item not an object") << QByteArray(R"(["push"])") << false
                                        << QStringList{"The item is not oject for root - "};
    QTest::newRow("label missing") << QByteArray(R"([{"type":"label"}])") << false
                                   << QStringList{"JSON object does not contain 'label' for root - "};
    QTest::newRow("label not a string") << QByteArray(R"([{"type":"push","label":1,"value":1}])") << false
                                        << QStringList{"The value of 'label' is not string for root - "};
    QTest::newRow("enabled not bool") << QByteArray(R"([{"type":"label","label":"a","enabled":1}])") << false
                                      << QStringList{"value of 'enabled' is not bool for root - "};
    QTest::newRow("checked not bool") << QByteArray(R"([{"type":"check","label":"c","checked":"yes","value":1}])")
                                      << false << QStringList{"value of 'checked' is not bool for root - "};
    // A string of the wrong type is shown in the message, as the (3) above, but a bool leaves the
    // parentheses empty.
    QTest::newRow("value a bool") << QByteArray(R"([{"type":"push","label":"Copy","value":true}])") << false
                                  << QStringList{"the value of 'value' () is not number for push(Copy) at root - "};
    // A missing "items" is accepted in "every type"; one that is present but no array is an error.
    QTest::newRow("items not an array") << QByteArray(R"([{"type":"cascade","label":"T","items":{}}])") << false
                                        << QStringList{"the value of 'items' is not array for cascade(T) at root - "};
    // The fraction does not count against the range: cut toward zero, the values are 2147483647
    // and -2147483648, which still fit an int.
    QTest::newRow("value at the int limits")
        << QByteArray(R"([{"type":"push","label":"a","value":2147483647.9},
            {"type":"push","label":"b","value":-2147483648.9}])")
        << true << QStringList();
    // One more than the largest int, so the smallest whole number that must be refused.
    QTest::newRow("value above int") << QByteArray(R"([{"type":"push","label":"Big","value":2147483648}])") << false
                                     << QStringList{"the value of 'value' (2147483648) is out of 32-bit integer range "
                                                    "for push(Big) at root - "};
    // The message writes the number out in full digits, not in the exponent form of the JSON.
    QTest::newRow("value below int") << QByteArray(R"([{"type":"check","label":"Low","value":-3e9}])") << false
                                     << QStringList{"the value of 'value' (-3000000000) is out of 32-bit integer range "
                                                    "for check(Low) at root - "};
}

void tst_MenuDescription::items()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);
    QFETCH(QStringList, messages);

    // The default positions 12 and 34 are valid, so the menu text alone decides the result.
    // Declared before root, the mapping is also destroyed after it.
    QScopedPointer<MappingVar> mapping(answer(json));
    MenuDescription root(&m_log, Func, mapping.data());
    QCOMPARE(root.isValid(), valid);
    // Only Critical messages are compared, because the menu text itself is logged at Debug.
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), messages);
}

void tst_MenuDescription::answers_data()
{
    QTest::addColumn<QSharedPointer<Variable> >("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("messages");

    // A valid menu, so that the rows using it can fail only because of menuX or menuY.
    const QByteArray menu(R"([{"type":"push","label":"Copy","value":1}])");
    using Ptr = QSharedPointer<Variable>;

    // The null shared pointer reaches MenuDescription as a null Variable pointer, which must give
    // a message and not a crash.
    QTest::newRow("nothing returned") << Ptr() << false << QStringList{"No return value from CTRL function lib.onMouse"};
    QTest::newRow("an integer") << Ptr(new IntegerVar(3)) << false
                                << QStringList{"The value returned by CTRL function lib.onMouse is INTEGER_VAR, "
                                               "expected type is MAPPING_VAR"};
    // menuX is a float and would be an error too, but the missing menu ends the check first, so a
    // single message is expected.
    QTest::newRow("menu missing, position not looked at")
        << Ptr(answer(QByteArray(), new FloatVar(1.5))) << false
        << QStringList{"mapping returned by lib.onMouse doesn't contain key 'menu'"};
    // Built by hand because answer() can store the menu only as a text.
    QTest::newRow("menu not a text") << Ptr([] {
        auto* mapping = new MappingVar();
        mapping->setAt(new TextVar("menu"), new IntegerVar(1));
        return mapping;
    }()) << false << QStringList{"value for 'menu' key in mapping returned by lib.onMouse has a type INTEGER_VAR, "
                                 "expected TEXT_VAR"};
    // The menu is invalid, yet no Critical message is logged, unlike for a missing key or a text
    // that does not parse.
    QTest::newRow("empty menu text fails silently") << Ptr(answer(QByteArray(""))) << false << QStringList();
    QTest::newRow("menuX a float") << Ptr(answer(menu, new FloatVar(1.5))) << false
                                   << QStringList{"value for 'menuX' key in mapping returned by lib.onMouse has a type "
                                                  "FLOAT_VAR, expected INTEGER_VAR"};
    QTest::newRow("menuY missing") << Ptr(answer(menu, new IntegerVar(1), nullptr)) << false
                                   << QStringList{"mapping returned by lib.onMouse doesn't contain key 'menuY'"};
    // Both positions are unwrapped before their type is checked, so an integer inside a MixedVar
    // is as good as a plain one.
    QTest::newRow("mixed values count as what they wrap")
        << Ptr(answer(menu, new MixedVar(new IntegerVar(5)), new MixedVar(new IntegerVar(6)))) << true
        << QStringList();
    // The message names the type of the wrapped value, TEXT_VAR, not that of the wrapper.
    QTest::newRow("mixed value of the wrong type")
        << Ptr(answer(menu, new IntegerVar(5), new MixedVar(new TextVar("6")))) << false
        << QStringList{"value for 'menuY' key in mapping returned by lib.onMouse has a type TEXT_VAR, "
                       "expected INTEGER_VAR"};
    // With nothing inside to unwrap, the type reported is NOTYPE_VAR. menuY keeps its valid
    // default of 34.
    QTest::newRow("empty mixed value") << Ptr(answer(menu, new MixedVar())) << false
                                       << QStringList{"value for 'menuX' key in mapping returned by lib.onMouse has "
                                                      "a type NOTYPE_VAR, expected INTEGER_VAR"};
}

void tst_MenuDescription::answers()
{
    QFETCH(QSharedPointer<Variable>, value);
    QFETCH(bool, valid);
    QFETCH(QStringList, messages);

    // MenuDescription gets the raw pointer; the fetched shared pointer keeps the Variable alive
    // until root is gone.
    MenuDescription root(&m_log, Func, value.data());
    QCOMPARE(root.isValid(), valid);
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), messages);
}

void tst_MenuDescription::parseFailureNamesQtError()
{
    // The closing bracket of the array is missing, so the text cannot be parsed.
    const QByteArray text(R"([{"type":"label","label":"a"})");
    QJsonParseError error;
    // Qt's parser is asked for the error first, so the expected message takes over its wording
    // instead of fixing a text that may differ between Qt versions.
    QJsonDocument::fromJson(text, &error);
    QVERIFY(error.error != QJsonParseError::NoError);

    QScopedPointer<MappingVar> mapping(answer(text));
    MenuDescription root(&m_log, Func, mapping.data());
    QVERIFY(!root.isValid());
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), QStringList{"Failed to parse menu description returned by lib.onMouse: " + error.errorString()});
    // The menu text is echoed at Debug before it is parsed.
    QCOMPARE(m_log.messages().first(), "0|" + QString::fromUtf8(text));
}

void tst_MenuDescription::treeContent()
{
    QScopedPointer<MappingVar> mapping(answer(R"([{"type":"label","label":"Title","enabled":false},
        {"type":"separator","label":"ignored"},{"type":"push","label":"Copy","value":3.9},
        {"type":"check","label":"Mute","value":-3.9,"checked":true},
        {"type":"cascade","label":"Tools","items":[{"type":"push","label":"Sub","value":7}]}])",
                                              new IntegerVar(-5), new MixedVar(new IntegerVar(40))));
    MenuDescription root(&m_log, Func, mapping.data());
    QVERIFY(root.isValid());
    // A negative position is accepted, and the one wrapped in a MixedVar arrives as its plain
    // number.
    QCOMPARE(root.m_menuX, -5);
    QCOMPARE(root.m_menuY, 40);
    QCOMPARE(root.toString(), QStringLiteral("root"));
    // The root has no parents, so its path is empty; its own name appears in the paths of its
    // children.
    QCOMPARE(root.parentHierarchy(), QString());
    QCOMPARE(root.m_items.size(), 5);

    // The references point into the tree that root holds, so they are valid only as long as root
    // is.
    const MenuDescription& label = *root.m_items.at(0);
    QCOMPARE(label.toString(), QStringLiteral("label(Title)"));
    QVERIFY(!label.m_enabled);
    const MenuDescription& separator = *root.m_items.at(1);
    QCOMPARE(separator.toString(), QStringLiteral("separator"));
    // The separator's label "ignored" is dropped instead of stored.
    QCOMPARE(separator.m_label, QString());
    const MenuDescription& push = *root.m_items.at(2);
    QCOMPARE(push.m_type, 3);
    // The fraction is cut off: 3.9 becomes 3, where rounding would give 4.
    QCOMPARE(push.m_value, 3);
    // The item has neither key, so these are the defaults: enabled, but not checked.
    QVERIFY(push.m_enabled);
    QVERIFY(!push.m_checked);
    const MenuDescription& check = *root.m_items.at(3);
    QCOMPARE(check.toString(), QStringLiteral("check(Mute)"));
    // Cut toward zero: -3.9 becomes -3, where rounding down would give -4.
    QCOMPARE(check.m_value, -3);
    QVERIFY(check.m_checked);
    const MenuDescription& cascade = *root.m_items.at(4);
    QCOMPARE(cascade.toString(), QStringLiteral("cascade(Tools)"));
    QCOMPARE(cascade.m_items.size(), 1);
    QCOMPARE(cascade.m_items.at(0)->toString(), QStringLiteral("push(Sub)"));
    QCOMPARE(cascade.m_items.at(0)->m_value, 7);
    // The path ends with the parent and its separator; the item's own name is not part of it.
    QCOMPARE(cascade.m_items.at(0)->parentHierarchy(), QStringLiteral("root - cascade(Tools) - "));
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), QStringList());
}

QTEST_MAIN(tst_MenuDescription)
#include "tst_menudescription.moc"
