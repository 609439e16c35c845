/*
 * Checks how alarm filters written as JSON become Oracle conditions with bind parameters, and
 * which filters are left to be applied in memory. The table-driven tests turn rule sets into a
 * SourceAndFilter, hand it to an OracleCriteriaBuilder and compare the resulting text, after the
 * running parameter names have been replaced by :P1, :P2 and so on. The pattern tests also execute
 * the converted expressions and compare the texts they select with those that
 * ValueFilterStringPattern passes. The tests share one log, which init() clears before they run,
 * and a time zone that initTestCase() sets before dates are converted.
 */
#include "OracleTestSupport.h"

#include "../core/LogCapture.h"

#include "AlarmSourceConfiguration.h"
#include "FilterRuleContainer.h"
#include "OracleCriteriaBuilder.h"
#include "OracleValueFilter.h"
#include "PropertyId.h"
#include "QueryBuilderOracle.h"
#include "ValarchCriteriaData.h"
#include "ValueFilterStringPattern.h"
#include "WildcardConfig.h"

#include <QRandomGenerator>
#include <QtTest>
#include <regex.h>
#include <time.h>

using namespace OracleTestSupport;

namespace
{
// The data rows store the value as int, which a QTest column can hold without a metatype
// declaration for the enum.
enum Outcome
{
    // Converted: the filter went into the query as a condition.
    InQuery,
    // Left to memory: no condition, no bind, the filter counts as not converted.
    InMemory
};

// The characters that a trim takes off either end of a text, as the screen trims
// the stored text of several languages.
QString trimmedCharacters()
{
    // Asks QString itself which characters are blanks instead of listing them: a code unit belongs
    // to the result when a text made of it alone is empty after trimmed(). The codes are visited
    // in rising order, so the result is a fixed text that the expected binds can contain.
    QString characters;
    // The counter is wider than 16 bits on purpose: a ushort would wrap from 0xFFFF to 0 and the
    // loop would not end.
    for (uint code = 0; code <= 0xFFFF; ++code) {
        if (QString(QChar(static_cast<ushort>(code))).trimmed().isEmpty())
            characters.append(QChar(static_cast<ushort>(code)));
    }
    return characters;
}

QString utcText(const QString& localText)
{
    // The text names no zone, so fromString() reads it as local time, and toUTC() then applies the
    // offset valid on that date. The result depends on the TZ value set in initTestCase().
    return QDateTime::fromString(localText, QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"))
        .toUTC()
        .toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"));
}

// A POSIX extended regular expression, read as the database reads it: inside a
// bracket expression every character stands for itself.
class PosixExpression
{
public:
    // REG_NOSUB is enough because the tests ask for a yes or no and not for the matched part.
    // regcomp() fills m_expression while m_compiled is being initialised, and the temporary UTF-8
    // text lives until that call is over.
    explicit PosixExpression(const QString& expression)
        : m_compiled(regcomp(&m_expression, expression.toUtf8().constData(), REG_EXTENDED | REG_NOSUB) == 0)
    {
    }
    ~PosixExpression()
    {
        // After a failed regcomp() the content of the structure is undefined, so it must not be
        // given to regfree().
        if (m_compiled)
            regfree(&m_expression);
    }
    // A copy would share the buffers that regcomp() allocated, and both destructors would free
    // them.
    PosixExpression(const PosixExpression&) = delete;
    PosixExpression& operator=(const PosixExpression&) = delete;

    // Callers need this to tell an expression that does not compile from one that matches nothing,
    // since matches() returns false for both.
    bool isCompiled() const { return m_compiled; }
    // Whether the expression (anchored at both ends) matches the text.
    bool matches(const QString& text) const
    {
        // The check comes first because regexec() must not see a structure that was not compiled.
        // regexec() returns 0 for a match, hence the comparison with 0.
        return m_compiled && regexec(&m_expression, text.toUtf8().constData(), 0, nullptr, 0) == 0;
    }

private:
    // Declared before m_compiled, whose initialiser writes into it.
    regex_t m_expression;
    const bool m_compiled;
};

// The texts of the list that the expression matches; a failed compilation is reported.
QStringList posixMatching(const QString& expression, const QStringList& texts)
{
    const PosixExpression compiled(expression);
    // A marker text is returned and not an empty list, so that an invalid expression cannot pass
    // for one that selects nothing.
    if (!compiled.isCompiled())
        return QStringList{QStringLiteral("<invalid expression>")};
    // The matches keep the order of the given list, so that two results over the same samples can
    // be compared as lists.
    QStringList matching;
    for (const QString& text : texts) {
        if (compiled.matches(text))
            matching << text;
    }
    return matching;
}

// The texts of the list that the in-memory pattern filter passes.
QStringList memoryMatching(const ValueFilterStringPattern& filter, const QStringList& texts)
{
    // Keeps the order of the texts as posixMatching() does, which lets the two results be compared
    // directly.
    QStringList matching;
    for (const QString& text : texts) {
        if (filter.isValueMatch(text))
            matching << text;
    }
    return matching;
}

// The regular-expression conversion of the archive query.
struct RegExpProbe : OracleValueFilter
{
    using OracleValueFilter::OracleValueFilter;
    using OracleValueFilter::unixWildcardToOracleRegExp;
};

// The LIKE conversion of the archive query.
struct LikeProbe : OracleValueFilter
{
    using OracleValueFilter::OracleValueFilter;
    using OracleValueFilter::unixWildCardToOracleLike;
};

// A child that exposes what a translator collected, for the merge tests.
class Collector : public OracleValueFilter
{
public:
    using OracleValueFilter::OracleValueFilter;
    using OracleValueFilter::borrowResultFrom;
    // The accessors return references, so mergingChildren() can plant values before a merge and
    // read them back after it.
    QMap<QString, QString>& fields() { return m_filterFields; }
    QMap<QString, QVariant>& binds() { return m_bindParameters; }
    QStringList& positive() { return m_positiveParts; }
};
}

// Turning filters into conditions of the relational-archive query: each value
// filter kind translated or left to memory, rule sets, the permanent conditions
// and the merging of criteria objects.
class OracleCriteriaTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest finds this slot by its name and runs it once before the tests.
    void initTestCase();
    // Run by QTest before the test functions and again before the single rows of a data table.
    void init();

    // QTest pairs the slots by name: the one ending in _data fills the table, then its partner
    // runs once per row. Renaming one of them without the other breaks the pair.
    void valueFilters_data();
    void valueFilters();
    void ruleSets_data();
    void ruleSets();
    void permanentConditions();
    void secondBuildStartsAgain();
    void parameterNamesNeverRepeat();
    void mergingChildren();
    void fieldLookup();
    void wildcardConversions_data();
    void wildcardConversions();
    void bracketExpressionsSelectWhatTheFilterPasses_data();
    void bracketExpressionsSelectWhatTheFilterPasses();
    void likePatternsSelectWhatTheFilterPasses_data();
    void likePatternsSelectWhatTheFilterPasses();
    void randomPatternsSelectWhatTheFilterPasses();

private:
    // The anchored regular-expression conversion of the pattern for a condition on the column.
    OracleValueFilter::WildcardConversionResult regExpOf(const QString& column, const QString& pattern)
    {
        // Configuration, builder and probe exist for this one call. The probe is a child of a
        // builder that holds the basic column table, and the result is returned by value because
        // its makers end here.
        AlarmSourceConfiguration configuration(&m_log);
        OracleCriteriaBuilder root(configuration, QueryBuilderOracle::getBasicQueryItems());
        return RegExpProbe(&root).unixWildcardToOracleRegExp(column, pattern);
    }

    // The LIKE conversion of the pattern for a condition on the column.
    OracleValueFilter::WildcardConversionResult likeOf(const QString& column, const QString& pattern)
    {
        // Built in the same way as in regExpOf(), so that the two conversions of a pattern start
        // from the same column table.
        AlarmSourceConfiguration configuration(&m_log);
        OracleCriteriaBuilder root(configuration, QueryBuilderOracle::getBasicQueryItems());
        return LikeProbe(&root).unixWildCardToOracleLike(column, pattern);
    }

    // Handed out by address to configurations, selections and wildcard settings. As a member of
    // the test object it outlives those local objects.
    LogCapture m_log;
};

void OracleCriteriaTest::initTestCase()
{
    // A local time away from UTC, so that the dates show their conversion.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    // Makes the C library read the changed TZ variable; setting the environment alone does not
    // promise that.
    tzset();
}

void OracleCriteriaTest::init()
{
    // The tests compare log messages as whole texts that hold no function name.
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    // Drops what an earlier test or row has logged, as the messages are compared as a complete
    // list.
    m_log.clear();
}

