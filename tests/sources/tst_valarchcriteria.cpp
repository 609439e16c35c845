/*
 * Tests how alarm value filters become conditions of a value-archive query. The data tables give a
 * filter as JSON together with the expected answer, condition text and log messages; the test
 * bodies parse that JSON, build a root criteria object and pass the filter to the first element of
 * a translator chain, whose criteria text is then compared. Two small subclasses help: one opens
 * the protected state of the criteria data, the other plays an extension plug-in in the chain. The
 * tests share one log capture, so its content must be cleared before a step whose messages are
 * compared.
 */
#include "QueryTestSupport.h"

#include "AlarmSourceConfiguration.h"
#include "FilterRuleContainer.h"
#include "FilterRuleSet.h"
#include "QueryBuilderValarch.h"
#include "ValarchCriteriaBuilder.h"
#include "ValarchValueFilter.h"
#include "ValueFilterFixed.h"
#include "ValueFilterFixedMulti.h"
#include "ValueFilterStringPattern.h"

#include <QtTest>

using namespace QueryTestSupport;

namespace
{
// Criteria data with its protected parts open to the test.
class OpenCriteria : public ValarchCriteriaData
{
public:
    using ValarchCriteriaData::ValarchCriteriaData;
    using ValarchCriteriaData::borrowResultFrom;
    using ValarchCriteriaData::findFilterField;
    // These two return references, so a test can fill the part lists directly and needs no filter
    // translation to get criteria text.
    QStringList& positive() { return m_positiveParts; }
    QStringList& negative() { return m_negativeParts; }
    const AlarmSourceConfiguration* configuration() const { return m_configuration; }
    const QueryCriteriaData* parent() const { return m_parent; }
    const QMap<QString, QString>& fields() const { return m_filterFields; }
};

// A translator as an extension plug-in writes one: it knows the properties
// "Plug" (a condition, answered with the configured result) and "Later" (no
// condition, filtered once the extended properties are there), the field of
// "PlugField", and the filter kind "textRules" on "Plug".
class PluginTranslator : public ValarchValueFilter
{
public:
    PluginTranslator(const ValarchCriteriaData* parent, ConversionResult answer)
        : ValarchValueFilter(parent)
        , m_answer(answer)
    {
    }

    using ValarchValueFilter::processValueFilter;
    // This override would hide the base class overload that takes a chain; the using declaration
    // above keeps that one callable on a PluginTranslator, which chainWalk() depends on.
    ConversionResult processValueFilter(const QSharedPointer<ValueFilter>& filter, bool positive,
                                        QStringList& warnings) override
    {
        Q_UNUSED(positive)
        ++m_asked;
        // Answered before anything is written, so this property leaves neither a condition nor a
        // warning behind.
        if (filter->getValueId() == QLatin1String("Later"))
            return DelayedPostFilter;
        // NotHandled passes the filter on to the next element of the chain. This also holds for
        // "PlugField": the plug-in supplies only its field name and leaves the filter itself to
        // others.
        if (filter->getValueId() != QLatin1String("Plug"))
            return NotHandled;
        // Warning and condition are written whatever m_answer says, so a changed answer alters
        // only the return value.
        warnings << QStringLiteral("plug-in warning");
        // The filter's kind goes into the text, so a test can tell which filter arrived: "numbers"
        // gives "(plug numbers)" and "textRules" gives "(plug textRules)".
        m_positiveParts << QStringLiteral("(plug %1)").arg(filter->getJsonTypeName());
        return m_answer;
    }

    // Supplies one extra field name and leaves other properties to the base class, so the usual
    // fields can still be found through this element.
    const QString addNewFilterField(const QString& propertyId) override
    {
        if (propertyId == QLatin1String("PlugField"))
            return QStringLiteral("PLUGFIELD");
        return ValarchValueFilter::addNewFilterField(propertyId);
    }

    // Public and not const, because chainWalk() changes the answer between two filters on the same
    // object.
    ConversionResult m_answer;
    int m_asked = 0;
};

// Wraps filter JSON into a rule set with a single including rule. The text is inserted as it is,
// so two objects separated by a comma become two filters of that rule, which
// fixedMultiMemberWithoutFilter() uses.
QString filterSet(const QString& filterJson)
{
    return QStringLiteral(R"([{"include": true, "filters": [%1]}])").arg(filterJson);
}
}

// The query criteria base, the value-archive criteria data and the translation
// of value filters into value-archive query conditions.
class ValarchCriteriaTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    // Qt Test finds the tests by their private slots. A slot ending in _data fills the table for
    // the slot of the same name, which then runs once per row.
    void combinedCriteria_data();
    void combinedCriteria();
    void borrowing();
    void childrenShareConfiguration();

    void filterFields_data();
    void filterFields();
    void missingFieldIsNotCached();

    void translation_data();
    void translation();
    void fixedMultiMemberWithoutFilter();
    void fixedMultiEmptyAlternative();

    void chainWalk();
    void chainOffersOtherKindsAndFields();
    void emptyChainAndPluginAnswers();

