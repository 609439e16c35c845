#ifndef VALARCHTESTEXT_H
#define VALARCHTESTEXT_H

#include "AlarmExtendedPropertySource.h"
#include "AlarmSourceExtensionFactory.h"
#include "ValarchValueFilter.h"

#include <QObject>

// A test extension whose value-archive translator answers as a plug-in with
// properties that arrive late does: "Later" can only be filtered once the
// extended properties are there; numbers filters on "Value" get a wider
// condition of the plug-in's and are filtered again once they are there.
class ValarchTestExt : public QObject, public AlarmSourceExtensionFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AlarmSourceExtensionFactory_iid)
    Q_INTERFACES(AlarmSourceExtensionFactory)

public:
    AlarmExtendedPropertySource* createAlarmExtendedPropertySource(const MsgLoggingProducer* parent) override;
    OracleValueFilter* createOracleCriteriaBuilder(const OracleCriteriaData* parent) override;
    ValarchValueFilter* createValarchCriteriaBuilder(const ValarchCriteriaData* parent) override;
};

class ValarchTestTranslator : public ValarchValueFilter
{
public:
    explicit ValarchTestTranslator(const ValarchCriteriaData* parent);

    using ValarchValueFilter::processValueFilter;
    ConversionResult processValueFilter(const QSharedPointer<ValueFilter>& filter, bool positive,
                                        QStringList& warnings) override;
};

class ValarchTestProperties : public AlarmExtendedPropertySource
{
    Q_OBJECT

public:
    explicit ValarchTestProperties(const MsgLoggingProducer* parent);

    QVector<AlarmProp> getAllAlarmProperties() override;
    bool queryExtendedProperties(Constants::SourceMode mode,
                                 const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& alarms,
                                 QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& readyAlarms) override;
    PropertiesSet getExtendedProperties(const SpecificOptions& options, const AlarmInstance& alarm) override;
};

#endif // VALARCHTESTEXT_H
