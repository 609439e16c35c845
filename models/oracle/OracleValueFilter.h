#ifndef ORACLEVALUEFILTER_H
#define ORACLEVALUEFILTER_H

#include "OracleCriteriaData.h"

#include <QChar>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class ValueFilter;
class ValueFilterSingleValue;

// Turns one value filter into SQL conditions and bind parameters of the
// relational-archive query. The built-in translator is the last element of
// every chain; the extension plug-ins derive their translators from it,
// translate their own properties and answer NotHandled for the rest.
//
// Values from filters reach the statement only as bind parameters. A filter
// that the query cannot express exactly is not an error: it is left out of the
// query (NotHandled) and decided by the source's filtering in memory.
class OracleValueFilter : public OracleCriteriaData
{
public:
    // The conversion of one wildcard pattern.
    struct WildcardConversionResult
    {
        // The LIKE pattern (or regular expression).
        QString pattern;
        // A ready value text written in place of the pattern when no parameter is set.
        QString literal;
        // The bind parameter that holds the pattern; set by the caller.
        QString parameterName;
        QStringList warnings;
        bool convertible = false;
        // The pattern uses the escape character: the condition needs an ESCAPE clause.
        bool needsEscape = false;
    };

    explicit OracleValueFilter(const OracleCriteriaData* parent);
    ~OracleValueFilter() override;

    // Translates the filter, and when this element does not handle it, offers
    // it to the elements behind this one in the chain.
    QueryCriteriaData::ConversionResult processValueFilter(const QueryValueFilterChain<OracleValueFilter>& chain,
                                                           const QSharedPointer<ValueFilter>& filter, bool include,
                                                           QStringList& warnings);

    // Adds the joined tables and items this translator needs in every query;
    // false with an error text stops the query.
    virtual bool buildQueryItems(QString& errorText);
    // This element's own translation of one filter.
    virtual QueryCriteriaData::ConversionResult processValueFilter(const QSharedPointer<ValueFilter>& filter,
                                                                   bool include, QStringList& warnings);
    // The expression for the property, added when nobody knows it yet; empty when there is none.
    virtual const QString findFilterField(const QString& propertyId);
    // An expression that needs something added to the query; asks the chain for unknown properties.
    virtual QString addNewFilterField(const QString& propertyId);
    virtual QString addFilterFieldForSystemName(const QString& propertyId);
    virtual QString addFilterFieldForDpElement(const QString& propertyId);

protected:
    // ":Par_<base>_<n>", n counting for the whole process from 1.
    static QString newParameterName(const QString& base);
    // Appends each new warning that is not there yet.
    static void addQueryWarning(const QStringList& newWarnings, QStringList& warnings);

    WildcardConversionResult unixWildCardToOracleLike(const QString& column, const QString& pattern) const;
    const QString buildLikeClause(const QString& column, const QSharedPointer<ValueFilter>& filter,
                                  WildcardConversionResult& conversion) const;
    WildcardConversionResult unixWildcardToOracleRegExp(const QString& pattern) const;
    WildcardConversionResult unixWildcardToOracleRegExp(const QString& column, const QString& pattern) const;
    // The condition that a text of several languages, compared as trimmed, shows a
    // first language that the pattern passes: for the conversion (quoted, see
    // unixWildCardToOracleLike) of a pattern of literals up to a final "*". Its
    // values go to new parameters that binds receives.
    QString buildFirstLanguageClause(const QString& compared, const QSharedPointer<ValueFilter>& filter,
                                     const WildcardConversionResult& conversion, QMap<QString, QVariant>& binds,
                                     QStringList& warnings) const;

    QueryCriteriaData::ConversionResult processValueFilterDate(const QSharedPointer<ValueFilter>& filter, bool include,
                                                               QStringList& warnings);
    QueryCriteriaData::ConversionResult processValueFilterStringPattern(const QSharedPointer<ValueFilter>& filter,
                                                                        bool include, QStringList& warnings);
    QueryCriteriaData::ConversionResult processValueFilterNumbers(const QSharedPointer<ValueFilter>& filter,
                                                                  bool include, QStringList& warnings);
    QueryCriteriaData::ConversionResult processValueFilterFixedMulti(const QSharedPointer<ValueFilter>& filter,
                                                                     bool include, QStringList& warnings);
    QueryCriteriaData::ConversionResult processValueFilterSingleValue(const QSharedPointer<ValueFilter>& filter,
                                                                      bool include, QStringList& warnings);
    QueryCriteriaData::ConversionResult processValueFilterSingleValueAckState(const ValueFilterSingleValue& filter,
                                                                              const QString& column,
                                                                              QStringList& warnings);
    QVariant getSingleValue(const ValueFilterSingleValue& filter) const;

    // Columns of texts in several languages ("'text1','text2'"), read through the
    // archive's PL/SQL function.
    static bool isMultiLanguageColumn(const QString& column);
    // The column's text without what the screen trims off it before it shows the
    // first language: the characters of trimmedCharacters, bound to a new
    // parameter that binds receives.
    static QString withoutTrimmedEnds(const QString& column, QMap<QString, QVariant>& binds);
    // The characters that a trim takes off the ends of a text (QString::trimmed):
    // every character of the Basic Multilingual Plane that QChar::isSpace names.
    static const QString& trimmedCharacters();

    // What the alarm shows of the property that the column fills, read from the
    // column's converter.
    enum class Shown
    {
        // The column's own text: a text column (of one or several languages),
        // or the names of the element sub-query.
        ColumnText,
        // The column's integer.
        Integer,
        // The column's time as local text; no value before the first second of 1970.
        Time,
        // A text of the screen's own for the value ("Yes" and "No", "CAME" and "WENT").
        OwnText,
        // Nothing: the column is read for the alarm's identity only.
        Nothing,
        // Whatever a converter of an extension plug-in makes of it.
        Unknown
    };
    Shown shownAs(const QString& propertyId, const QString& column) const;

    // What the screen shows of the property for a raw value of the column, read
    // as the result rows are read; false when no result column of the query is
    // read into the property (the names of the element sub-query, never NULL).
    bool shownValue(const QString& propertyId, const QString& column, const QVariant& raw, QVariant& shown) const;
    // The filter's condition on the column, deciding the rows whose column is
    // NULL as the in-memory filter decides the value that such a row shows: in an
    // include set they are selected when the filter passes that value; in an
    // exclude set the condition is false for them when the filter does not pass
    // it, so that the set's NOT passes them.
    // The rows are told by whether tested is NULL: the column itself when it is
    // empty, else an expression that the condition reads the column through.
    QString decideNullRows(const QSharedPointer<ValueFilter>& filter, const QString& column, const QString& condition,
                           bool include, const QString& tested = QString()) const;
    // The same for a condition whose NULL rows the caller has decided: nullRowsPass
    // tells whether the in-memory filter passes the alarms whose column is NULL
    // (a property that a translator computes from the column in its own way).
    static QString decideNullRows(const QString& column, const QString& condition, bool include, bool nullRowsPass);

    // The chain of the translation in progress; not owned.
    const QueryValueFilterChain<OracleValueFilter>* m_chain;

    static const QChar m_openBracket;
    static const QChar m_closeBracket;
    static const QChar m_wildcardAny;
    static const QChar m_wildcardOne;
    static const QChar m_escape;
};

#endif // ORACLEVALUEFILTER_H