void OracleCriteriaTest::valueFilters_data()
{
    // The rows must feed their values in this column order and with these types, since QTest
    // checks the type of what is streamed in. That is why an Outcome is written as int(InQuery)
    // and an empty condition as QString().
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("criteria");
    // A bind is written as name, value and type, such as :P1=50(int), so that a value bound with
    // another type fails the row as well.
    QTest::addColumn<QStringList>("binds");
    // The warnings are what buildFilterRules() hands back to its caller; the next column holds
    // what went into the log instead.
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("log");

    // Stands for no binds, no warnings or no log messages, depending on its place in the row.
    const QStringList none;
    // The wildcards * and ? become % and _. The innermost parentheses enclose one alternative, the
    // next pair the OR of the alternatives and the outer pair the rule set. The two blanks before
    // LIKE are where the COLLATE clause stands in the case-insensitive row below.
    QTest::newRow("pattern: wildcards")
        << R"({"filter": {"valueId": "Panel", "pattern": "a*b?"}})" << true << int(InQuery)
        << "(((ah.panel  LIKE :P1)))" << QStringList{":P1=a%b_(QString)"} << none << none;
    // A semicolon separates alternatives, and the blank after it is not part of the second one:
    // its bind is b. Both alternatives together still count as one converted filter.
    QTest::newRow("pattern: two alternatives")
        << R"({"filter": {"valueId": "Panel", "pattern": "a*; b"}})" << true << int(InQuery)
        << "(((ah.panel  LIKE :P1) OR (ah.panel  LIKE :P2)))" << QStringList{":P1=a%(QString)", ":P2=b(QString)"}
        << none << none;
    // Characters that LIKE would read as wildcards get a backslash, so 100%_x is bound as
    // 100\%\_x. The ESCAPE clause is needed then, as Oracle has no escape character for LIKE
    // without it.
    QTest::newRow("pattern: LIKE characters are literal")
        << R"({"filter": {"valueId": "Panel", "pattern": "100%_x"}})" << true << int(InQuery)
        << R"((((ah.panel  LIKE :P1 ESCAPE '\'))))" << QStringList{R"(:P1=100\%\_x(QString))"} << none << none;
    // The JSON text a\\*b is the pattern a\*b. The backslash makes the star literal and is gone
    // from the bind, and because a star means nothing to LIKE, no ESCAPE clause is added.
    QTest::newRow("pattern: escaped wildcard is literal")
        << R"({"filter": {"valueId": "Panel", "pattern": "a\\*b"}})" << true << int(InQuery)
        << "(((ah.panel  LIKE :P1)))" << QStringList{":P1=a*b(QString)"} << none << none;
    // The filter reads a backslash before anything but a wildcard or a bracket as itself.
    QTest::newRow("pattern: backslashes before a letter")
        << R"({"filter": {"valueId": "Panel", "pattern": "a\\\\b"}})" << true << int(InQuery)
        << R"((((ah.panel  LIKE :P1 ESCAPE '\'))))" << QStringList{R"(:P1=a\\\\b(QString))"} << none << none;
    QTest::newRow("pattern: final escape character is a backslash")
        << R"({"filter": {"valueId": "Panel", "pattern": "dir\\"}})" << true << int(InQuery)
        << R"((((ah.panel  LIKE :P1 ESCAPE '\'))))" << QStringList{R"(:P1=dir\\(QString))"} << none << none;
    // A leading wildcard does not stop the conversion; the condition is built and a warning is
    // collected beside it.
    QTest::newRow("pattern: leading wildcard")
        << R"({"filter": {"valueId": "Panel", "pattern": "*x"}})" << true << int(InQuery)
        << "(((ah.panel  LIKE :P1)))" << QStringList{":P1=%x(QString)"}
        << QStringList{"string pattern starts with wildcard '*x'"} << none;
    // Case is ignored through the collation of the column, so the bind keeps the pattern as it was
    // written. The conversion also collects a warning.
    QTest::newRow("pattern: case-insensitive")
        << R"({"filter": {"valueId": "Panel", "pattern": "a*"}})" << false << int(InQuery)
        << "(((ah.panel COLLATE BINARY_CI LIKE :P1)))" << QStringList{":P1=a%(QString)"}
        << QStringList{"case-insensitive string pattern for filter on Panel"} << none;
    // LIKE has no notation for a set of characters, so the pattern cannot become a condition. This
    // shows in the log and not in the collected warnings.
    QTest::newRow("pattern: bracket expression")
        << R"({"filter": {"valueId": "Panel", "pattern": "[ab]x"}})" << true << int(InMemory) << QString() << none
        << none << QStringList{"1|can't convert wildcard to ORACLE LIKE because of [...] in wildcard: [ab]x"};
    // The first alternative can be converted, but one that cannot takes the whole filter to
    // memory. Nothing of the first may remain then: no condition, no bind, and no warning about
    // its leading wildcard.
    QTest::newRow("pattern: bracket expression after a converted pattern")
        << R"({"filter": {"valueId": "Panel", "pattern": "*a; [ab]x"}})" << true << int(InMemory) << QString()
        << none << none << QStringList{"1|can't convert wildcard to ORACLE LIKE because of [...] in wildcard: [ab]x"};
    // Inside brackets the backslash does not escape the closing bracket, so x[a\] is a complete
    // set of a and the backslash and stays in memory like other sets.
    QTest::newRow("pattern: backslash in a bracket expression")
        << R"({"filter": {"valueId": "Panel", "pattern": "x[a\\]"}})" << true << int(InMemory) << QString() << none
        << none << QStringList{R"(1|can't convert wildcard to ORACLE LIKE because of [...] in wildcard: x[a\])"};
    // A closing bracket directly after the opening one is a member, and the set ends at the second
    // one. The pattern means x, then ] or a, then anything.
    QTest::newRow("pattern: closing bracket first in a bracket expression")
        << R"({"filter": {"valueId": "Panel", "pattern": "x[]a]*"}})" << true << int(InMemory) << QString() << none
        << none << QStringList{"1|can't convert wildcard to ORACLE LIKE because of [...] in wildcard: x[]a]*"};
    // The text is compared as the screen reads it: without the blanks around it,
    // and without the quote it starts with where it does; a closing quote is not
    // asked for.
    QTest::newRow("pattern: text of several languages")
        << R"({"filter": {"valueId": "Text", "pattern": "Al*"}})" << true << int(InQuery)
        << "((((LTRIM(RTRIM(ls.setAsVarchar2(ah.text), :P1), :P1)  LIKE :P2) OR "
           "(LTRIM(RTRIM(ls.setAsVarchar2(ah.text), :P1), :P1)  LIKE :P3))))"
        << QStringList{":P1=" + trimmedCharacters() + "(QString)", ":P2='Al%(QString)", ":P3=Al%(QString)"} << none
        << none;
    // A screen text that starts with a quote must come from a stored text with two of them, as the
    // first is dropped on reading. So one alternative is enough here, bound as ''Al%, where the
    // row above needs two.
    QTest::newRow("pattern: text of several languages, starting with a quote")
        << R"({"filter": {"valueId": "Text", "pattern": "'Al*"}})" << true << int(InQuery)
        << "(((LTRIM(RTRIM(ls.setAsVarchar2(ah.text), :P1), :P1)  LIKE :P2)))"
        << QStringList{":P1=" + trimmedCharacters() + "(QString)", ":P2=''Al%(QString)"} << none << none;
    // The row with Al* alone is converted. Here *arm has no final wildcard, and this one
    // alternative takes the filter to memory, again without the warning for its leading wildcard.
    QTest::newRow("pattern: text of several languages without final wildcard")
        << R"({"filter": {"valueId": "Text", "pattern": "Al*; *arm"}})" << true << int(InMemory) << QString()
        << none << none << none;
    // The colon belongs to the bound value and not to the condition text, so it is not taken for
    // the start of a parameter name.
    QTest::newRow("pattern: element")
        << R"({"filter": {"valueId": "dpElement", "pattern": "Sys1:pump*"}})" << true << int(InQuery)
        << "(((el.element_name  LIKE :P1)))" << QStringList{":P1=Sys1:pump%(QString)"} << none << none;
    // A pattern matches the shown text: the screen's own texts for the values of
    // the column, and columns read for the identity only, are left to memory;
    // an integer is shown as its number's text.
    QTest::newRow("pattern: acknowledgement state")
        << R"({"filter": {"valueId": "AckState", "pattern": "Y*"}})" << true << int(InMemory) << QString() << none
        << none << none;
    // The column holds 1 where the screen shows CAME. A LIKE on the number would select rows whose
    // shown text the filter rejects.
    QTest::newRow("pattern: direction")
        << R"({"filter": {"valueId": "Direction", "pattern": "1*"}})" << true << int(InMemory) << QString() << none
        << none << none;
    // The pattern is meant for the date as the screen writes it in local time, while the column
    // holds a timestamp.
    QTest::newRow("pattern: acknowledgement time")
        << R"({"filter": {"valueId": "AckTime", "pattern": "2024.05.01*"}})" << true << int(InMemory) << QString()
        << none << none << none;
    QTest::newRow("pattern: column read for the identity")
        << R"({"filter": {"valueId": "value_string", "pattern": "x*"}})" << true << int(InMemory) << QString()
        << none << none << none;
    // Oracle compares the decimal text of a number with a LIKE pattern, so 1* selects 1, 10 and
    // 150, as the filter does on the shown text.
    QTest::newRow("pattern: priority")
        << R"({"filter": {"valueId": "Priority", "pattern": "1*"}})" << true << int(InQuery)
        << "(((ah.prio  LIKE :P1)))" << QStringList{":P1=1%(QString)"} << none << none;
    // The database takes a collation on character data only; digits have no case.
    QTest::newRow("pattern: priority, case-insensitive")
        << R"({"filter": {"valueId": "Priority", "pattern": "1*"}})" << false << int(InQuery)
        << "(((ah.prio  LIKE :P1)))" << QStringList{":P1=1%(QString)"} << none << none;

    // A comma separates alternatives. A range becomes BETWEEN, which includes both ends, so 10 and
    // 20 themselves are selected. Numbers of this filter kind are bound as double, where a single
    // value for the same column is bound as int.
    QTest::newRow("numbers: comparison and range")
        << R"({"filter": {"valueId": "Priority", "numbers": ">50, 10-20"}})" << true << int(InQuery)
        << "(((ah.prio > :P1) OR (ah.prio BETWEEN :P2 and :P3)))"
        << QStringList{":P1=50(double)", ":P2=10(double)", ":P3=20(double)"} << none << none;
    // A missing priority compares as 0, which the filter passes.
    QTest::newRow("numbers: less and equal")
        << R"({"filter": {"valueId": "Priority", "numbers": "<5, 7"}})" << true << int(InQuery)
        << "((((ah.prio < :P1) OR (ah.prio = :P2)) OR ah.prio IS NULL))"
        << QStringList{":P1=5(double)", ":P2=7(double)"} << none << none;
    // An exclusion cannot be one more branch of the OR: "above 50 or not 60" would let 60 through,
    // since 60 is above 50.
    QTest::newRow("numbers: with exclusion")
        << R"({"filter": {"valueId": "Priority", "numbers": ">50, !60"}})" << true << int(InMemory) << QString()
        << none << none << none;
    // An exclusion takes the filter to memory even when no other condition stands beside it.
    QTest::newRow("numbers: exclusion only")
        << R"({"filter": {"valueId": "Priority", "numbers": "!5"}})" << true << int(InMemory) << QString() << none
        << none << none;
    // An id without a column does not fail the build. The filter is left to memory and one message
    // is logged.
    QTest::newRow("numbers: unknown property")
        << R"({"filter": {"valueId": "Bogus", "numbers": ">5"}})" << true << int(InMemory) << QString() << none
        << none << QStringList{"2|Don't know how to filter alarm property Bogus in query"};

    // With a single comparison there is no OR to enclose, so one pair of parentheses less than in
    // the rows with numbers.
    QTest::newRow("single: priority")
        << R"({"filter": {"valueId": "Priority", "singleValue": {"int": 50}}})" << true << int(InQuery)
        << "((ah.prio = :P1))" << QStringList{":P1=50(int)"} << none << none;
    // The shown text is translated into the number in the column, and that number is bound; the
    // word CAME does not reach the query.
    QTest::newRow("single: came")
        << R"({"filter": {"valueId": "Direction", "singleValue": {"QString": "CAME"}}})" << true << int(InQuery)
        << "((ah.direction = :P1))" << QStringList{":P1=1(int)"} << none << none;
    // A missing direction is shown as "WENT", a missing acknowledgement state as "No".
    QTest::newRow("single: went")
        << R"({"filter": {"valueId": "Direction", "singleValue": {"QString": "WENT"}}})" << true << int(InQuery)
        << "(((ah.direction = :P1) OR ah.direction IS NULL))" << QStringList{":P1=0(int)"} << none << none;
    // A text that is neither CAME nor WENT has no number in the column, so there is nothing to
    // compare with.
    QTest::newRow("single: other direction")
        << R"({"filter": {"valueId": "Direction", "singleValue": {"QString": "UP"}}})" << true << int(InMemory)
        << QString() << none << none << QStringList{"3|unexpected value for Direction: UP"};
    // In SQL a comparison of NULL with 0 is not true, so a missing state is not selected here,
    // which suits its being shown as "No". The number stands in the text, hence no bind.
    QTest::newRow("single: acknowledged")
        << R"({"filter": {"valueId": "AckState", "singleValue": {"QString": "Yes"}}})" << true << int(InQuery)
        << "((ah.ack_state != 0))" << none << none << none;
    // The NULL branch must be added because "NULL = 0" is not true in SQL, and rows without a
    // state would be lost.
    QTest::newRow("single: not acknowledged")
        << R"({"filter": {"valueId": "AckState", "singleValue": {"QString": "No"}}})" << true << int(InQuery)
        << "(((ah.ack_state = 0) OR ah.ack_state IS NULL))" << none << none << none;
    QTest::newRow("single: other acknowledgement")
        << R"({"filter": {"valueId": "AckState", "singleValue": {"int": 2}}})" << true << int(InMemory) << QString()
        << none << none << QStringList{"3|unexpected single filter value for AckState: 2"};
    // The quotes and the OR stay inside the bound value, so the condition has the same form as for
    // a plain name.
    QTest::newRow("single: system")
        << R"({"filter": {"valueId": "SystemName", "singleValue": {"QString": "Sys1' OR '1'='1"}}})" << true
        << int(InQuery) << "((el.sys_name = :P1))" << QStringList{":P1=Sys1' OR '1'='1(QString)"} << none << none;
    // A pattern with a final wildcard on this column is converted, but a comparison with a whole
    // text is left to memory, without a message.
    QTest::newRow("single: text of several languages")
        << R"({"filter": {"valueId": "Text", "singleValue": {"QString": "Alarm"}}})" << true << int(InMemory)
        << QString() << none << none << none;
    // A value of another type is bound as the column's, as the filter compares it
    // with what the screen shows: a text with the value's text, an integer with
    // the value read as a number; nothing for the database to convert.
    QTest::newRow("single: comment given a number")
        << R"({"filter": {"valueId": "Comment", "singleValue": {"int": 12}}})" << true << int(InQuery)
        << "((ah.comment_ = :P1))" << QStringList{":P1=12(QString)"} << none << none;
    QTest::newRow("single: system given a truth value")
        << R"({"filter": {"valueId": "SystemName", "singleValue": {"bool": true}}})" << true << int(InQuery)
        << "((el.sys_name = :P1))" << QStringList{":P1=true(QString)"} << none << none;
    // The blank before the number is ignored when the text is read as an integer, so " 12" is
    // bound as the int 12.
    QTest::newRow("single: priority given a text")
        << R"({"filter": {"valueId": "Priority", "singleValue": {"QString": " 12"}}})" << true << int(InQuery)
        << "((ah.prio = :P1))" << QStringList{":P1=12(int)"} << none << none;
    QTest::newRow("single: priority given a truth value")
        << R"({"filter": {"valueId": "Priority", "singleValue": {"bool": true}}})" << true << int(InQuery)
        << "((ah.prio = :P1))" << QStringList{":P1=1(int)"} << none << none;
    // There is no number to bind, and no message is logged for it.
    QTest::newRow("single: priority given a text that is no number")
        << R"({"filter": {"valueId": "Priority", "singleValue": {"QString": "high"}}})" << true << int(InMemory)
        << QString() << none << none << none;
    // An int bind would have to round 12.5 and could then select rows with 12 or 13, which the
    // filter does not pass.
    QTest::newRow("single: priority given a fraction")
        << R"({"filter": {"valueId": "Priority", "singleValue": {"double": 12.5}}})" << true << int(InMemory)
        << QString() << none << none << none;
    // The truth value true is not the shown text "Yes" or "CAME".
    QTest::newRow("single: acknowledgement state given a truth value")
        << R"({"filter": {"valueId": "AckState", "singleValue": {"bool": true}}})" << true << int(InMemory)
        << QString() << none << none << QStringList{"3|unexpected single filter value for AckState: true"};
    // Priority takes true as the number 1, but here 1 would mean CAME, so the truth value is
    // refused and a message logged.
    QTest::newRow("single: direction given a truth value")
        << R"({"filter": {"valueId": "Direction", "singleValue": {"bool": true}}})" << true << int(InMemory)
        << QString() << none << none << QStringList{"3|unexpected value for Direction: true"};
    // The time as the screen shows it: a text, which the column does not hold.
    QTest::newRow("single: acknowledgement time")
        << QStringLiteral(R"({"filter": {"valueId": "AckTime", "singleValue": {"QString": "%1"}}})")
               .arg(QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC).toLocalTime().toString(JsonParser::DateTimeFormat))
        << true << int(InMemory) << QString() << none << none << none;

    // One date lies in winter and one in summer, so that both offsets are exercised: this one
    // becomes 2024.02.29 23:00:00.000 in UTC, one hour earlier.
    const QString date1 = QStringLiteral("2024.03.01 00:00:00.000");
    // Two hours earlier in UTC, at 10:30:00.250. The fraction shows that milliseconds reach the
    // condition.
    const QString date2 = QStringLiteral("2024.07.01 12:30:00.250");
    // Oracle's counterpart of the format in utcText(): MI are the minutes, as MM is the month, and
    // FF3 are three digits of a second's fraction.
    const QString format = QStringLiteral("YYYY.MM.DD HH24:MI:SS.FF3");
    // A missing time is before every time.
    QTest::newRow("date: before")
        << QStringLiteral(R"({"filter": {"valueId": "AckTime", "date": {"date1": "%1", "method": "before"}}})")
               .arg(date1)
        << true << int(InQuery)
        << QStringLiteral("(((ah.ack_time < TO_TIMESTAMP('%1', '%2')) OR ah.ack_time IS NULL))")
               .arg(utcText(date1), format)
        << none << none << none;
    // No NULL branch is needed in this direction: a missing time counts as earlier than the given
    // one, and the comparison with NULL is not true anyway.
    QTest::newRow("date: after")
        << QStringLiteral(R"({"filter": {"valueId": "AckTime", "date": {"date1": "%1", "method": "after"}}})")
               .arg(date1)
        << true << int(InQuery)
        << QStringLiteral("((ah.ack_time > TO_TIMESTAMP('%1', '%2')))").arg(utcText(date1), format) << none << none
        << none;
    // The marker %3 occurs twice in the expected text, and one arg() value fills both places.
    QTest::newRow("date: between")
        << QStringLiteral(
               R"({"filter": {"valueId": "PartnerTime", "date": {"date1": "%1", "date2": "%2", "method": "between"}}})")
               .arg(date1, date2)
        << true << int(InQuery)
        << QStringLiteral("((ah.partner BETWEEN TO_TIMESTAMP('%1', '%3') AND TO_TIMESTAMP('%2', '%3')))")
               .arg(utcText(date1), utcText(date2), format)
        << none << none << none;

    // The markers are swapped in the JSON text and not in the expected condition. The bounds have
    // to be put in order, since BETWEEN with the later time first selects nothing.
    QTest::newRow("date: between in reverse order")
        << QStringLiteral(
               R"({"filter": {"valueId": "PartnerTime", "date": {"date1": "%2", "date2": "%1", "method": "between"}}})")
               .arg(date1, date2)
        << true << int(InQuery)
        << QStringLiteral("((ah.partner BETWEEN TO_TIMESTAMP('%1', '%3') AND TO_TIMESTAMP('%2', '%3')))")
               .arg(utcText(date1), utcText(date2), format)
        << none << none << none;
    // The archive writes the epoch for no time, which the screen shows as none.
    const QString beforeFirstSecond = QStringLiteral("1969.12.31 12:00:00.000");
    // The given time lies before the epoch in UTC too, so a plain comparison would also select the
    // rows whose epoch value stands for no time. The extra lower bound at the first second after
    // the epoch keeps them out.
    QTest::newRow("date: after a time before the first shown second")
        << QStringLiteral(R"({"filter": {"valueId": "AckTime", "date": {"date1": "%1", "method": "after"}}})")
               .arg(beforeFirstSecond)
        << true << int(InQuery)
        << QStringLiteral("((ah.ack_time >= TO_TIMESTAMP('1970.01.01 00:00:01.000', '%2') AND "
                          "(ah.ack_time > TO_TIMESTAMP('%1', '%2'))))")
               .arg(utcText(beforeFirstSecond), format)
        << none << none << none;
    // Only a time column is compared with a time.
    QTest::newRow("date: priority")
        << QStringLiteral(R"({"filter": {"valueId": "Priority", "date": {"date1": "%1", "method": "before"}}})")
               .arg(date1)
        << true << int(InMemory) << QString() << none << none << none;
    QTest::newRow("date: comment")
        << QStringLiteral(R"({"filter": {"valueId": "Comment", "date": {"date1": "%1", "method": "after"}}})")
               .arg(date1)
        << true << int(InMemory) << QString() << none << none << none;

    // A filter kind that has no translation is logged by its JSON key and left to memory, and the
    // build still succeeds.
    QTest::newRow("text rules")
        << R"({"filter": {"valueId": "Text", "textRules": [{"text": "Pump*", "method": "wildcard"}]}})" << true
        << int(InMemory) << QString() << none << none
        << QStringList{"2|unexpected value filter type for query: textRules"};
    // The same kind of filter is converted when it concerns the alarm itself. With the partner as
    // source it stays in memory, and no message is logged.
    QTest::newRow("partner value")
        << R"({"filter": {"valueId": "Priority", "source": "partner", "numbers": ">5"}})" << true << int(InMemory)
        << QString() << none << none << none;

    // The arg() call with three values fills the markers in one pass, so a percent sign in an
    // inserted filter would not be taken for a further marker.
    const QString fixed = QStringLiteral(R"({"fixedFilter": {"kind": "%1", "include": %2, "filter": %3}})");
    const QString ten = QStringLiteral(R"({"valueId": "Priority", "singleValue": {"int": 10}})");
    const QString high = QStringLiteral(R"({"valueId": "Priority", "numbers": ">50"})");
    // An exclusion, which cannot be converted; it serves below as the alternative that stays in
    // memory.
    const QString notFive = QStringLiteral(R"({"valueId": "Priority", "numbers": "!5"})");
    const QString multi = QStringLiteral(R"({"fixedMultiFilter": [%1]})");
    // From the outside in, the parentheses belong to the rule set, to the OR of the alternatives,
    // and to the single alternative around its own condition. The binds keep the type of their
    // filter kind, int for the single value and double for the number.
    QTest::newRow("fixed multi: two alternatives")
        << multi.arg(fixed.arg("Ten", "true", ten) + ", " + fixed.arg("High", "true", high)) << true << int(InQuery)
        << "((((ah.prio = :P1)) OR (((ah.prio > :P2)))))" << QStringList{":P1=10(int)", ":P2=50(double)"} << none
        << none;
    // The alternative with "include": false leaves no trace in condition or binds, so the number
    // 50 becomes the first parameter.
    QTest::newRow("fixed multi: switched-off alternative is left out")
        << multi.arg(fixed.arg("Ten", "false", ten) + ", " + fixed.arg("High", "true", high)) << true << int(InQuery)
        << "(((((ah.prio > :P1)))))" << QStringList{":P1=50(double)"} << none << none;
    // With no alternative left there is no condition to write, and the filter does not count as
    // converted.
    QTest::newRow("fixed multi: nothing switched on")
        << multi.arg(fixed.arg("Ten", "false", ten) + ", " + fixed.arg("High", "false", high)) << true
        << int(InMemory) << QString() << none << none << none;
    // The first alternative could be converted alone, but a condition from it would keep back the
    // rows that the second one passes, for example priority 20. An OR can therefore go into the
    // query whole or not at all.
    QTest::newRow("fixed multi: an alternative left to memory")
        << multi.arg(fixed.arg("Ten", "true", ten) + ", " + fixed.arg("NotFive", "true", notFive)) << true
        << int(InMemory) << QString() << none << none << none;
}