private:
    // Collects the property descriptors a root criteria object is given. A property must be
    // available in the value-archive mode and also have an alert attribute; one that lacks either
    // is left out, and a filter field cannot be derived from its descriptor.
    QList<AlarmProp> valarchProps() const
    {
        QList<AlarmProp> props;
        for (const AlarmProp& prop : AlarmProp::getAll()) {
            if (prop.isAvailableForMode(Constants::ArchiveValarch) && !prop.m_alertAttribute.isEmpty())
                props << prop;
        }
        return props;
    }
    // Returns the first filter parsed from the JSON, or a null pointer if there is none, so a
    // caller should check the result before using it. Parsing writes to the shared log, which
    // matters to tests that compare messages afterwards.
    QSharedPointer<ValueFilter> oneFilter(const QString& filterJson, bool matchCase = true)
    {
        const QList<QSharedPointer<ValueFilter>> filters = valueFilters(&m_log, filterSet(filterJson), matchCase);
        return filters.isEmpty() ? QSharedPointer<ValueFilter>() : filters.first();
    }

    // Configurations receive the address of this object. As a member it outlives the local
    // configurations of the test functions.
    LogCapture m_log;
};

// Qt Test calls this before each test function and each data row. Without the clearing, messages
// of an earlier row would appear in filterFields(), which compares the complete list.
void ValarchCriteriaTest::init()
{
    quietFunctionNames(m_log);
    m_log.clear();
}

// The parts of a list are joined with AND, and NOT stands before the joined negative parts, not
// before single ones. With c and d as negative parts the result is NOT (c AND d), which already
// holds when just one of the two fails.
void ValarchCriteriaTest::combinedCriteria_data()
{
    QTest::addColumn<QStringList>("positive");
    QTest::addColumn<QStringList>("negative");
    QTest::addColumn<QString>("expected");

    QTest::newRow("positive only") << QStringList{"a", "b"} << QStringList() << "(a AND b)";
    QTest::newRow("negative only") << QStringList() << QStringList{"a", "b"} << "NOT (a AND b)";
    // Only when both lists are filled does each side get its own parentheses and the pair another
    // one round it.
    QTest::newRow("both") << QStringList{"a"} << QStringList{"b"} << "((a) AND (NOT (b)))";
    QTest::newRow("both, several") << QStringList{"a", "b"} << QStringList{"c", "d"}
                                   << "((a AND b) AND (NOT (c AND d)))";
}

void ValarchCriteriaTest::combinedCriteria()
{
    QFETCH(QStringList, positive);
    QFETCH(QStringList, negative);
    QFETCH(QString, expected);
    AlarmSourceConfiguration configuration(&m_log);
    // No property descriptors are needed here, since the parts are set by hand and no field is
    // looked up.
    OpenCriteria criteria(configuration, QList<AlarmProp>());
    criteria.positive() = positive;
    criteria.negative() = negative;
    QCOMPARE(criteria.getQueryCriteria(), expected);
}

// Covers both forms of borrowResultFrom(). With a flag, the child's combined criteria arrive as
// one part in the list the flag selects; without it, the child's two lists are appended separately
// to the matching lists.
void ValarchCriteriaTest::borrowing()
{
    AlarmSourceConfiguration configuration(&m_log);
    OpenCriteria root(configuration, QList<AlarmProp>());
    // Criteria without parts give a null string, which is stricter than an empty one.
    QVERIFY(root.getQueryCriteria().isNull());
    OpenCriteria child(&root);

    // An empty child adds nothing to either list.
    root.borrowResultFrom(&child, true);
    root.borrowResultFrom(&child, false);
    QVERIFY(root.positive().isEmpty() && root.negative().isEmpty());

    child.positive() = QStringList{"c1", "c2"};
    child.negative() = QStringList{"n1"};
    // With false the text goes to the negative list, even though most of it comes from the child's
    // positive parts. The child's own NOT stays inside that text.
    root.borrowResultFrom(&child, false);
    QCOMPARE(root.negative(), QStringList{"((c1 AND c2) AND (NOT (n1)))"});
    QVERIFY(root.positive().isEmpty());

    // Borrowing the whole result keeps the child's parts behind the ones held.
    root.positive() = QStringList{"p0"};
    root.borrowResultFrom(&child);
    QCOMPARE(root.positive(), (QStringList{"p0", "c1", "c2"}));
    // The first entry is left from the flagged call above; the whole borrow then adds the plain
    // "n1" behind it.
    QCOMPARE(root.negative(), (QStringList{"((c1 AND c2) AND (NOT (n1)))", "n1"}));

    root.clearData();
    QVERIFY(root.positive().isEmpty() && root.negative().isEmpty());
}

