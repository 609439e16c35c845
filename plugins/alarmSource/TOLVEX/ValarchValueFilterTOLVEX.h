#ifndef VALARCHVALUEFILTERTOLVEX_H
#define VALARCHVALUEFILTERTOLVEX_H

#include "ValarchValueFilter.h"

#include <QMap>
#include <QString>

// The TOLVEX link of the value-archive criteria chain: filters on the device
// type and the scope become conditions of the alert query on the data point type
// and the priority; filters on the plug-in's other properties are left to
// memory, and filters on any other property go on along the chain.
class ValarchValueFilterTOLVEX : public ValarchValueFilter
{
public:
    // deviceTypes: the factory's table, which outlives the builder.
    ValarchValueFilterTOLVEX(const ValarchCriteriaData* data, const QMap<QString, QString>& deviceTypes);
    ~ValarchValueFilterTOLVEX() override;

    using ValarchValueFilter::processValueFilter;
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
    const QMap<QString, QString>& m_deviceTypes;
};

#endif // VALARCHVALUEFILTERTOLVEX_H
