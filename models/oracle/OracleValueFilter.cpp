#include "OracleValueFilter.h"

#include "AlarmInstance.h"
#include "AlarmSourceConfiguration.h"
#include "FilterRuleComparable.h"
#include "FilterRuleRange.h"
#include "MsgLoggingMessage.h"
#include "PropertyId.h"
#include "ValueFilter.h"
#include "ValueFilterDate.h"
#include "ValueFilterFixed.h"
#include "ValueFilterFixedMulti.h"
#include "ValueFilterNumbers.h"
#include "ValueFilterSingleValue.h"
#include "ValueFilterStringPattern.h"
#include "WildcardConfig.h"

#include <algorithm>

const QChar OracleValueFilter::m_openBracket = QLatin1Char('[');
const QChar OracleValueFilter::m_closeBracket = QLatin1Char(']');
const QChar OracleValueFilter::m_wildcardAny = QLatin1Char('*');
const QChar OracleValueFilter::m_wildcardOne = QLatin1Char('?');
const QChar OracleValueFilter::m_escape = QLatin1Char('\\');

namespace
{
// The first time that a time column shows: the archive writes the epoch where
// there is no time, and the screen shows no time before this one.
const QDateTime& firstShownTime()
{
    static const QDateTime time(QDate(1970, 1, 1), QTime(0, 0, 1), Qt::UTC);
    return time;
}

// A date condition on a time column, deciding the rows that show no time (NULL,
// and the times before the first shown one) as the in-memory filter decides no
// value (see decideNullRows): rowsWithoutTimePass tells whether it passes no
// value; holdsBefore and failsBefore whether the condition itself is true, or
// false, for every time before the first shown one. Where it is neither, the
// condition is made to leave those times to the NULL rule.
QString decideRowsWithoutTime(const QString& column, const QString& condition, bool include,
                              bool rowsWithoutTimePass, bool holdsBefore, bool failsBefore)
{
    const QString shown = QStringLiteral("TO_TIMESTAMP('%1', '%2')")
                              .arg(firstShownTime().toString(converterOracle::getQtTimeFmt()),
                                   converterOracle::getOraTimeFmt());
    if (include && rowsWithoutTimePass) {
        if (holdsBefore)
            return QStringLiteral("(%1 OR %2 IS NULL)").arg(condition, column);
        return QStringLiteral("(%1 OR %2 IS NULL OR %2 < %3)").arg(condition, column, shown);
    }
    if (include)
        return failsBefore ? condition : QStringLiteral("(%1 >= %2 AND %3)").arg(column, shown, condition);
    if (rowsWithoutTimePass)
        return holdsBefore ? condition : QStringLiteral("(%1 OR %2 < %3)").arg(condition, column, shown);
    if (failsBefore)
        return QStringLiteral("(%1 IS NOT NULL AND %2)").arg(column, condition);
    return QStringLiteral("(%1 IS NOT NULL AND %1 >= %2 AND %3)").arg(column, shown, condition);
}

// Whether the pattern is made of "*" alone: it passes every text, the empty text
// of an absent value too, which no LIKE selects (NULL is never LIKE anything).
bool passesEveryText(const QString& pattern)
{
    const QVector<WildcardConfig::PatternPiece> pieces = WildcardConfig::readPattern(pattern);
    return !pieces.isEmpty() &&
           std::all_of(pieces.begin(), pieces.end(), [](const WildcardConfig::PatternPiece& piece) {
               return piece.kind == WildcardConfig::PatternPiece::AnyChars;
           });
}

// Whether a LIKE can select on a column of texts in several languages
// ("'text1','text2'") exactly the rows whose first text, the one shown, the
// pattern matches: literals up to a final "*" (see buildFirstLanguageClause).
// The final "*" takes the other languages; any other wildcard could match
// across the "','" between two languages, and no first text holds that
// separator. Nor may the literals end with a quote or with "',": the separator
// would then start within them ("'P'%" selects "'P','xmp'", whose first text
// is "P"), and a quote that ends the text is not shown either.
bool selectsFirstLanguageOnly(const QString& pattern)
{
    const QVector<WildcardConfig::PatternPiece> pieces = WildcardConfig::readPattern(pattern);
    QString literals;
    int next = 0;
    while (next < pieces.size() && pieces.at(next).kind == WildcardConfig::PatternPiece::Literal)
        literals += pieces.at(next++).text;
    if (next == pieces.size() || literals.contains(QLatin1String("','")))
        return false;
    if (literals.endsWith(QLatin1Char('\'')) || literals.endsWith(QLatin1String("',")))
        return false;
    for (; next < pieces.size(); ++next) {
        if (pieces.at(next).kind != WildcardConfig::PatternPiece::AnyChars)
            return false;
    }
    return true;
}

// Whether the value is a number rather than a text or nothing.
bool isNumber(const QVariant& value)
{
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

QString sqlStringLiteral(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}
}

OracleValueFilter::OracleValueFilter(const OracleCriteriaData* parent)
    : OracleCriteriaData(parent)
    , m_chain(nullptr)
{
}

OracleValueFilter::~OracleValueFilter() = default;

QueryCriteriaData::ConversionResult OracleValueFilter::processValueFilter(
    const QueryValueFilterChain<OracleValueFilter>& chain, const QSharedPointer<ValueFilter>& filter, bool include,
    QStringList& warnings)
{
    // Conditions on the partner, came or went values are left to memory.
    if (filter.isNull() || filter->isEmpty() || !filter->isValid() || filter->getSource() != Constants::This)
        return NoCondition;
    m_chain = &chain;
    const ConversionResult own = processValueFilter(filter, include, warnings);
    if (own != NotHandled)
        return own;
    return askElementsBehind(&chain, [&](OracleValueFilter& next) {
        return next.processValueFilter(chain, filter, include, warnings);
    });
}

bool OracleValueFilter::buildQueryItems(QString& errorText)
{
    Q_UNUSED(errorText)
    return true;
}

QueryCriteriaData::ConversionResult OracleValueFilter::processValueFilter(const QSharedPointer<ValueFilter>& filter,
                                                                          bool include, QStringList& warnings)
{
    const QString type = filter->getJsonTypeName();
    if (type == ValueFilterDate::jsonTypeName())
        return processValueFilterDate(filter, include, warnings);
    if (type == ValueFilterStringPattern::jsonTypeName())
        return processValueFilterStringPattern(filter, include, warnings);
    if (type == ValueFilterNumbers::jsonTypeName())
        return processValueFilterNumbers(filter, include, warnings);
    if (type == ValueFilterFixedMulti::jsonTypeName())
        return processValueFilterFixedMulti(filter, include, warnings);
    if (type == ValueFilterSingleValue::jsonTypeName())
        return processValueFilterSingleValue(filter, include, warnings);
    // Kinds the built-in translation does not know may be known to a later element.
    const ConversionResult behind = askElementsBehind(m_chain, [&](OracleValueFilter& element) {
        return element.processValueFilter(filter, include, warnings);
    });
    if (behind != NotHandled)
        return behind;
    MSG_LOG(this, MsgLoggerEnums::Warning) << "unexpected value filter type for query: " << type;
    return NotHandled;
}

const QString OracleValueFilter::findFilterField(const QString& propertyId)
{
    QString expression = findExistingFilterField(propertyId);
    if (!expression.isEmpty())
        return expression;
    expression = addNewFilterField(propertyId);
    if (expression.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "Don't know how to filter alarm property " << propertyId << " in query";
    } else {
        m_filterFields.insert(propertyId, expression);
    }
    return expression;
}

QString OracleValueFilter::addNewFilterField(const QString& propertyId)
{
    if (propertyId == PropertyId::SystemName)
        return addFilterFieldForSystemName(propertyId);
    if (propertyId == PropertyId::DpElement)
        return addFilterFieldForDpElement(propertyId);
    QString expression;
    askElementsBehind(m_chain, [&](OracleValueFilter& element) {
        expression = element.addNewFilterField(propertyId);
        return expression.isEmpty() ? NotHandled : Converted;
    });
    return expression.isEmpty() ? QString() : expression;
}

QString OracleValueFilter::addFilterFieldForSystemName(const QString& propertyId)
{
    Q_UNUSED(propertyId)
    // The element sub-query joins the systems table as "syst"; the alert query
    // sees the name as a column of the sub-query.
    m_extraElementItems.append(converterOracle::QueryItem(QStringLiteral("syst.sys_name"), QString(),
                                                          QStringLiteral("sys_name"), QString(), nullptr, true));
    return QStringLiteral("el.sys_name");
}

QString OracleValueFilter::addFilterFieldForDpElement(const QString& propertyId)
{
    Q_UNUSED(propertyId)
    return QStringLiteral("el.element_name");
}

QString OracleValueFilter::newParameterName(const QString& base)
{
    static int number = 0;
    ++number;
    return QStringLiteral(":Par_%1_%2").arg(base).arg(number);
}

void OracleValueFilter::addQueryWarning(const QStringList& newWarnings, QStringList& warnings)
{
    for (const QString& warning : newWarnings) {
        if (!warnings.contains(warning))
            warnings.append(warning);
    }
}

bool OracleValueFilter::isMultiLanguageColumn(const QString& column)
{
    return column.contains(QLatin1String("ls.setAsVarchar2"), Qt::CaseInsensitive);
}

QString OracleValueFilter::withoutTrimmedEnds(const QString& column, QMap<QString, QVariant>& binds)
{
    const QString characters = newParameterName(QStringLiteral("trimmed"));
    binds.insert(characters, trimmedCharacters());
    return QStringLiteral("LTRIM(RTRIM(%1, %2), %2)").arg(column, characters);
}

const QString& OracleValueFilter::trimmedCharacters()
{
    static const QString characters = [] {
        QString text;
        for (uint code = 0; code <= 0xFFFF; ++code) {
            const QChar character(static_cast<ushort>(code));
            if (character.isSpace())
                text.append(character);
        }
        return text;
    }();
    return characters;
}

bool OracleValueFilter::shownValue(const QString& propertyId, const QString& column, const QVariant& raw,
                                   QVariant& shown) const
{
    const converterOracle::QueryItem* item = findQueryItem(propertyId, column);
    if (item == nullptr)
        return false;
    // A column without converter gives the alarm no value.
    shown = QVariant();
    if (item->converterFunction != nullptr) {
        // An alarm without log buffer: a value the converter refuses is no error here.
        const AlarmInstance scratch(nullptr, Constants::ArchiveOracle);
        shown = item->converterFunction(*item, raw, scratch).getProperty(propertyId, Qt::DisplayRole, false);
    }
    return true;
}

OracleValueFilter::Shown OracleValueFilter::shownAs(const QString& propertyId, const QString& column) const
{
    const converterOracle::QueryItem* item = findQueryItem(propertyId, column);
    if (item == nullptr) {
        // The names of the element sub-query are shown as the archive holds them.
        if ((propertyId == PropertyId::SystemName && column == QLatin1String("el.sys_name")) ||
            (propertyId == PropertyId::DpElement && column == QLatin1String("el.element_name")))
            return Shown::ColumnText;
        return Shown::Unknown;
    }
    const converterOracle::ConverterFunction converter = item->converterFunction;
    if (converter == nullptr)
        return Shown::Nothing;
    if (converter == &converterOracle::stringFromRaw || converter == &converterOracle::langStringFromRaw)
        return Shown::ColumnText;
    if (converter == &converterOracle::intFromRaw)
        return Shown::Integer;
    if (converter == &converterOracle::timeFromRaw)
        return Shown::Time;
    if (converter == &converterOracle::ackStateFromRaw || converter == &converterOracle::alarmDirFromRaw ||
        converter == &converterOracle::boolFromRaw)
        return Shown::OwnText;
    return Shown::Unknown;
}

QString OracleValueFilter::decideNullRows(const QSharedPointer<ValueFilter>& filter, const QString& column,
                                          const QString& condition, bool include, const QString& tested) const
{
    // Every condition here is unknown for NULL in the column. An include set
    // selects no row whose condition is unknown, as if the filter did not pass
    // it; under the NOT of an exclude set, unknown excludes the row, as if the
    // filter passed it.
    QVariant shown;
    if (!shownValue(filter->getValueId(), column, QVariant(), shown))
        return condition;
    return decideNullRows(tested.isEmpty() ? column : tested, condition, include, filter->isValueMatch(shown));
}

QString OracleValueFilter::decideNullRows(const QString& column, const QString& condition, bool include,
                                          bool nullRowsPass)
{
    if (include && nullRowsPass)
        return QStringLiteral("(%1 OR %2 IS NULL)").arg(condition, column);
    if (!include && !nullRowsPass)
        return QStringLiteral("(%1 IS NOT NULL AND %2)").arg(column, condition);
    return condition;
}

OracleValueFilter::WildcardConversionResult OracleValueFilter::unixWildCardToOracleLike(const QString& column,
                                                                                       const QString& pattern) const
{
    WildcardConversionResult result;
    if (pattern.isEmpty()) {
        result.convertible = true;
        return result;
    }
    // Read as the in-memory filter reads it. LIKE has no bracket expressions; what
    // the filter cannot read at all (an unclosed "[") stands for itself.
    const QVector<WildcardConfig::PatternPiece> pieces = WildcardConfig::readPattern(pattern);
    for (const WildcardConfig::PatternPiece& piece : pieces) {
        if (piece.kind == WildcardConfig::PatternPiece::BracketExpression) {
            MSG_LOG(this, MsgLoggerEnums::Info)
                << "can't convert wildcard to ORACLE LIKE because of [...] in wildcard: " << pattern;
            return result;
        }
    }
    result.convertible = true;
    QString text;
    bool leadingWildcard = false;
    for (const WildcardConfig::PatternPiece& piece : pieces) {
        switch (piece.kind) {
        case WildcardConfig::PatternPiece::AnyChars:
        case WildcardConfig::PatternPiece::OneChar:
            if (text.isEmpty())
                leadingWildcard = true;
            text.append(piece.kind == WildcardConfig::PatternPiece::AnyChars ? QLatin1Char('%') : QLatin1Char('_'));
            break;
        default: {
            const QChar c = piece.text.at(0);
            if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == m_escape) {
                text.append(m_escape);
                result.needsEscape = true;
            }
            text.append(c);
        }
        }
    }
    result.pattern = isMultiLanguageColumn(column) ? QStringLiteral("'%1'").arg(text) : text;
    if (leadingWildcard)
        result.warnings.append(QStringLiteral("string pattern starts with wildcard '%1'").arg(pattern));
    return result;
}