// Addresses are compared, not contents: a criteria object made from a parent must refer to the
// very same configuration, also across two levels, and reach the same log buffer through it.
void ValarchCriteriaTest::childrenShareConfiguration()
{
    AlarmSourceConfiguration configuration(&m_log);
    OpenCriteria root(configuration, QList<AlarmProp>());
    OpenCriteria child(&root);
    OpenCriteria grandChild(&child);
    QVERIFY(root.parent() == nullptr);
    QCOMPARE(root.configuration(), &configuration);
    QCOMPARE(grandChild.parent(), &child);
    QCOMPARE(grandChild.configuration(), &configuration);
    QCOMPARE(grandChild.getLogBuffer(), m_log.getLogBuffer());
}

// The third column tells whether the property must be found in the field map of the asked object
// after the lookup. Alert attributes are expected in single quotes, while names such as _SYS and
// _DP stand without them.
void ValarchCriteriaTest::filterFields_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("cached");

    QTest::newRow("system") << "SystemName" << "_SYS" << true;
    QTest::newRow("element") << "dpElement" << "_DP" << true;
    QTest::newRow("comment name") << "_COMMENT" << "_COMMENT" << true;
    QTest::newRow("alias name") << "_ALIAS" << "_ALIAS" << true;
    // Differs from the row above only in case and must fail, so these names are compared exactly.
    QTest::newRow("fixed names match case") << "_alias" << QString() << false;
    QTest::newRow("priority") << "Priority" << "'_alert_hdl.._prior'" << true;
    QTest::newRow("acknowledgement oblige") << "AckOblig" << "'_alert_hdl.._ack_oblig'" << true;
    QTest::newRow("not in the value archive") << "Panel" << QString() << false;
    QTest::newRow("alarm time") << "AlarmTime" << QString() << false;
}

void ValarchCriteriaTest::filterFields()
{
    QFETCH(QString, property);
    QFETCH(QString, field);
    QFETCH(bool, cached);
    AlarmSourceConfiguration configuration(&m_log);
    OpenCriteria root(configuration, valarchProps());
    // A child finds the descriptors of its root.
    OpenCriteria child(&root);
    // The lookup has to come before the check of the map, because it is what fills the map.
    QCOMPARE(child.findFilterField(property), field);
    QCOMPARE(child.fields().contains(property), cached);
    // The result is kept by the child that was asked; the root only lends its descriptors and its
    // own map stays empty.
    QVERIFY(root.fields().isEmpty());
    // An unknown property must log exactly one message, a known one none. The whole list is
    // compared, so any additional message fails the row.
    if (field.isEmpty())
        QCOMPARE(m_log.messages(), QStringList{"2|Don't know how to filter alarm property " + property + " in query"});
    else
        QVERIFY(m_log.messages().isEmpty());
}

// The second lookup of the same unknown name has to log again. This shows that a failed lookup
// leaves no entry behind that would answer the next one silently.
void ValarchCriteriaTest::missingFieldIsNotCached()
{
    AlarmSourceConfiguration configuration(&m_log);
    OpenCriteria root(configuration, valarchProps());
    QVERIFY(root.findFilterField(QStringLiteral("Bogus")).isEmpty());
    QVERIFY(root.findFilterField(QStringLiteral("Bogus")).isEmpty());
    QCOMPARE(m_log.messages().size(), 2);
}

