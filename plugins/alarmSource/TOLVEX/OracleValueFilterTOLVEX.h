#ifndef ORACLEVALUEFILTERTOLVEX_H
#define ORACLEVALUEFILTERTOLVEX_H

#include "OracleValueFilter.h"

#include <QMap>
#include <QString>

// The TOLVEX link of the relational-archive criteria chain: filters on the
// device type and the scope become SQL conditions on the data point type and the
// priority; filters on the plug-in's other properties are left to memory, and
// filters on any other property go on along the chain.
class OracleValueFilterTOLVEX : public OracleValueFilter
{
public:
    // deviceTypes: the factory's table, which outlives the builder.
    OracleValueFilterTOLVEX(const OracleCriteriaData* data, const QMap<QString, QString>& deviceTypes);
    ~OracleValueFilterTOLVEX() override;

    using OracleValueFilter::processValueFilter;
    QueryCriteriaData::ConversionResult processValueFilter(const QSharedPointer<ValueFilter>& filter, bool include,
                                                           QStringList& warnings) override;

    // Any kind of filter: the data point types of every device type it accepts;
    // left to memory when it passes alarms without a device type.
    QueryCriteriaData::ConversionResult processValueFilterDeviceType(const QSharedPointer<ValueFilter>& filter,
                                                                     QStringList& warnings);
    // Only a single value filter goes into the query.
    QueryCriteriaData::ConversionResult processValueFilterScope(const QSharedPointer<ValueFilter>& filter,
                                                                QStringList& warnings);
    QueryCriteriaData::ConversionResult processValueFilterScopeSingleValue(const QSharedPointer<ValueFilter>& filter,
                                                                           QStringList& warnings);

private:
    // Whether the filter passes the alarms whose priority column (field) is NULL.
    bool passesNullPriority(const ValueFilter& filter, const QString& field) const;

    const QMap<QString, QString>& m_deviceTypes;
};

#endif // ORACLEVALUEFILTERTOLVEX_H
