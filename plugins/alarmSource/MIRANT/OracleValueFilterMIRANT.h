#ifndef ORACLEVALUEFILTERMIRANT_H
#define ORACLEVALUEFILTERMIRANT_H

#include "OracleValueFilter.h"

#include <QMap>
#include <QStringList>
#include <QVariant>

#include <functional>

class AlarmInstance;
class ValueFilterStringPattern;

// The MIRANT link of the relational-archive criteria chain. It joins the
// archive's alias and comment history tables, so that every archived alarm gets
// the alias and comment fields valid at its alert time, and adds a column that
// makes the name fields available. Pattern filters on the name and comment
// fields become LIKE conditions with bound patterns; filters on "alarmType" and
// "master" become conditions on the data point type that keep every alarm that
// could match. None of these conditions is exact: a LIKE "%" also takes the
// separators, and memory passes an alarm also on the fields of its element's
// comment now, which the statement does not see. So each selects every alarm
// that the filter passes (in an exclude set only alarms that it passes) and
// leaves the filter to memory as well.
class OracleValueFilterMIRANT : public OracleValueFilter
{
public:
    explicit OracleValueFilterMIRANT(const OracleCriteriaData* data);
    ~OracleValueFilterMIRANT() override;

    // Adds the joins and result columns; always true, errorText untouched.
    bool buildQueryItems(QString& errorText) override;

    using OracleValueFilter::processValueFilter;
    QueryCriteriaData::ConversionResult processValueFilter(const QSharedPointer<ValueFilter>& filter, bool include,
                                                           QStringList& warnings) override;

    QueryCriteriaData::ConversionResult processValueFilterDpNameStringPattern(const QSharedPointer<ValueFilter>& filter,
                                                                              bool include, QStringList& warnings);
    QueryCriteriaData::ConversionResult processValueFilterDpeCommentStringPattern(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);
    QueryCriteriaData::ConversionResult processValueFilterAlarmType(const QSharedPointer<ValueFilter>& filter,
                                                                    bool include, QStringList& warnings);
    QueryCriteriaData::ConversionResult processValueFilterMaster(const QSharedPointer<ValueFilter>& filter,
                                                                 bool include, QStringList& warnings);

private:
    // LIKE clauses with their bound patterns and query warnings, not yet kept.
    struct LikeClauses
    {
        QStringList clauses;
        QMap<QString, QVariant> binds;
        QStringList warnings;

        // The clauses as alternatives: "(<clause> OR ...)".
        QString condition() const;
    };

    // The filter as a pattern filter; null, with a Warning, when it is none.
    const ValueFilterStringPattern* castToStringPattern(const QSharedPointer<ValueFilter>& filter);
    // One bound LIKE clause on field for every text that likeTexts makes of each
    // converted pattern; false when a pattern cannot be written as LIKE.
    bool collectLikeClauses(const ValueFilterStringPattern& patterns, const QSharedPointer<ValueFilter>& filter,
                            const QString& field, LikeClauses& likes,
                            const std::function<QStringList(const QString&)>& likeTexts);
    // Keeps the bound patterns of the clauses and passes their warnings on.
    void keepBindsAndWarnings(const LikeClauses& likes, QStringList& warnings);
    // The alias join and its column.
    void appendAliasSource();
    // The comment join and its column, unless the query knows the column already.
    void addCommentSource();

    // Converters of the added columns; the values are those valid at the alert time.
    static PropertiesSet dpNameFromRaw(const converterOracle::QueryItem& item, const QVariant& raw,
                                       const AlarmInstance& alarm);
    static PropertiesSet aliasFromRaw(const converterOracle::QueryItem& item, const QVariant& raw,
                                      const AlarmInstance& alarm);
    static PropertiesSet commentFromRaw(const converterOracle::QueryItem& item, const QVariant& raw,
                                        const AlarmInstance& alarm);
};

#endif // ORACLEVALUEFILTERMIRANT_H