const QString OracleValueFilter::buildLikeClause(const QString& column, const QSharedPointer<ValueFilter>& filter,
                                                 WildcardConversionResult& conversion) const
{
    // The database takes a collation on character data only and refuses the whole
    // statement for one on a number; the digits of a number's text have no case.
    const bool collate = !filter->isMatchCase() && shownAs(filter->getValueId(), column) != Shown::Integer;
    if (collate) {
        const QString warning = QStringLiteral("case-insensitive string pattern for filter on %1").arg(filter->getValueId());
        if (!conversion.warnings.contains(warning))
            conversion.warnings.append(warning);
    }
    QString value;
    if (!conversion.parameterName.isEmpty())
        value = conversion.parameterName;
    else if (!conversion.literal.isEmpty())
        value = conversion.literal;
    else
        value = sqlStringLiteral(conversion.pattern);
    QString clause = QLatin1Char('(') + column + QLatin1Char(' ');
    if (collate)
        clause += QStringLiteral("COLLATE BINARY_CI");
    clause += QStringLiteral(" LIKE ") + value;
    if (conversion.needsEscape)
        clause += QStringLiteral(" ESCAPE '") + m_escape + QLatin1Char('\'');
    return clause + QLatin1Char(')');
}

OracleValueFilter::WildcardConversionResult OracleValueFilter::unixWildcardToOracleRegExp(const QString& pattern) const
{
    // What a literal character must be escaped for in the regular expression.
    static const QString literalSpecial = QStringLiteral("*+?|^$.(){}[]\\");
    WildcardConversionResult result;
    result.convertible = true;
    if (pattern.isEmpty())
        return result;
    // Read as the in-memory filter reads it; what it cannot read at all (an
    // unclosed "[") stands for itself.
    const QVector<WildcardConfig::PatternPiece> pieces = WildcardConfig::readPattern(pattern);
    QString text;
    bool leadingWildcard = false;
    for (const WildcardConfig::PatternPiece& piece : pieces) {
        switch (piece.kind) {
        case WildcardConfig::PatternPiece::AnyChars:
        case WildcardConfig::PatternPiece::OneChar:
            if (text.isEmpty())
                leadingWildcard = true;
            text.append(piece.kind == WildcardConfig::PatternPiece::AnyChars ? QStringLiteral(".*")
                                                                             : QStringLiteral("."));
            break;
        case WildcardConfig::PatternPiece::BracketExpression:
            // Copied as it stands: inside a bracket expression the database takes
            // every character for itself, the escape character and the wildcards
            // included, as the in-memory filters do; a leading "^" negates the set
            // and a "]" right after it or the "[" is one of the set in both.
            text.append(piece.text);
            break;
        default:
            if (literalSpecial.contains(piece.text)) {
                text.append(m_escape);
                result.needsEscape = true;
            }
            text.append(piece.text);
        }
    }
    result.pattern = text;
    if (leadingWildcard)
        result.warnings.append(QStringLiteral("string pattern starts with wildcard '%1'").arg(pattern));
    return result;
}