void OracleCriteriaTest::valueFilters()
{
    QFETCH(QString, filter);
    QFETCH(bool, matchCase);
    QFETCH(int, outcome);
    QFETCH(QString, criteria);
    QFETCH(QStringList, binds);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, log);

    // The builder works with this configuration, so the configuration is created first and
    // outlives it.
    AlarmSourceConfiguration configuration(&m_log);
    OracleCriteriaBuilder builder(configuration, QueryBuilderOracle::getBasicQueryItems());
    const SourceAndFilter selection = filterFromSets(&m_log, '[' + ruleSet({filter}) + ']', matchCase);
    // Stops here when the JSON of the row was not understood, before the row is judged by an empty
    // selection.
    QVERIFY(!selection.isNull());
    // Messages from reading the JSON are dropped, so that the comparison below sees what the
    // conversion logged.
    m_log.clear();
    QStringList collected;
    // Succeeds for rows left to memory as well: a filter that cannot be converted is a normal
    // result and not a failure.
    QVERIFY(builder.buildFilterRules(selection, QueryFilterParams(), collected));

    // The real parameter names hold a running number that depends on the tests run before, so they
    // are replaced before the comparison. The bar would reveal a second condition where one is
    // expected.
    const Renamed renamed = renameParameters(builder.getPositiveParts().join('|'), builder.getBindParameters());
    QCOMPARE(renamed.text, criteria);
    QCOMPARE(renamed.binds, binds);
    QCOMPARE(collected, warnings);
    // Counts filters and not alternatives. The rows here have one filter, so the count is 1 or 0,
    // and the flag in the next check follows it.
    QCOMPARE(builder.m_convertedFilters, outcome == InQuery ? 1 : 0);
    QCOMPARE(builder.m_allConverted, outcome == InQuery);
    // Leaving a filter to memory is not an incomplete conversion, so this flag stays false for
    // both outcomes.
    QVERIFY(!builder.m_incompleteConversion);
    // The filters stand in an include set, whose conditions belong to the positive parts.
    QVERIFY(builder.getNegativeParts().isEmpty());
    // Without a project, no plug-in folder is found; that is not this test's concern.
    QStringList messages = m_log.messages().filter(QRegularExpression("^[123]\\|"));
    messages.removeAll(QStringLiteral("3|alarm source plugins are not loaded"));
    QCOMPARE(messages, log);
    // Only a condition on the system name needs the name in the element sub-query.
    QCOMPARE(builder.m_extraElementItems.size(), criteria.contains("el.sys_name") ? 1 : 0);
}