// The criteria column holds the text of the first chain element. Its outermost parentheses come
// from getQueryCriteria(), the inner ones from the translated filter. NoCondition goes with an
// empty text, but Converted may as well, as the row for every element shows.
void ValarchCriteriaTest::translation_data()
{
    QTest::addColumn<QString>("filterJson");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QStringList>("log");

    // The answers are kept as int, the type of the column, and translation() casts the returned
    // value in the same way.
    const int notHandled = QueryCriteriaData::NotHandled;
    const int noCondition = QueryCriteriaData::NoCondition;
    const int converted = QueryCriteriaData::Converted;
    const QStringList quiet;
    const QString prior = QStringLiteral("'_alert_hdl.._prior'");

    // Items are alternatives and are joined with OR. The range 10-20 includes both ends, so it
    // becomes >= 10 AND <= 20, while >50 stays a strict comparison.
    QTest::newRow("numbers: comparison and range")
        << R"({"filter": {"valueId": "Priority", "numbers": ">50, 10-20"}})" << true << converted
        << "((('_alert_hdl.._prior' > 50) OR (('_alert_hdl.._prior' >= 10) AND ('_alert_hdl.._prior' <= 20))))"
        << quiet;
    QTest::newRow("numbers: less and equal")
        << R"({"filter": {"valueId": "Value", "numbers": "<0.25, 7"}})" << true << converted
        << "((('_alert_hdl.._value' < 0.25) OR ('_alert_hdl.._value' = 7)))" << quiet;
    // With the six significant digits Qt uses by default, 1234567.5 would turn into 1.23457e+06
    // and 0.1234567891 into 0.123457, and the query would compare with other numbers than the
    // filter.
    QTest::newRow("numbers: all digits kept")
        << R"({"filter": {"valueId": "Value", "numbers": ">1234567.5, 0.1234567891"}})" << true << converted
        << "((('_alert_hdl.._value' > 1234567.5) OR ('_alert_hdl.._value' = 0.1234567891)))" << quiet;
    QTest::newRow("numbers: exclude items only")
        << R"({"filter": {"valueId": "Priority", "numbers": "!5"}})" << true << noCondition << QString() << quiet;
    // One exclude item is enough to keep the whole filter out of the query; the >50 beside it is
    // not translated on its own.
    QTest::newRow("numbers: include and exclude items")
        << R"({"filter": {"valueId": "Priority", "numbers": ">50, !60"}})" << true << noCondition << QString()
        << quiet;
    QTest::newRow("numbers: property without field")
        << R"({"filter": {"valueId": "Bogus", "numbers": ">5"}})" << true << notHandled << QString()
        << QStringList{"2|Don't know how to filter alarm property Bogus in query"};

    // The wildcards * and ? go into the LIKE operand unchanged, and the operand stands in double
    // quotes.
    QTest::newRow("pattern: two patterns")
        << R"({"filter": {"valueId": "Text", "pattern": "Pump*; Valve?"}})" << true << converted
        << R"(((('_alert_hdl.._text' LIKE "Pump*") OR ('_alert_hdl.._text' LIKE "Valve?"))))" << quiet;
    QTest::newRow("pattern: comment field")
        << R"({"filter": {"valueId": "_COMMENT", "pattern": "*hot*"}})" << true << converted
        << R"((((_COMMENT LIKE "*hot*"))))" << quiet;
    // The same kind of pattern translates when case matters; with case ignored no condition is
    // written.
    QTest::newRow("pattern: case ignored") << R"({"filter": {"valueId": "Text", "pattern": "Pump*"}})" << false
                                           << noCondition << QString() << quiet;
    // A double quote inside a pattern would end the quoted LIKE operand early. The harmless
    // "Pump*" beside it is not translated alone either, since alarms that match only the other
    // pattern would then be missing.
    QTest::newRow("pattern: double quote")
        << R"({"filter": {"valueId": "Text", "pattern": "Pump*; say \"hi\""}})" << true << noCondition << QString()
        << quiet;
    QTest::newRow("pattern: backslash")
        << R"({"filter": {"valueId": "Text", "pattern": "C:\\temp*"}})" << true << noCondition << QString() << quiet;

    QTest::newRow("single: priority") << R"({"filter": {"valueId": "Priority", "singleValue": {"int": 50}}})"
                                      << true << converted << "((" + prior + " = 50))" << quiet;
    // The number keeps its short form 0.1 and is not written out as 0.10000000000000001.
    QTest::newRow("single: fraction") << R"({"filter": {"valueId": "Value", "singleValue": {"double": 0.1}}})"
                                      << true << converted << "(('_alert_hdl.._value' = 0.1))" << quiet;
    QTest::newRow("single: boolean") << R"({"filter": {"valueId": "Ackable", "singleValue": {"bool": true}}})"
                                     << true << converted << "(('_alert_hdl.._ackable' = true))" << quiet;
    // Single values are written without quotes, so the text "true" would look just like the truth
    // value in the row above.
    QTest::newRow("single: text true") << R"({"filter": {"valueId": "Ackable", "singleValue": {"QString": "true"}}})"
                                       << true << noCondition << QString() << quiet;
    QTest::newRow("single: system") << R"({"filter": {"valueId": "SystemName", "singleValue": {"QString": "Sys1"}}})"
                                    << true << converted << "((_SYS = Sys1))" << quiet;
    // The name is split at the colon: "Sys1" is compared with _SYS and "pump_1.state" with _DP,
    // and both must hold.
    QTest::newRow("single: element")
        << R"({"filter": {"valueId": "dpElement", "singleValue": {"QString": "Sys1:pump_1.state"}}})" << true
        << converted << "((((_SYS = Sys1) AND (_DP = pump_1.state))))" << quiet;
    // The element's name as the alarm shows it, with the system: the query's _DP has
    // no system part, and a root element's _DP no dot.
    QTest::newRow("single: element without system")
        << R"({"filter": {"valueId": "dpElement", "singleValue": {"QString": "pump_1.state"}}})" << true
        << noCondition << QString() << quiet;
    QTest::newRow("single: root element")
        << R"({"filter": {"valueId": "dpElement", "singleValue": {"QString": "Sys1:pump_1."}}})" << true
        << noCondition << QString() << quiet;
    // Each pattern is split into system and element by itself and keeps its own _SYS comparison.
    // Joining the systems and the elements separately would also accept Sys1 with "pump*".
    QTest::newRow("pattern: elements")
        << R"({"filter": {"valueId": "dpElement", "pattern": "Sys1:pump?.state, Sys2:pump*"}})" << true
        << converted << R"(((((_SYS = Sys1) AND (_DP LIKE "pump?.state")) OR ((_SYS = Sys2) AND (_DP LIKE "pump*")))))"
        << quiet;
    // The pattern also covers the data point's root element, whose _DP is "pump_1" without a dot
    // and would not match LIKE "pump_1.**". Hence the second comparison.
    QTest::newRow("pattern: elements of data points")
        << R"({"filter": {"valueId": "dpElement", "pattern": "Sys1:pump_1.**"}})" << true << converted
        << R"(((((_SYS = Sys1) AND ((_DP LIKE "pump_1.**") OR (_DP LIKE "pump_1"))))))" << quiet;
    // A wildcard in the system part of one pattern leaves the whole filter without condition,
    // although the first pattern alone could be written.
    QTest::newRow("pattern: element of any system")
        << R"({"filter": {"valueId": "dpElement", "pattern": "Sys1:pump_1.*, S*:pump_1.*"}})" << true
        << noCondition << QString() << quiet;
    // The pattern ** accepts every element, so the OR of both patterns is always true. The filter
    // counts as converted with an empty text, and "x:y.z" must not narrow the query.
    QTest::newRow("pattern: every element") << R"({"filter": {"valueId": "dpElement", "pattern": "x:y.z, **"}})"
                                            << true << converted << QString() << quiet;
    // The shown words are mapped to the quoted texts "TRUE" and "FALSE"; other values are refused
    // with a message, as the rows below check.
    QTest::newRow("single: came") << R"({"filter": {"valueId": "Direction", "singleValue": {"QString": "CAME"}}})"
                                  << true << converted << R"((('_alert_hdl.._direction' = "TRUE")))" << quiet;
    QTest::newRow("single: went") << R"({"filter": {"valueId": "Direction", "singleValue": {"QString": "WENT"}}})"
                                  << true << converted << R"((('_alert_hdl.._direction' = "FALSE")))" << quiet;
    QTest::newRow("single: other direction")
        << R"({"filter": {"valueId": "Direction", "singleValue": {"QString": "UP"}}})" << true << notHandled
        << QString() << QStringList{"3|unexpected value for Direction: UP"};
    // The screen shows "CAME" and "Yes", which the truth value true does not equal.
    QTest::newRow("single: direction given a truth value")
        << R"({"filter": {"valueId": "Direction", "singleValue": {"bool": true}}})" << true << notHandled
        << QString() << QStringList{"3|unexpected value for Direction: true"};
    QTest::newRow("single: acknowledgement state given a truth value")
        << R"({"filter": {"valueId": "AckState", "singleValue": {"bool": true}}})" << true << notHandled
        << QString() << QStringList{"3|unexpected single filter value for AckState: true"};
    // Any state other than 0 counts as acknowledged, so "Yes" becomes a comparison with != and not
    // with one particular number.
    QTest::newRow("single: acknowledged")
        << R"({"filter": {"valueId": "AckState", "singleValue": {"QString": "Yes"}}})" << true << converted
        << "(('_alert_hdl.._ack_state' != 0))" << quiet;
    QTest::newRow("single: not acknowledged")
        << R"({"filter": {"valueId": "AckState", "singleValue": {"QString": "No"}}})" << true << converted
        << "(('_alert_hdl.._ack_state' = 0))" << quiet;
    QTest::newRow("single: other acknowledgement")
        << R"({"filter": {"valueId": "AckState", "singleValue": {"int": 2}}})" << true << notHandled << QString()
        << QStringList{"3|unexpected single filter value for AckState: 2"};
    // Because the value is written without quotes, a blank would end it and the rest would be read
    // as further query text. Such a value gives no condition.
    QTest::newRow("single: blank in value")
        << R"({"filter": {"valueId": "SystemName", "singleValue": {"QString": "Sys1) OR (1 = 1"}}})" << true
        << noCondition << QString() << quiet;
    QTest::newRow("single: quote in value")
        << R"({"filter": {"valueId": "Text", "singleValue": {"QString": "\"x\""}}})" << true << noCondition
        << QString() << quiet;
    // Written without quotes, an empty text would leave nothing behind the equals sign.
    QTest::newRow("single: empty text")
        << R"({"filter": {"valueId": "Text", "singleValue": {"QString": ""}}})" << true << noCondition << QString()
        << quiet;

    // A date filter is refused without a message, unlike the text rules in the next row, which log
    // a warning.
    QTest::newRow("date")
        << R"({"filter": {"valueId": "AckTime", "date": {"date1": "2024.03.01 00:00:00.000", "method": "before"}}})"
        << true << notHandled << QString() << quiet;
    QTest::newRow("text rules")
        << R"({"filter": {"valueId": "Text", "textRules": [{"text": "Pump*", "method": "wildcard"}]}})" << true
        << notHandled << QString() << QStringList{"2|unexpected value filter type for query: textRules"};
    // The source makes the difference: numbers on Priority translate in the rows above, but not
    // when they refer to the partner's value.
    QTest::newRow("partner value") << R"({"filter": {"valueId": "Priority", "source": "partner", "numbers": ">5"}})"
                                   << true << noCondition << QString() << quiet;

    // Templates for the rows below: %1 is the kind, %2 the include flag as JSON and %3 the inner
    // filter. The texts "ten" and "high" can be translated, "dated" cannot.
    const QString fixed = QStringLiteral(R"({"fixedFilter": {"kind": "%1", "include": %2, "filter": %3}})");
    const QString ten = QStringLiteral(R"({"valueId": "Priority", "singleValue": {"int": 10}})");
    const QString high = QStringLiteral(R"({"valueId": "Priority", "numbers": ">50"})");
    const QString dated = QStringLiteral(
        R"({"valueId": "Priority", "date": {"date1": "2024.03.01 00:00:00.000", "method": "before"}})");
    const QString multi = QStringLiteral(R"({"fixedMultiFilter": [%1]})");
    QTest::newRow("fixed multi: one alternative")
        << multi.arg(fixed.arg("Ten", "true", ten)) << true << converted << "((((" + prior + " = 10))))" << quiet;
    // Included alternatives are joined with OR and the excluded one adds nothing. "Ten" gives =
    // 10, "Low" is skipped although its filter could be translated, and "High" gives > 50.
    QTest::newRow("fixed multi: two alternatives and an excluded one")
        << multi.arg(fixed.arg("Ten", "true", ten) + ", " + fixed.arg("Low", "false", high) + ", " +
                     fixed.arg("High", "true", high))
        << true << converted << "((((" + prior + " = 10)) OR (((" + prior + " > 50)))))" << quiet;
    // An empty text would not narrow the query at all, so a condition is still written when no
    // alternative is included.
    QTest::newRow("fixed multi: every alternative excluded")
        << multi.arg(fixed.arg("Ten", "false", ten)) << true << converted << R"(((_SYS = "")))" << quiet;
    // Leaving only the date alternative out of the OR would drop alarms that just this alternative
    // accepts. The whole group therefore stays out of the query.
    QTest::newRow("fixed multi: alternative without translation")
        << multi.arg(fixed.arg("Ten", "true", ten) + ", " + fixed.arg("Dated", "true", dated)) << true
        << noCondition << QString() << quiet;
}