OracleValueFilter::WildcardConversionResult OracleValueFilter::unixWildcardToOracleRegExp(const QString& column,
                                                                                         const QString& pattern) const
{
    WildcardConversionResult result;
    result.convertible = true;
    if (pattern.isEmpty())
        return result;
    const WildcardConversionResult body = unixWildcardToOracleRegExp(pattern);
    const bool multiLanguage = isMultiLanguageColumn(column);
    result.pattern = QStringLiteral("%1%2%3").arg(multiLanguage ? QStringLiteral("^''") : QStringLiteral("^"),
                                                  body.pattern,
                                                  multiLanguage ? QStringLiteral("''$") : QStringLiteral("$"));
    result.warnings = body.warnings;
    result.convertible = body.convertible;
    result.needsEscape = body.needsEscape;
    return result;
}

QString OracleValueFilter::buildFirstLanguageClause(const QString& compared, const QSharedPointer<ValueFilter>& filter,
                                                    const WildcardConversionResult& conversion,
                                                    QMap<QString, QVariant>& binds, QStringList& warnings) const
{
    static const QChar quote = QLatin1Char('\'');
    // The screen drops the quote that the trimmed text starts with and the one it
    // ends with, each only where it stands, and shows the text up to the first
    // "','". For literals L up to a final "*" (which hold no "','" and end with
    // neither "'" nor "',") what it shows starts with L exactly when the text
    // after its leading quote does: the text starts with the quote and L, or
    // (for L that does not start with a quote) with L itself. No closing quote is
    // asked for, so a text stored with anything after it is selected as shown.
    const QString body = conversion.pattern.mid(1, conversion.pattern.size() - 2);
    QStringList starts{quote + body};
    if (!body.startsWith(quote))
        starts << body;
    QStringList clauses;
    for (const QString& start : qAsConst(starts)) {
        WildcardConversionResult like = conversion;
        like.pattern = start;
        like.parameterName = newParameterName(ValueFilterStringPattern::jsonTypeName());
        binds.insert(like.parameterName, QVariant(like.pattern));
        clauses << buildLikeClause(compared, filter, like);
        addQueryWarning(like.warnings, warnings);
    }
    return clauses.size() == 1 ? clauses.first() : QStringLiteral("(%1)").arg(clauses.join(QStringLiteral(" OR ")));
}