void OracleCriteriaTest::ruleSets_data()
{
    // One text is one rule set in JSON, with its own filters and its include flag. Conditions of
    // include sets are expected as positive parts, those of exclude sets as negative parts.
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<QStringList>("positive");
    QTest::addColumn<QStringList>("negative");
    // The number of filters whose condition stayed in the query, which can be lower than the
    // number that could be converted one by one.
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("allConverted");
    QTest::addColumn<QStringList>("warnings");

    // The building blocks of the rows: this one and the next are converted, the latter with a
    // warning, while the two after them stay in memory.
    const QString high = QStringLiteral(R"({"filter": {"valueId": "Priority", "numbers": ">50"}})");
    const QString panel = QStringLiteral(R"({"filter": {"valueId": "Panel", "pattern": "*x"}})");
    const QString bogus = QStringLiteral(R"({"filter": {"valueId": "Bogus", "numbers": ">5"}})");
    const QString partner = QStringLiteral(R"({"filter": {"valueId": "Priority", "source": "partner", "numbers": ">5"}})");
    const QString leading = QStringLiteral("string pattern starts with wildcard '*x'");

    // The filters of a set are joined by AND, so a part of them may go into the query alone: it
    // selects too many rows at worst, and the filtering in memory removes the rest.
    QTest::newRow("include set, one filter in memory")
        << QStringList{ruleSet({high, bogus})} << QStringList{"(((ah.prio > :P1)))"} << QStringList() << 1 << false
        << QStringList();
    // Under the NOT of an exclude set a row whose column is NULL passes: the filter
    // does not pass the missing value.
    QTest::newRow("exclude set converted whole")
        << QStringList{ruleSet({high, panel}, false)} << QStringList()
        << QStringList{"((ah.prio IS NOT NULL AND ((ah.prio > :P1))) AND "
                       "(ah.panel IS NOT NULL AND ((ah.panel  LIKE :P2))))"}
        << 2 << true << QStringList{leading};
    // An exclude set rejects a row when its filters hold together. A condition on the panel alone
    // would also reject rows that the other filter keeps, so the set leaves no condition, no count
    // and no warning.
    QTest::newRow("exclude set converted in part is left to memory")
        << QStringList{ruleSet({panel, bogus}, false)} << QStringList() << QStringList() << 0 << false
        << QStringList();
    // Nothing had to be left to memory, so the conversion counts as complete although no filter
    // was counted.
    QTest::newRow("exclude set without filters")
        << QStringList{ruleSet({}, false)} << QStringList() << QStringList() << 0 << true << QStringList();
    // The parameters are numbered across both kinds of parts, which makes the one in the exclude
    // set :P2.
    QTest::newRow("include and exclude sets")
        << QStringList{ruleSet({high}), ruleSet({panel}, false)} << QStringList{"(((ah.prio > :P1)))"}
        << QStringList{"((ah.panel IS NOT NULL AND ((ah.panel  LIKE :P2))))"} << 2 << true << QStringList{leading};
    // Include sets are alternatives, so their conditions stay two separate parts instead of being
    // joined by AND like the filters inside a set.
    QTest::newRow("two include sets")
        << QStringList{ruleSet({high}), ruleSet({panel})}
        << QStringList{"(((ah.prio > :P1)))", "(((ah.panel  LIKE :P2)))"} << QStringList() << 2 << true
        << QStringList{leading};
    // The alarms that only the set without condition accepts must be read.
    QTest::newRow("include set without condition beside one with")
        << QStringList{ruleSet({panel}), ruleSet({bogus}), ruleSet({high}, false)} << QStringList()
        << QStringList{"((ah.prio IS NOT NULL AND ((ah.prio > :P1))))"} << 1 << false << QStringList();
    // A pattern that passes every text needs no condition; an exclude set of it
    // excludes every row.
    const QString everything = QStringLiteral(R"({"filter": {"valueId": "Comment", "pattern": "**"}})");
    // There is no IS NOT NULL guard here, unlike in the other exclude sets: the filter passes a
    // missing comment too, and 1 = 1 holds for such rows. The leading wildcard gives no warning,
    // as no LIKE is made.
    QTest::newRow("exclude set passing everything")
        << QStringList{ruleSet({everything}, false)} << QStringList() << QStringList{"(1 = 1)"} << 1 << true
        << QStringList();
    // The second set has no condition, so the first must be dropped and does not count either. A
    // row with priority 20 could be accepted through its partner and has to be read.
    QTest::newRow("include set on the partner beside one with condition")
        << QStringList{ruleSet({high}), ruleSet({partner})} << QStringList() << QStringList() << 0 << false
        << QStringList();
}

