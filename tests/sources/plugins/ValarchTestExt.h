#ifndef VALARCHTESTEXT_H
#define VALARCHTESTEXT_H

#include "AlarmExtendedPropertySource.h"
#include "AlarmSourceExtensionFactory.h"
#include "ValarchValueFilter.h"

#include <DpIdentifier.h>

#include <QHash>
#include <QObject>
#include <QVariant>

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

// Its properties: "Origin", the text "valarch test", known at once for every alarm;
// "Later", the current value of the alarm's element, which it reads from the platform
// (one read per query, answered per element) and remembers: an alarm whose element
// value it knows already is complete at once. When the read is refused, no property
// follows later.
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

    // The read's answer: the element's value for the alarms waiting for it.
    void valueRead(const DpIdentifier& element, const QVariant& value, const QList<AlarmIdent>& alarms,
                   Constants::SourceMode mode);

private:
    // The element of an alarm, its value config as the read names it.
    static DpIdentifier elementOf(const AlarmIdent& alarm);

    QHash<QString, QVariant> m_known;
};

#endif // VALARCHTESTEXT_H
