#ifndef ALARMSOURCEEXTENSIONFACTORY_H
#define ALARMSOURCEEXTENSIONFACTORY_H

#include <QtPlugin>

class AlarmExtendedPropertySource;
class MsgLoggingProducer;
class OracleCriteriaData;
class OracleValueFilter;
class ValarchCriteriaData;
class ValarchValueFilter;

// The interface of an alarm-source extension plug-in. The plug-in's root object
// is a QObject that also implements this interface; it creates the objects that
// add alarm properties and that put filters on those properties into archive
// queries. The caller takes ownership of every object created.
class AlarmSourceExtensionFactory
{
public:
    virtual ~AlarmSourceExtensionFactory() = default;

    // A new property source that logs through the given producer.
    virtual AlarmExtendedPropertySource* createAlarmExtendedPropertySource(const MsgLoggingProducer* parent) = 0;
    // A new Oracle criteria builder on the criteria data of the query being built.
    virtual OracleValueFilter* createOracleCriteriaBuilder(const OracleCriteriaData* parent) = 0;
    // A new value-archive criteria builder on the criteria data of the query being built.
    virtual ValarchValueFilter* createValarchCriteriaBuilder(const ValarchCriteriaData* parent) = 0;
};

#define AlarmSourceExtensionFactory_iid "Orvento.Kv.Dop.Solvane.AlarmScreen.AlarmSourceExtensionFactory"

Q_DECLARE_INTERFACE(AlarmSourceExtensionFactory, AlarmSourceExtensionFactory_iid)

#endif // ALARMSOURCEEXTENSIONFACTORY_H