void OracleCriteriaTest::ruleSets()
{
    QFETCH(QStringList, sets);
    QFETCH(QStringList, positive);
    QFETCH(QStringList, negative);
    QFETCH(int, count);
    QFETCH(bool, allConverted);
    QFETCH(QStringList, warnings);

    AlarmSourceConfiguration configuration(&m_log);
    OracleCriteriaBuilder builder(configuration, QueryBuilderOracle::getBasicQueryItems());
    // The selection keeps its sets in the order of the row, which the expected order of the
    // positive parts relies on.
    const SourceAndFilter selection = filterFromSets(&m_log, '[' + sets.join(", ") + ']');
    QStringList collected;
    QVERIFY(builder.buildFilterRules(selection, QueryFilterParams(), collected));

    // Both kinds of parts are renamed in one text so that the numbering runs on from one to the
    // other. The # keeps a condition in the wrong list from going unnoticed.
    const QString all = builder.getPositiveParts().join('|') + "#" + builder.getNegativeParts().join('|');
    const Renamed renamed = renameParameters(all, builder.getBindParameters());
    QCOMPARE(renamed.text, positive.join('|') + "#" + negative.join('|'));
    // Every bind belongs to a condition of the query.
    QCOMPARE(renamed.binds.size(), all.count(":Par_"));
    QCOMPARE(builder.m_convertedFilters, count);
    // Differs from the count above: a set that was dropped lowers the count, and one filter left
    // to memory is enough to make this false.
    QCOMPARE(builder.m_allConverted, allConverted);
    QVERIFY(!builder.m_incompleteConversion);
    QCOMPARE(collected, warnings);
}

void OracleCriteriaTest::permanentConditions()
{
    AlarmSourceConfiguration configuration(&m_log);
    // The text has two markers but params supplies a single argument for it, so that the handling
    // of a marker without a value is tested.
    configuration.m_queryFilter.insert(AlarmSourceConfiguration::oracleWhereElements(), "el.sys_id = %1 AND %2");
    configuration.m_queryFilter.insert(AlarmSourceConfiguration::oracleWhereAlerts(), "ah.prio > %1");
    QueryFilterParams params;
    params.insert(AlarmSourceConfiguration::oracleWhereElements(), {"7"});
    params.insert(AlarmSourceConfiguration::oracleWhereAlerts(), {"10"});
    OracleCriteriaBuilder builder(configuration, QueryBuilderOracle::getBasicQueryItems());
    const SourceAndFilter selection =
        filterFromSets(&m_log, '[' + ruleSet({R"({"filter": {"valueId": "Priority", "numbers": ">50"}})"}) + ']');
    QStringList warnings;
    // The permanent conditions get their arguments during the build, so m_elementWhere is looked
    // at after this call.
    QVERIFY(builder.buildFilterRules(selection, params, warnings));
    // Argument by argument: the marker left stays.
    QCOMPARE(builder.m_elementWhere, QStringList{"el.sys_id = 7 AND %2"});
    // The text begins with a line break and AND, so it can be put directly behind a WHERE that
    // already has a condition. The parentheses keep an OR inside the permanent condition from
    // breaking out of that AND.
    QCOMPARE(builder.getElementsWhere(), QStringLiteral("\n    AND (el.sys_id = 7 AND %2)"));
    // The alerts condition is the query builder's own; the include set narrows the rows.
    QCOMPARE(renameParameters(builder.getPositiveParts().join('|'), {}).text, QStringLiteral("(((ah.prio > :P1)))"));
}