void ValarchCriteriaTest::translation()
{
    QFETCH(QString, filterJson);
    QFETCH(bool, matchCase);
    QFETCH(int, answer);
    QFETCH(QString, criteria);
    QFETCH(QStringList, log);

    AlarmSourceConfiguration configuration(&m_log);
    ValarchCriteriaBuilder root(configuration, valarchProps());
    const QSharedPointer<ValueFilter> filter = oneFilter(filterJson, matchCase);
    QVERIFY(filter);
    // Parsing the filter may log as well; only messages from here on belong to the translation.
    m_log.clear();

    const QueryValueFilterChain<ValarchValueFilter> chain = configuration.getValarchCriteriaPlugins(&root);
    // One element means that no plug-in takes part, so the rows test the built-in translation
    // alone.
    QCOMPARE(chain.size(), 1);
    QStringList warnings;
    // The chain is passed to its own first element, which walks it and collects the conditions of
    // whichever element answers.
    QCOMPARE(int(chain.first()->processValueFilter(chain, filter, true, warnings)), answer);
    QCOMPARE(chain.first()->getQueryCriteria(), criteria);
    QVERIFY(warnings.isEmpty());
    // Only messages with the prefix 2 or 3 are compared; others may come and go without failing a
    // row.
    QStringList logged = m_log.messages().filter(QRegularExpression(QStringLiteral("^[23]\\|")));
    // Getting the chain can log that no plug-ins are loaded. This concerns the test's surroundings
    // and not the filter, so it is taken out before comparing.
    logged.removeAll(QStringLiteral("3|alarm source plugins are not loaded"));
    QCOMPARE(logged, log);
}