QueryCriteriaData::ConversionResult OracleValueFilter::processValueFilterDate(const QSharedPointer<ValueFilter>& filter,
                                                                              bool include, QStringList& warnings)
{
    Q_UNUSED(warnings)
    const ValueFilterDate* date = dynamic_cast<const ValueFilterDate*>(filter.data());
    if (date == nullptr) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "Cast to ValueFilterDate returned NULL for filter of type " << filter->getJsonTypeName();
        return NotHandled;
    }
    const QString column = findFilterField(filter->getValueId());
    if (column.isEmpty())
        return NotHandled;
    // Only a time column compares with a time: the database would convert the
    // value of any other for each row, and fail the whole statement on the first
    // it cannot read, while memory compares what the screen shows.
    if (shownAs(filter->getValueId(), column) != Shown::Time)
        return NoCondition;
    // The dates are the instants the filter compares in memory; "between" takes
    // them in either order, as the filter does.
    QDateTime earlier = date->getFirstInstant();
    QDateTime later = date->getSecondInstant();
    if (date->getComparisonMethod() == ValueFilterDate::Between && later < earlier)
        std::swap(earlier, later);
    // The archive's time stamps are UTC, like the query's time range.
    const QString first = earlier.toUTC().toString(converterOracle::getQtTimeFmt());
    const QString second = later.toUTC().toString(converterOracle::getQtTimeFmt());
    const QString& format = converterOracle::getOraTimeFmt();
    // Whether the filter passes a row without time, and what the condition
    // selects of the times before the first shown one.
    const bool rowsWithoutTimePass = filter->isValueMatch(QVariant());
    const bool fromFirstShown = earlier >= firstShownTime();
    switch (date->getComparisonMethod()) {
    case 1:
        if (!date->getFirstDate().isValid())
            return NotHandled;
        m_positiveParts << decideRowsWithoutTime(
            column, QStringLiteral("(%1 < TO_TIMESTAMP('%2', '%3'))").arg(column, first, format), include,
            rowsWithoutTimePass, fromFirstShown, false);
        return Converted;
    case 2:
        if (!date->getFirstDate().isValid())
            return NotHandled;
        m_positiveParts << decideRowsWithoutTime(
            column, QStringLiteral("(%1 > TO_TIMESTAMP('%2', '%3'))").arg(column, first, format), include,
            rowsWithoutTimePass, false, fromFirstShown);
        return Converted;
    case 3:
        if (!date->getFirstDate().isValid() || !date->getSecondDate().isValid())
            return NotHandled;
        m_positiveParts << decideRowsWithoutTime(
            column,
            QStringLiteral("(%1 BETWEEN TO_TIMESTAMP('%2', '%3') AND TO_TIMESTAMP('%4', '%3'))")
                .arg(column, first, format, second),
            include, rowsWithoutTimePass, false, fromFirstShown);
        return Converted;
    case 0:
        MSG_LOG(this, MsgLoggerEnums::Warning) << "unexpected comparison method NotInUse for ValueFilterDate";
        return NotHandled;
    default:
        return NotHandled;
    }
}