void OracleCriteriaTest::secondBuildStartsAgain()
{
    AlarmSourceConfiguration configuration(&m_log);
    // A permanent condition without markers, which must appear once after each build, however
    // often the builder is used.
    configuration.m_queryFilter.insert(AlarmSourceConfiguration::oracleWhereElements(), "el.type_ > 0");
    OracleCriteriaBuilder builder(configuration, QueryBuilderOracle::getBasicQueryItems());
    const SourceAndFilter selection = filterFromSets(
        &m_log, '[' + ruleSet({R"({"filter": {"valueId": "SystemName", "singleValue": {"QString": "S"}}})"}) + ']');
    QStringList warnings;
    // The same builder is used twice in a row. If the second run did not discard the result of the
    // first, the counts and sizes below would be 2.
    QVERIFY(builder.buildFilterRules(selection, QueryFilterParams(), warnings));
    QVERIFY(builder.buildFilterRules(selection, QueryFilterParams(), warnings));
    QCOMPARE(builder.m_convertedFilters, 1);
    QCOMPARE(builder.getPositiveParts().size(), 1);
    QCOMPARE(builder.getBindParameters().size(), 1);
    // The filter on the system name asks for one additional item in the element sub-query, and a
    // repeated build must not ask for it twice.
    QCOMPARE(builder.m_extraElementItems.size(), 1);
    QCOMPARE(builder.m_elementWhere, QStringList{"el.type_ > 0"});
    // An empty selection keeps only the permanent conditions.
    QVERIFY(builder.buildFilterRules(SourceAndFilter(&m_log, "empty"), QueryFilterParams(), warnings));
    // With no filter there is nothing left to memory, so the conversion is complete with a count
    // of 0.
    QVERIFY(builder.m_allConverted);
    QCOMPARE(builder.m_convertedFilters, 0);
    QVERIFY(builder.getQueryCriteria().isEmpty());
    QCOMPARE(builder.m_elementWhere, QStringList{"el.type_ > 0"});
}

void OracleCriteriaTest::parameterNamesNeverRepeat()
{
    AlarmSourceConfiguration configuration(&m_log);
    const SourceAndFilter selection =
        filterFromSets(&m_log, '[' + ruleSet({R"({"filter": {"valueId": "Priority", "numbers": ">5"}})"}) + ']');
    QStringList warnings;
    // Both builders exist side by side, and their conditions may end up in one query, so equal
    // parameter names would clash.
    OracleCriteriaBuilder first(configuration, QueryBuilderOracle::getBasicQueryItems());
    OracleCriteriaBuilder second(configuration, QueryBuilderOracle::getBasicQueryItems());
    QVERIFY(first.buildFilterRules(selection, QueryFilterParams(), warnings));
    QVERIFY(second.buildFilterRules(selection, QueryFilterParams(), warnings));
    // The filter has one number and so one bind, which makes the first key the one to look at.
    const QString firstName = first.getBindParameters().firstKey();
    const QString secondName = second.getBindParameters().firstKey();
    QVERIFY(firstName.startsWith(":Par_numbers_"));
    // The prefix :Par_numbers_ is 13 characters long, so mid(13) is the running number. It goes on
    // from one builder to the next instead of starting again.
    QCOMPARE(secondName.mid(13).toInt(), firstName.mid(13).toInt() + 1);
}

void OracleCriteriaTest::mergingChildren()
{
    AlarmSourceConfiguration configuration(&m_log);
    OracleCriteriaBuilder root(configuration, QueryBuilderOracle::getBasicQueryItems());
    // A chain of three: the root holds the column table, the parent hangs below it and the child
    // below the parent. The merge goes one step up, from child to parent.
    Collector parent(&root);
    Collector child(&parent);
    child.fields().insert("SystemName", "child.sys");
    child.binds().insert(":a", 1);
    child.m_elementWhere << "x = 1";
    child.m_extraQueryItems << converterOracle::QueryItem("t.c", QString(), "c", "Extra", nullptr, true);
    child.m_alertSources << OracleCriteriaData::ExtraSource{"tab", "t", "t.id = ah.element_id", {}};
    // Set on purpose to another value than in the child, so that the merge has a conflict to
    // settle and to report.
    parent.fields().insert("SystemName", "parent.sys");
    m_log.clear();
    // The first merge meets one conflict, on SystemName. The second finds its own earlier result
    // in the parent and so reports the field again and the bind :a as well, even though the values
    // are equal.
    parent.borrowResultFrom(&child);
    parent.borrowResultFrom(&child);
    // On a conflict the borrowed value replaces the parent's own.
    QCOMPARE(parent.fields().value("SystemName"), QStringLiteral("child.sys"));
    // Lists are appended to without looking for duplicates, so two merges leave the entry twice.
    QCOMPARE(parent.m_elementWhere, QStringList({"x = 1", "x = 1"}));
    QCOMPARE(parent.m_alertSources.size(), 2);
    QCOMPARE(parent.getElementsWhere(), QStringLiteral("\n    AND (x = 1 AND x = 1)"));
    // The first message comes from the first merge, the other two from the second. In the second,
    // the parent already shows child.sys as its own value.
    QCOMPARE(m_log.messages(),
             QStringList({"2|duplicating filter field definition SystemName: this parent.sys, borrowing child.sys",
                          "2|duplicating filter field definition SystemName: this child.sys, borrowing child.sys",
                          "2|duplicating query parameter definition :a: this 1, borrowing 1"}));
    // A criteria object of the value archive, or none, changes nothing.
    ValarchCriteriaData other(configuration, {});
    parent.borrowBasicData(&other);
    parent.borrowBasicData(nullptr);
    // Still the two entries from the merges above.
    QCOMPARE(parent.m_elementWhere.size(), 2);
    // Cleared, a root keeps its column table.
    root.clearData();
    QCOMPARE(root.findExistingFilterField("Priority"), QStringLiteral("ah.prio"));
}

void OracleCriteriaTest::fieldLookup()
{
    AlarmSourceConfiguration configuration(&m_log);
    OracleCriteriaBuilder root(configuration, QueryBuilderOracle::getBasicQueryItems());
    Collector child(&root);
    // The child has no column table of its own, so the lookups below must be answered by the root.
    QVERIFY(child.m_basicItems.isEmpty());
    QCOMPARE(child.findExistingFilterField("PartnerTime"), QStringLiteral("ah.partner"));
    // For this column the field to compare with is an expression and not a bare column name.
    QCOMPARE(child.findExistingFilterField("Text"), QStringLiteral("ls.setAsVarchar2(ah.text)"));
    // An extra item for an id that the basic table already knows. The lookup below must prefer it,
    // and must return its second argument, the field for conditions, and not the expression given
    // first.
    root.m_extraQueryItems << converterOracle::QueryItem("ls.x(ah.prio)", "ah.prio2", "p2", "Priority", nullptr, true);
    QCOMPARE(child.findExistingFilterField("Priority"), QStringLiteral("ah.prio2"));
    QVERIFY(child.findExistingFilterField("Nothing").isEmpty());
    // Unlike the lookups above, this one is expected to note the field in the child itself, which
    // the next check confirms.
    QCOMPARE(child.findFilterField("dpElement"), QStringLiteral("el.element_name"));
    QCOMPARE(child.fields().value("dpElement"), QStringLiteral("el.element_name"));
}

