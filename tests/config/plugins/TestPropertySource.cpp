/*
 * Answers a property query in one of two ways fixed at construction: it fills readyAlarms and
 * returns false, or it emits the values by signal and returns true.
 */
#include "TestPropertySource.h"

#include "SpecificOptions.h"

TestPropertySource::TestPropertySource(const MsgLoggingProducer* parent, const QString& tag,
                                       const QVector<AlarmProp>& props, bool answersLater)
    : AlarmExtendedPropertySource(parent)
    , m_tag(tag)
    , m_props(props)
    , m_answersLater(answersLater)
{
}

QVector<AlarmProp> TestPropertySource::getAllAlarmProperties()
{
    return m_props;
}

bool TestPropertySource::queryExtendedProperties(Constants::SourceMode mode,
                                                 const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& alarms,
                                                 QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& readyAlarms)
{
    if (!m_answersLater)
    {
        // Every alarm is handed back unchanged and no value is set here.
        for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it)
            readyAlarms.insert(it.key(), it.value());
        return false;
    }
    PropertiesSet values(this, mode);
    values.setProperty(QStringLiteral("Shared"), m_tag, Qt::DisplayRole, false);
    // The signal goes out before the return, so directly connected slots run before the caller
    // sees true; readyAlarms stays untouched.
    emit extendedPropertiesReady(alarms.keys(), values);
    return true;
}

PropertiesSet TestPropertySource::getExtendedProperties(const SpecificOptions& options, const AlarmInstance& alarm)
{
    PropertiesSet values(this, alarm.getSourceMode());
    values.setProperty(QStringLiteral("Shared"), m_tag, Qt::DisplayRole, false);
    // With the tag "Alpha" the key becomes "AlphaProp", one of the names ExtAlpha declares.
    values.setProperty(m_tag + QStringLiteral("Prop"), options.getOption(QStringLiteral("value")), Qt::DisplayRole,
                       false);
    return values;
}