QueryCriteriaData::ConversionResult OracleValueFilter::processValueFilterStringPattern(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    const ValueFilterStringPattern* patterns = dynamic_cast<const ValueFilterStringPattern*>(filter.data());
    if (patterns == nullptr) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "Cast to ValueFilterStringPattern returned NULL for filter of type " << filter->getJsonTypeName();
        return NotHandled;
    }
    const QString column = findFilterField(filter->getValueId());
    if (column.isEmpty())
        return NotHandled;
    // A pattern matches the text that the screen shows: it can only go into the
    // query where that is the column's own text (or the text of its integer).
    // A time, "Yes" for 1 or "CAME" for 1 are the screen's texts, the columns
    // hold other values (and a time's text would be the database's own).
    const Shown shown = shownAs(filter->getValueId(), column);
    if (showsOwnText(filter->getValueId()) || (shown != Shown::ColumnText && shown != Shown::Integer))
        return NoCondition;
    // The statement selects by the patterns the filter reads; a pattern it drops
    // passes nothing in memory and selects nothing here either.
    const QVector<QString> read = patterns->getReadPatterns();
    // One pattern that passes every value makes the filter pass every row.
    if (std::any_of(read.begin(), read.end(), passesEveryText))
        return Converted;
    const bool multiLanguage = isMultiLanguageColumn(column);
    QStringList alternatives;
    QMap<QString, QVariant> binds;
    // The screen shows the first language of a text of several languages once
    // it has trimmed the stored text: the LIKE compares the trimmed text, so that
    // a text stored with blanks around it is selected as the filter passes it.
    const QString compared = multiLanguage ? withoutTrimmedEnds(column, binds) : column;
    // The archive's texts for no value are shown as no value: a LIKE must not
    // select them unless the filter passes that. A LIKE reads the texts of
    // several languages without their outer quotes.
    for (const QString& nullText : converterOracle::getNullTexts()) {
        QVariant shown;
        if (!shownValue(filter->getValueId(), column, nullText, shown))
            break;
        const QString liked = multiLanguage ? nullText.mid(1, nullText.size() - 2) : nullText;
        if (filter->isValueMatch(liked) != filter->isValueMatch(shown))
            return NotHandled;
    }
    // Nothing is kept unless every pattern goes into the query, each selecting
    // exactly what it passes: the statement's row limit counts on that.
    QStringList patternWarnings;
    for (const QString& pattern : read) {
        WildcardConversionResult result = unixWildCardToOracleLike(column, pattern);
        if (!result.convertible)
            return NotHandled;
        if (!result.pattern.isEmpty() && multiLanguage) {
            if (!selectsFirstLanguageOnly(pattern))
                return NotHandled;
            alternatives << buildFirstLanguageClause(compared, filter, result, binds, patternWarnings);
        } else if (!result.pattern.isEmpty()) {
            result.parameterName = newParameterName(ValueFilterStringPattern::jsonTypeName());
            binds.insert(result.parameterName, QVariant(result.pattern));
            alternatives << buildLikeClause(compared, filter, result);
        }
        addQueryWarning(result.warnings, patternWarnings);
    }
    // Without a condition the statement binds nothing of the filter either.
    if (!alternatives.isEmpty()) {
        m_positiveParts << decideNullRows(
            filter, column, QStringLiteral("(%1)").arg(alternatives.join(QStringLiteral(" OR "))), include, compared);
        for (auto it = binds.constBegin(); it != binds.constEnd(); ++it)
            m_bindParameters.insert(it.key(), it.value());
    }
    addQueryWarning(patternWarnings, warnings);
    return Converted;
}