void OracleCriteriaTest::wildcardConversions_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("regExp");
    // True in the rows whose expression contains a backslash, false in those that need none.
    QTest::addColumn<bool>("needsEscape");
    QTest::addColumn<QStringList>("warnings");

    // A plus is an ordinary character in the pattern but an operator in a regular expression, so
    // it gets a backslash. The anchors are needed because a regular expression otherwise matches
    // anywhere inside a text.
    QTest::newRow("specials") << "ah.panel" << "a+b?" << R"(^a\+b.$)" << true << QStringList();
    // The same pattern as above with another column: the column expression decides that two quotes
    // are expected at either end of the text.
    QTest::newRow("several languages") << "ls.setAsVarchar2(ah.text)" << "a+b?" << R"(^''a\+b.''$)" << true
                                       << QStringList();
    // The warning concerns the leading star; the one at the end is converted without comment.
    QTest::newRow("leading wildcard") << "ah.panel" << "*a*" << "^.*a.*$" << false
                                      << QStringList{"string pattern starts with wildcard '*a*'"};
    // An escaped star is written the same way in both notations, so it is carried over as it
    // stands.
    QTest::newRow("escaped wildcard") << "ah.panel" << R"(a\*)" << R"(^a\*$)" << true << QStringList();
    // As the in-memory filter reads it: a backslash before a letter stands for itself.
    QTest::newRow("backslash before a letter") << "ah.panel" << R"(\a)" << R"(^\\a$)" << true << QStringList();
    // The backslash at the end has nothing to escape and stands for itself, which a regular
    // expression writes as two.
    QTest::newRow("final escape") << "ah.panel" << R"(a\)" << R"(^a\\$)" << true << QStringList();
    // The dot inside the set stays as it is, because it has no special meaning there; the star
    // outside becomes .* as usual.
    QTest::newRow("bracket expression") << "ah.panel" << "[a.]*" << "^[a.].*$" << false << QStringList();
    // Without a closing bracket this is no set. The bracket must be escaped, or the expression
    // would not compile.
    QTest::newRow("unclosed bracket") << "ah.panel" << "a[b" << R"(^a\[b$)" << true << QStringList();
    // Inside the set the star and the question mark are members and must not become .* and a dot.
    QTest::newRow("wildcards in a bracket expression") << "el.element_name" << "[a*?]x" << "^[a*?]x$" << false
                                                       << QStringList();
}

void OracleCriteriaTest::wildcardConversions()
{
    QFETCH(QString, column);
    QFETCH(QString, pattern);
    QFETCH(QString, regExp);
    QFETCH(bool, needsEscape);
    QFETCH(QStringList, warnings);

    const OracleValueFilter::WildcardConversionResult result = regExpOf(column, pattern);
    QCOMPARE(result.pattern, regExp);
    QCOMPARE(result.needsEscape, needsEscape);
    // Holds for the sets too: unlike LIKE, a regular expression can write them.
    QVERIFY(result.convertible);
    QCOMPARE(result.warnings, warnings);
    // An empty pattern gives an empty expression and not ^$, which would select empty texts.
    QVERIFY(regExpOf(column, QString()).pattern.isEmpty());
}

void OracleCriteriaTest::bracketExpressionsSelectWhatTheFilterPasses_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("regExp");
    // The texts the expression selects where the in-memory filter has no reading of
    // the pattern (it does not compile there); empty where it has one, which the
    // expression must then agree with.
    QTest::addColumn<QStringList>("withoutReading");

    QTest::newRow("a leading ^ negates") << "[^x]" << "^[^x]$" << QStringList();
    // Some wildcard notations negate with an exclamation mark. Here it is a member, so [!x]
    // selects "!" and "x".
    QTest::newRow("a leading ! is one of the set") << "[!x]" << "^[!x]$" << QStringList();
    QTest::newRow("a dot in a set is a dot") << "[a.]*" << "^[a.].*$" << QStringList();
    QTest::newRow("a backslash in a set is one of it") << R"(x[a\])" << R"(^x[a\]$)" << QStringList();
    // The set holds the backslash and the star, followed by one character of any kind: the samples
    // \a and *a match.
    QTest::newRow("a backslash in a set escapes nothing") << R"([\*]?)" << R"(^[\*].$)" << QStringList();
    QTest::newRow("a closing bracket first is one of the set") << "[]a]" << "^[]a]$" << QStringList();
    // After the negating ^ a closing bracket still counts as the first member, so the set means
    // one character that is neither ] nor a.
    QTest::newRow("a closing bracket after the negation") << "[^]a]" << "^[^]a]$" << QStringList();
    QTest::newRow("a ^ later in the set is one of it") << "[a^]" << "^[a^]$" << QStringList();
    // The sample +.b shows the parts working together: + from the set, the dot for the question
    // mark, and b as a character other than a.
    QTest::newRow("sets beside wildcards and specials") << "*[+.]?[^a]" << R"(^.*[+.].[^a]$)" << QStringList();
    // The filter cannot read a lone bracket, so the selected samples are written down here instead
    // of being taken from it.
    QTest::newRow("a lone opening bracket is a literal") << "[" << R"(^\[$)" << QStringList{"["};
    QTest::newRow("an unclosed bracket after a set") << "[ab]*[x" << R"(^[ab].*\[x$)" << QStringList{"a[x", "ab[x"};
}

void OracleCriteriaTest::bracketExpressionsSelectWhatTheFilterPasses()
{
    QFETCH(QString, pattern);
    QFETCH(QString, regExp);
    QFETCH(QStringList, withoutReading);

    const OracleValueFilter::WildcardConversionResult result = regExpOf("ah.panel", pattern);
    QCOMPARE(result.pattern, regExp);
    QVERIFY(result.convertible);

    // The samples hold the special characters alone and in pairs, so that one read wrongly changes
    // the selection in some row.
    const QStringList samples{"",   "x",  "y",  "a",   "b",   ".",   "\\", "!",    "^",   "]",   "[",
                              "*",  "?",  "+",  "ab",  "a.",  "aa",  "x\\", "xa",  "ax",  "a]",  "]a",
                              "+a", "+.b", "a[x", "ab[x", "[x", "x[", ".?a", "ba.a", "*a", "\\a"};
    const QStringList selected = posixMatching(result.pattern, samples);
    const WildcardConfig wildcards(&m_log);
    ValueFilterStringPattern filter(wildcards, PropertyId::Panel, Constants::This, true);
    // setFilterText() returns false for a pattern the filter cannot read. The row says whether
    // that is expected, which keeps the comparison below from relying on an unusable filter.
    QCOMPARE(filter.setFilterText(pattern), withoutReading.isEmpty());
    // Where the filter can read the pattern, its own result is the expectation, so database and
    // memory are held to the same answer and not to a list written by hand.
    QCOMPARE(selected, withoutReading.isEmpty() ? memoryMatching(filter, samples) : withoutReading);
}

void OracleCriteriaTest::likePatternsSelectWhatTheFilterPasses_data()
{
    QTest::addColumn<QString>("pattern");
    // The LIKE pattern; empty where the pattern is left to the filtering in memory.
    QTest::addColumn<QString>("like");
    // What the in-memory filter passes of the samples; unset where it has no
    // reading of the pattern (it does not compile there).
    QTest::addColumn<QStringList>("passes");

    // The filter reads these as bracket expressions: they stay in memory.
    QTest::newRow("a backslash is one of the set (was LIKE [])") << R"([\])" << QString() << QStringList{"\\"};
    // The pattern is x followed by a or a backslash, and those are the two samples that pass.
    QTest::newRow("a backslash after a member (was LIKE x[a])") << R"(x[a\])" << QString()
                                                                << QStringList{"xa", "x\\"};
    QTest::newRow("a closing bracket first (was LIKE []a])") << "[]a]" << QString() << QStringList{"a", "]"};
    QTest::newRow("a closing bracket alone (was LIKE []])") << "[]]" << QString() << QStringList{"]"};
    // The second character must be ] or a and the star takes the rest, so "x]]" passes and "x[]"
    // does not.
    QTest::newRow("a closing bracket first, then a wildcard (was LIKE x[]a]%)")
        << "x[]a]*" << QString() << QStringList{"xa", "x]", "x]]", "xab"};
    QTest::newRow("a set") << "[ab]" << QString() << QStringList{"a", "b"};
    // A set stands for exactly one character, negated or not, so neither the empty sample nor the
    // longer ones pass.
    QTest::newRow("a negated set") << "[^a]" << QString() << QStringList{"b", "x", "]", "[", "\\", "*", "?"};
    // What the filter reads without a set goes into the query, read as the filter reads it.
    QTest::newRow("escaped brackets") << R"(\[x\])" << "[x]" << QStringList{"[x]"};
    QTest::newRow("escaped wildcards") << R"(a\*\?)" << "a*?" << QStringList{"a*?"};
    // The sample "ab" does not pass, because the question mark asks for one more character after
    // the b.
    QTest::newRow("wildcards") << "a*b?" << "a%b_" << QStringList{"ab]", "axb]", "abx"};
    // The sample "1a" is there for this row: without the backslashes the LIKE pattern 1%_ would
    // select it.
    QTest::newRow("characters of LIKE") << "1%_" << R"(1\%\_)" << QStringList{"1%_"};
    QTest::newRow("a backslash before a letter") << R"(\a)" << R"(\\a)" << QStringList{"\\a"};
    // Neither backslash stands before a wildcard or bracket, so both are literal, and doubling
    // them makes four.
    QTest::newRow("two backslashes") << R"(\\)" << R"(\\\\)" << QStringList{"\\\\"};
    // The first backslash is literal and the second escapes the star. The LIKE pattern is an
    // escaped backslash and a plain star, which selects the text \*.
    QTest::newRow("two backslashes before a wildcard") << R"(\\*)" << R"(\\*)" << QStringList{"\\*"};
    QTest::newRow("a final backslash") << R"(a\)" << R"(a\\)" << QStringList{"a\\"};
    // The filter cannot read these; what the query selects is filtered in memory.
    QTest::newRow("empty brackets") << "x[]" << "x[]" << QStringList{"<no reading>"};
    QTest::newRow("an unclosed bracket") << "a[b" << "a[b" << QStringList{"<no reading>"};
}