void ValarchCriteriaTest::fixedMultiMemberWithoutFilter()
{
    AlarmSourceConfiguration configuration(&m_log);
    ValarchCriteriaBuilder root(configuration, valarchProps());
    // Both filters translate when taken alone, so a missing condition later on can only come from
    // the member whose filter is removed.
    const QList<QSharedPointer<ValueFilter>> inner = valueFilters(
        &m_log, filterSet(R"({"filter": {"valueId": "Priority", "numbers": ">5"}},
                            {"filter": {"valueId": "Priority", "numbers": "<2"}})"));
    QCOMPARE(inner.size(), 2);
    const WildcardConfig wildcards(&m_log);
    QSharedPointer<ValueFilterFixedMulti> multi(new ValueFilterFixedMulti(wildcards, true));
    // Keeps the pointers at hand, so that a member can still be changed after the group has
    // accepted it.
    QList<QSharedPointer<ValueFilterFixed>> members;
    for (const QSharedPointer<ValueFilter>& filter : inner) {
        QSharedPointer<ValueFilterFixed> member(new ValueFilterFixed(wildcards, true));
        member->setKind(QStringLiteral("k"));
        member->setFilter(filter);
        QVERIFY(multi->addFilter(member));
        members << member;
    }
    // The second member loses its filter: it passes every value, and so does the group.
    members.last()->setFilter(QSharedPointer<ValueFilter>());
    // Rules out that the result below comes merely from a group that counts as empty.
    QVERIFY(!multi->isEmpty());

    const QueryValueFilterChain<ValarchValueFilter> chain = configuration.getValarchCriteriaPlugins(&root);
    QStringList warnings;
    // The first member's condition > 5 must not reach the query alone, as it would remove values
    // that the second member lets pass.
    QCOMPARE(chain.first()->processValueFilter(chain, multi, true, warnings), QueryCriteriaData::NoCondition);
    QVERIFY(chain.first()->getQueryCriteria().isEmpty());

    // The same holds for an excluded member without filter.
    members.last()->setInclude(false);
    // The element gathers parts over several calls, so it is emptied before the second
    // translation.
    chain.first()->clearData();
    QCOMPARE(chain.first()->processValueFilter(chain, multi, true, warnings), QueryCriteriaData::NoCondition);
}

// Here both alternatives can be translated, but one yields no text. As "Priority > 5 OR anything"
// is always true, writing only > 5 would lose alarms.
void ValarchCriteriaTest::fixedMultiEmptyAlternative()
{
    // An alternative translated to no condition at all accepts everything:
    // the group is then not narrowed by the query.
    AlarmSourceConfiguration configuration(&m_log);
    ValarchCriteriaBuilder root(configuration, valarchProps());
    const QList<QSharedPointer<ValueFilter>> inner =
        valueFilters(&m_log, filterSet(R"({"filter": {"valueId": "Priority", "numbers": ">5"}})"));
    const WildcardConfig wildcards(&m_log);
    QSharedPointer<ValueFilterFixedMulti> multi(new ValueFilterFixedMulti(wildcards, true));
    QSharedPointer<ValueFilterFixed> member(new ValueFilterFixed(wildcards, true));
    member->setKind(QStringLiteral("k"));
    member->setFilter(inner.first());
    QVERIFY(multi->addFilter(member));
    QSharedPointer<ValueFilterFixed> open(new ValueFilterFixed(wildcards, true));
    open->setKind(QStringLiteral("open"));
    // A pattern filter without patterns translates without condition.
    open->setFilter(QSharedPointer<ValueFilter>(
        new ValueFilterStringPattern(wildcards, QStringLiteral("Priority"), Constants::This, true)));
    QVERIFY(multi->addFilter(open));

    const QueryValueFilterChain<ValarchValueFilter> chain = configuration.getValarchCriteriaPlugins(&root);
    QStringList warnings;
    QCOMPARE(chain.first()->processValueFilter(chain, multi, true, warnings), QueryCriteriaData::NoCondition);
    QVERIFY(chain.first()->getQueryCriteria().isEmpty());
}

// The plug-in stands first and the built-in element second. The same first element is used
// throughout without clearData(), so the conditions of the earlier filters stay in its criteria.
void ValarchCriteriaTest::chainWalk()
{
    AlarmSourceConfiguration configuration(&m_log);
    ValarchCriteriaBuilder root(configuration, valarchProps());
    // The typed pointer is kept beside the chain, because m_answer is not reachable through the
    // chain's element type.
    QSharedPointer<PluginTranslator> plugin(new PluginTranslator(&root, QueryCriteriaData::Converted));
    const QueryValueFilterChain<ValarchValueFilter> chain{plugin,
                                                          QSharedPointer<ValarchValueFilter>(new ValarchValueFilter(&root))};
    QStringList warnings;

    // Not the plug-in's: the built-in element translates, the first one takes its conditions.
    const QSharedPointer<ValueFilter> priority = oneFilter(R"({"filter": {"valueId": "Priority", "numbers": "7"}})");
    // The plug-in answers NotHandled for Priority, so the walk goes on to the second element,
    // whose Converted becomes the result of the call.
    QCOMPARE(plugin->processValueFilter(chain, priority, true, warnings), QueryCriteriaData::Converted);
    QCOMPARE(plugin->getQueryCriteria(), QStringLiteral("((('_alert_hdl.._prior' = 7)))"));

    // The plug-in's own answer ends the walk; the first element collects the rule set's conditions.
    plugin->m_answer = QueryCriteriaData::ConvertedDelayedPostFilter;
    const QSharedPointer<ValueFilter> plug = oneFilter(R"({"filter": {"valueId": "Plug", "numbers": "1"}})");
    QCOMPARE(plugin->processValueFilter(chain, plug, true, warnings), QueryCriteriaData::ConvertedDelayedPostFilter);
    // The condition from the first filter is still there and stands in front; the two are joined
    // with AND, since both filters must hold.
    QCOMPARE(plugin->getQueryCriteria(), QStringLiteral("((('_alert_hdl.._prior' = 7)) AND (plug numbers))"));
    // The same list went through both calls, so a single entry shows that the Priority filter
    // added no warning.
    QCOMPARE(warnings, QStringList{"plug-in warning"});

    // A filter neither knows: not handled, after one Warning of the built-in element.
    m_log.clear();
    const QSharedPointer<ValueFilter> bogus = oneFilter(R"({"filter": {"valueId": "Bogus", "numbers": "1"}})");
    QCOMPARE(plugin->processValueFilter(chain, bogus, true, warnings), QueryCriteriaData::NotHandled);
    QCOMPARE(m_log.messages().filter(QRegularExpression(QStringLiteral("^[23]\\|"))),
             QStringList{"2|Don't know how to filter alarm property Bogus in query"});

    // Filtered only once the extended properties are there.
    const QSharedPointer<ValueFilter> later = oneFilter(R"({"filter": {"valueId": "Later", "numbers": "1"}})");
    QCOMPARE(plugin->processValueFilter(chain, later, true, warnings), QueryCriteriaData::DelayedPostFilter);
}

// The reverse order of chainWalk(): the built-in element comes first, and the plug-in behind it
// fills the gaps.
void ValarchCriteriaTest::chainOffersOtherKindsAndFields()
{
    AlarmSourceConfiguration configuration(&m_log);
    ValarchCriteriaBuilder root(configuration, valarchProps());
    QSharedPointer<ValarchValueFilter> builtIn(new ValarchValueFilter(&root));
    QSharedPointer<PluginTranslator> plugin(new PluginTranslator(&root, QueryCriteriaData::Converted));
    const QueryValueFilterChain<ValarchValueFilter> chain{builtIn, plugin};
    QStringList warnings;

    // A kind the built-in element does not translate goes to the elements behind it.
    const QSharedPointer<ValueFilter> rules =
        oneFilter(R"({"filter": {"valueId": "Plug", "textRules": [{"text": "a", "method": "wildcard"}]}})");
    // The plug-in writes the condition into its own list, yet the text has to appear in the
    // criteria of the first element, where callers read it.
    QCOMPARE(builtIn->processValueFilter(chain, rules, true, warnings), QueryCriteriaData::Converted);
    QCOMPARE(builtIn->getQueryCriteria(), QStringLiteral("((plug textRules))"));

    // A field the built-in element does not know is asked from the elements behind it.
    builtIn->clearData();
    const QSharedPointer<ValueFilter> field =
        oneFilter(R"({"filter": {"valueId": "PlugField", "singleValue": {"int": 5}}})");
    // Two elements share the work. The plug-in names the field through addNewFilterField(), and
    // the built-in element writes the comparison, as the plug-in does not handle filters on this
    // property.
    QCOMPARE(builtIn->processValueFilter(chain, field, true, warnings), QueryCriteriaData::Converted);
    QCOMPARE(builtIn->getQueryCriteria(), QStringLiteral("((PLUGFIELD = 5))"));
}

void ValarchCriteriaTest::emptyChainAndPluginAnswers()
{
    AlarmSourceConfiguration configuration(&m_log);
    ValarchCriteriaBuilder builder(configuration, valarchProps());
    // After clearing, the totals stand at their start values: all filters count as covered by the
    // query, none as converted, and no delayed filtering is required. Later rule sets change these
    // from there.
    builder.clearData();
    QVERIFY(builder.m_allFiltersInQuery);
    QCOMPARE(builder.m_convertedCount, 0);
    QVERIFY(!builder.m_requireDelayedPostFiltering);

    // A rule set without value filters changes nothing.
    const WildcardConfig wildcards(&m_log);
    QStringList warnings;
    // The return value is false because nothing was added, which is not the same as a filter the
    // query could not cover: m_allFiltersInQuery must stay true.
    QVERIFY(!builder.addRuleSetToQuery(FilterRuleSet(wildcards, true, true), warnings));
    QVERIFY(builder.m_allFiltersInQuery);
    QVERIFY(builder.getPositiveParts().isEmpty());
}

// Creates a main() with a QCoreApplication, so the test runs without a display. The generated moc
// code is included after it because the Q_OBJECT class is defined in this source and not in a
// header.
QTEST_GUILESS_MAIN(ValarchCriteriaTest)
#include "tst_valarchcriteria.moc"