QueryCriteriaData::ConversionResult OracleValueFilter::processValueFilterNumbers(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    Q_UNUSED(warnings)
    const ValueFilterNumbers* numbers = dynamic_cast<const ValueFilterNumbers*>(filter.data());
    if (numbers == nullptr) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "Cast to ValueFilterNumbers returned NULL for filter of type " << filter->getJsonTypeName();
        return NotHandled;
    }
    const QString column = findFilterField(filter->getValueId());
    if (column.isEmpty())
        return NotHandled;
    // Excluded numbers are decided in memory only, so the conditions of the
    // included ones would select more than the filter passes.
    if (!numbers->getExcludeRules().isEmpty())
        return NotHandled;
    // The filter compares the number that the screen shows. A column shown as a
    // text, or not at all, is compared as 0 in memory (and a text column cannot
    // be compared with a number in the query at all).
    QVariant shown;
    if (!shownValue(filter->getValueId(), column, QVariant(1), shown) || !isNumber(shown))
        return NotHandled;
    const QString base = ValueFilterNumbers::jsonTypeName();
    QStringList alternatives;
    QMap<QString, QVariant> binds;
    for (const QSharedPointer<FilterRule>& rule : numbers->includeRules()) {
        if (const auto* comparison = dynamic_cast<const FilterRuleComparable<double>*>(rule.data())) {
            static const QStringList operators{QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("=")};
            const int method = comparison->getComparisonMethod();
            if (method < 0 || method >= operators.size())
                return NotHandled;
            const QString name = newParameterName(base);
            binds.insert(name, comparison->getValueLimit());
            alternatives << QStringLiteral("(%1 %2 %3)").arg(column, operators.at(method), name);
        } else if (const auto* range = dynamic_cast<const FilterRuleRange<double>*>(rule.data())) {
            const QString low = newParameterName(base);
            const QString high = newParameterName(base);
            binds.insert(low, range->getMin());
            binds.insert(high, range->getMax());
            alternatives << QStringLiteral("(%1 BETWEEN %2 and %3)").arg(column, low, high);
        } else {
            MSG_LOG(this, MsgLoggerEnums::Critical) << "INTERNAL: the rule for filter " << filter->getJsonTypeName()
                                                    << " is neither Comparable nor Range";
            return NotHandled;
        }
    }
    if (!alternatives.isEmpty()) {
        m_positiveParts << decideNullRows(
            filter, column, QStringLiteral("(%1)").arg(alternatives.join(QStringLiteral(" OR "))), include);
    }
    for (auto it = binds.constBegin(); it != binds.constEnd(); ++it)
        m_bindParameters.insert(it.key(), it.value());
    return Converted;
}