void OracleCriteriaTest::likePatternsSelectWhatTheFilterPasses()
{
    QFETCH(QString, pattern);
    QFETCH(QString, like);
    QFETCH(QStringList, passes);

    const OracleValueFilter::WildcardConversionResult result = likeOf("ah.panel", pattern);
    // An empty like column is how a row says that the pattern stays in memory, so flag and pattern
    // are checked against the same value.
    QCOMPARE(result.convertible, !like.isEmpty());
    QCOMPARE(result.pattern, like);

    const QStringList samples{"",    "a",   "b",    "x",   "]",   "[",   "\\",  "*",   "?",   "ab",  "xa",
                              "x]",  "x\\", "[x]", "a*?", "a*",  "ab]", "axb]", "abx", "1%_", "1a", "\\a",
                              "\\\\", "\\*", "a\\", "x]]", "xab", "x[]", "a[b", "[]", "x\\]"};
    const WildcardConfig wildcards(&m_log);
    ValueFilterStringPattern filter(wildcards, PropertyId::Panel, Constants::This, true);
    // The answer is kept, because for a pattern without a reading the filter must not be asked;
    // the marker from the data takes the place of its result.
    const bool read = filter.setFilterText(pattern);
    QCOMPARE(read ? memoryMatching(filter, samples) : QStringList{"<no reading>"}, passes);
    // The query selects exactly what the filter passes.
    if (result.convertible && read)
        QCOMPARE(likeMatching(result.pattern, samples), passes);
}

void OracleCriteriaTest::randomPatternsSelectWhatTheFilterPasses()
{
    // Patterns of literals, escapes, wildcards and bracket expressions in any mix,
    // compared with the in-memory filter on every short text and on random ones:
    // the regular expression always, the LIKE pattern where the pattern goes into
    // the query. The seed can be given to repeat a run.
    const quint32 seed = qEnvironmentVariableIsSet("PATTERN_SEED") ? quint32(qEnvironmentVariableIntValue("PATTERN_SEED"))
                                                                    : 20240611u;
    // The same seed gives the same sequence of draws. Adding or removing a draw in the loops below
    // changes the patterns and texts that follow it, so a noted seed then no longer repeats its
    // run.
    QRandomGenerator random(seed);
    // bounded() excludes its upper limit, so the index stays inside the text, which must not be
    // empty.
    const auto pick = [&random](const QString& from) { return from.at(random.bounded(from.size())); };
    // Escapes such as \* are single entries, so they are drawn whole. A lone backslash can still
    // end up before whatever token comes next and then form an escape with it.
    const QStringList literals{"a", "x", ".", "^", "!", "+", "%", "_", "\\", "\\\\", "\\*", "\\?", "\\[", "\\]", "[]",
                               "]"};
    // The empty text, 6 single characters and 36 pairs: 43 texts that are tried with each pattern
    // the filter can read.
    QStringList shortTexts{QString()};
    for (const QChar c : QStringLiteral("ax\\][*")) {
        shortTexts << QString(c);
        for (const QChar d : QStringLiteral("ax\\][*"))
            shortTexts << QString(c) + d;
    }
    const WildcardConfig wildcards(&m_log);
    ValueFilterStringPattern filter(wildcards, PropertyId::Panel, Constants::This, true);
    int compared = 0;
    int inQuery = 0;
    int inMemory = 0;
    for (int round = 0; round < 1500; ++round) {
        QString pattern;
        // One to four tokens, drawn in equal shares from literals, wildcards and sets.
        const int tokens = 1 + random.bounded(4);
        for (int t = 0; t < tokens; ++t) {
            switch (random.bounded(3)) {
            case 0:
                pattern += literals.at(random.bounded(literals.size()));
                break;
            case 1:
                pattern += pick(QStringLiteral("*?"));
                break;
            default: {
                // A set: a negation, a closing bracket as first member, further members
                // (at least one when there is no first one); "[" stays out, as the
                // database would read "[." as the start of a collating element.
                pattern += '[';
                if (random.bounded(4) == 0)
                    pattern += '^';
                const bool closingFirst = random.bounded(5) == 0;
                if (closingFirst)
                    pattern += ']';
                // One to three members, or none to two after a closing bracket that already is a
                // member; a set without members would not be closed by the bracket added below.
                const int members = (closingFirst ? 0 : 1) + random.bounded(3);
                for (int m = 0; m < members; ++m)
                    pattern += pick(QStringLiteral("ax.\\^!*?"));
                pattern += ']';
            }
            }
        }
        // A pattern without a reading gives no result to compare with, so the round ends before
        // texts are drawn.
        if (!filter.setFilterText(pattern))
            continue;
        // The database reads "[." in a set as the start of a collating element,
        // which the regular expression does not write otherwise: such patterns
        // (from "[]" before a set) are compared for LIKE only.
        const bool regExpCompared = !pattern.contains(QStringLiteral("[."));
        const QString expression = regExpOf("ah.panel", pattern).pattern;
        // Compiled once per pattern, as it is then applied to more than 80 texts.
        const PosixExpression compiled(expression);
        // A failure to compile is accepted just for the patterns with "[.", whose regular
        // expression is not compared below. The message names the seed so that the run can be
        // repeated.
        QVERIFY2(compiled.isCompiled() || !regExpCompared,
                 qPrintable(QStringLiteral("pattern %1 gave %2 (seed %3)").arg(pattern, expression).arg(seed)));
        const OracleValueFilter::WildcardConversionResult like = likeOf("ah.panel", pattern);
        // The conditional picks which counter to raise; both are checked at the end.
        ++(like.convertible ? inQuery : inMemory);
        QStringList texts = shortTexts;
        // Adds 40 random texts of up to five characters to the 43 short ones. Their characters
        // include % and _, so that a wildcard of LIKE left without its escape would show.
        for (int t = 0; t < 40; ++t) {
            QString text;
            const int length = random.bounded(6);
            for (int c = 0; c < length; ++c)
                text += pick(QStringLiteral("ax.\\^![]*?+b%_"));
            texts << text;
        }
        for (const QString& text : texts) {
            const bool passed = filter.isValueMatch(text);
            const bool selected = compiled.matches(text);
            // Text by text, the query must select exactly what the filter passes: a row too many
            // would merely cost time, but one too few would be lost for the screen.
            QVERIFY2(selected == passed || !regExpCompared,
                     qPrintable(QStringLiteral("pattern %1, expression %2, text '%3': selected %4 (seed %5)")
                                    .arg(pattern, expression, text)
                                    .arg(selected)
                                    .arg(seed)));
            if (like.convertible) {
                // Keeps an invalid LIKE pattern apart from one that does not match; otherwise it
                // could agree with a filter that rejects the text.
                bool invalid = false;
                const bool liked = likeSelects(like.pattern, text, invalid);
                QVERIFY2(!invalid && liked == passed,
                         qPrintable(QStringLiteral("pattern %1, LIKE %2, text '%3': selected %4 (seed %5)")
                                        .arg(pattern, like.pattern, text)
                                        .arg(invalid ? QStringLiteral("invalid") : QString::number(liked))
                                        .arg(seed)));
            }
            // Counts texts and not patterns. At 83 texts per pattern, the limit of 50000 below
            // asks for at least 603 readable patterns out of the 1500 rounds.
            ++compared;
        }
    }
    // Both ways are common, so that the comparison means something.
    QVERIFY2(compared > 50000 && inQuery > 200 && inMemory > 200,
             qPrintable(QStringLiteral("seed %1: %2 compared, %3 in the query, %4 in memory")
                            .arg(seed)
                            .arg(compared)
                            .arg(inQuery)
                            .arg(inMemory)));
}

// Runs the test slots with a core application, so no display is needed. The include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(OracleCriteriaTest)
#include "tst_oraclecriteria.moc"
