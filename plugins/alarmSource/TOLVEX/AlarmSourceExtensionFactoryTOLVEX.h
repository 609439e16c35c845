#ifndef ALARMSOURCEEXTENSIONFACTORYTOLVEX_H
#define ALARMSOURCEEXTENSIONFACTORYTOLVEX_H

#include "AlarmSourceExtensionFactory.h"

#include <DpIdentList.h>
#include <DpIdentifier.h>

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantList>

// The root object of the TOLVEX plug-in. It creates the property source and the
// criteria builders, all of which need to know which device type a data point
// type belongs to: the framework lists its device types in data points of the
// type "_TxDeviceDefinition" (element "dpType": a data point type, element
// "type": its device type). The table is read once per process, with one
// blocking read, on the first request for any product; a failed read is not
// repeated, and the products then work with an empty table.
class AlarmSourceExtensionFactoryTOLVEX : public QObject, public AlarmSourceExtensionFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AlarmSourceExtensionFactory_iid)
    Q_INTERFACES(AlarmSourceExtensionFactory)

public:
    AlarmSourceExtensionFactoryTOLVEX();
    ~AlarmSourceExtensionFactoryTOLVEX() override;

    AlarmExtendedPropertySource* createAlarmExtendedPropertySource(const MsgLoggingProducer* parent) override;
    OracleValueFilter* createOracleCriteriaBuilder(const OracleCriteriaData* parent) override;
    ValarchValueFilter* createValarchCriteriaBuilder(const ValarchCriteriaData* parent) override;

private:
    // Reads the device-type table unless a read was started before.
    void initAuxData(const MsgLoggingProducer* logger);
    // The element numbers of "type" and "dpType" in the definition type.
    bool findDpeIds(const MsgLoggingProducer* logger, DpTypeId type);
    // Appends the online value of the element of the data point.
    void addDpeIdToList(const MsgLoggingProducer* logger, const DpIdentifier& dp, short element, DpIdentList& list);
    // The platform's text for the data point number alone.
    QString getDpName(const MsgLoggingProducer* logger, const DpIdentifier& dp);
    // Fills the table from the values read: "dpType", then "type" of each data point.
    void interpretTypeMapResult(const MsgLoggingProducer* logger, const DpIdentifier* dps, int count,
                                const QVariantList& values);

    // Data point type name to device type.
    QMap<QString, QString> m_deviceTypes;
    DpElementId m_typeElementId;
    DpElementId m_dpTypeElementId;
    // Set when the first read begins; never cleared.
    bool m_auxDataRead;
};

#endif // ALARMSOURCEEXTENSIONFACTORYTOLVEX_H