QueryCriteriaData::ConversionResult OracleValueFilter::processValueFilterFixedMulti(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    const ValueFilterFixedMulti* multi = dynamic_cast<const ValueFilterFixedMulti*>(filter.data());
    if (multi == nullptr) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "Cast to ValueFilterFixedMulti returned NULL for filter of type " << filter->getJsonTypeName();
        return NotHandled;
    }
    const QString column = findFilterField(filter->getValueId());
    if (column.isEmpty())
        return NotHandled;
    const QList<QSharedPointer<ValueFilterFixed>> members = multi->getFilters();
    bool anyIncluded = false;
    for (const QSharedPointer<ValueFilterFixed>& member : members) {
        // A member without a filter passes every value, and so does the group.
        if (member.isNull() || member->getFilter().isNull())
            return NotHandled;
        anyIncluded = anyIncluded || member->isInclude();
    }
    // No alternative switched on: nothing the OR could express.
    if (!anyIncluded)
        return NotHandled;
    // The inner chains are children of a scratch object, so that what they add
    // is seen by the later members and dropped with it when the group cannot go
    // into the query.
    OracleCriteriaData collected(this);
    QStringList alternatives;
    QStringList memberWarnings;
    // Some member filter waits for the plug-ins' late properties.
    bool delayed = false;
    bool complete = true;
    for (const QSharedPointer<ValueFilterFixed>& member : members) {
        if (!member->isInclude())
            continue;
        const QSharedPointer<ValueFilter>& inner = member->getFilter();
        const QueryValueFilterChain<OracleValueFilter> chain = m_configuration->getOracleCriteriaPlugins(&collected);
        bool added = false;
        for (const QSharedPointer<OracleValueFilter>& entry : chain) {
            entry->clearData();
            const ConversionResult result = entry->processValueFilter(inner, include, memberWarnings);
            delayed = delayed || result == DelayedPostFilter || result == ConvertedDelayedPostFilter;
            if (endsWithoutCondition(result))
                break;
            if (!isConverted(result))
                continue;
            const QString criteria = entry->getQueryCriteria();
            // An alternative without condition would make the OR pass everything
            // while the group in memory does not.
            if (criteria.isEmpty()) {
                complete = false;
                break;
            }
            collected.borrowBasicData(entry.data());
            alternatives << criteria;
            added = true;
        }
        // Left out of the OR, the member would lose the alarms only it accepts.
        if (!added || !complete) {
            complete = false;
            break;
        }
    }
    // When the group cannot go into the query, memory decides it, and has to
    // wait for the late properties if some member needs them.
    if (!complete)
        return delayed ? DelayedPostFilter : NotHandled;
    borrowBasicData(&collected);
    m_positiveParts << QStringLiteral("(%1)").arg(alternatives.join(QStringLiteral(" OR ")));
    warnings.append(memberWarnings);
    return delayed ? ConvertedDelayedPostFilter : Converted;
}

