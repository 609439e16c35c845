#ifndef TESTPROPERTYSOURCE_H
#define TESTPROPERTYSOURCE_H

#include "AlarmExtendedPropertySource.h"

// The property source of the test plug-ins. It declares the properties it was
// given, delivers under the key "Shared" its tag and under "<tag>Prop" the
// option "value" of its configuration, and, when asked to query later, emits
// extendedPropertiesReady at once for every alarm asked about.
class TestPropertySource : public AlarmExtendedPropertySource
{
    Q_OBJECT

public:
    TestPropertySource(const MsgLoggingProducer* parent, const QString& tag, const QVector<AlarmProp>& props,
                       bool answersLater);

    QVector<AlarmProp> getAllAlarmProperties() override;
    bool queryExtendedProperties(Constants::SourceMode mode,
                                 const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& alarms,
                                 QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& readyAlarms) override;
    PropertiesSet getExtendedProperties(const SpecificOptions& options, const AlarmInstance& alarm) override;

private:
    QString m_tag;
    QVector<AlarmProp> m_props;
    bool m_answersLater;
};

#endif // TESTPROPERTYSOURCE_H