QueryCriteriaData::ConversionResult OracleValueFilter::processValueFilterSingleValue(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    const ValueFilterSingleValue* single = dynamic_cast<const ValueFilterSingleValue*>(filter.data());
    if (single == nullptr) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "Cast to ValueFilterSingleValue returned NULL for filter of type " << filter->getJsonTypeName();
        return NotHandled;
    }
    const QString column = findFilterField(filter->getValueId());
    if (column.isEmpty())
        return NotHandled;
    if (filter->getValueId() == PropertyId::AckState) {
        const int partsBefore = m_positiveParts.size();
        const ConversionResult result = processValueFilterSingleValueAckState(*single, column, warnings);
        if (result == Converted && m_positiveParts.size() == partsBefore + 1)
            m_positiveParts.last() = decideNullRows(filter, column, m_positiveParts.last(), include);
        return result;
    }
    QVariant value = getSingleValue(*single);
    if (!value.isValid())
        return NotHandled;
    // The stored text of several languages never equals a single text.
    if (isMultiLanguageColumn(column))
        return NotHandled;
    // The value is bound as the column's type, so that the database never
    // converts the column (a text that is not a number would fail the whole
    // statement): as the one value of the column whose shown value the filter
    // passes. Memory compares the shown value with the filter's: a text with
    // the filter's value written as text, an integer with the value read as a
    // number. Where no value of the column passes, or the column is not shown
    // as it is stored, memory decides.
    if (filter->getValueId() != PropertyId::Direction) {
        switch (shownAs(filter->getValueId(), column)) {
        case Shown::ColumnText:
            value = value.toString();
            break;
        case Shown::Integer:
            if (!value.convert(QMetaType::Int) || !filter->isValueMatch(value))
                return NoCondition;
            break;
        default:
            return NoCondition;
        }
    }
    // The database reads an empty text as NULL, which nothing equals.
    if (value.type() == QVariant::String && value.toString().isEmpty())
        return NotHandled;
    // The rows that hold the value must show a value that the filter passes (not
    // so for the archive's texts that stand for no value).
    QVariant shown;
    if (!shownValue(filter->getValueId(), column, value, shown))
        shown = value;
    if (!filter->isValueMatch(shown))
        return NotHandled;
    const QString name = newParameterName(ValueFilterSingleValue::jsonTypeName());
    m_positiveParts << decideNullRows(filter, column, QStringLiteral("(%1 = %2)").arg(column, name), include);
    m_bindParameters.insert(name, value);
    return Converted;
}

QueryCriteriaData::ConversionResult OracleValueFilter::processValueFilterSingleValueAckState(
    const ValueFilterSingleValue& filter, const QString& column, QStringList& warnings)
{
    return QueryCriteriaData::processValueFilterSingleValueAckState(filter, column, warnings);
}

QVariant OracleValueFilter::getSingleValue(const ValueFilterSingleValue& filter) const
{
    return QueryCriteriaData::getSingleValue(filter, QVariant(1), QVariant(0));
}
