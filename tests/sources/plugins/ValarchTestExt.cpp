#include "ValarchTestExt.h"

#include "ValueFilter.h"

AlarmExtendedPropertySource* ValarchTestExt::createAlarmExtendedPropertySource(const MsgLoggingProducer* parent)
{
    return new ValarchTestProperties(parent);
}

OracleValueFilter* ValarchTestExt::createOracleCriteriaBuilder(const OracleCriteriaData*)
{
    return nullptr;
}

ValarchValueFilter* ValarchTestExt::createValarchCriteriaBuilder(const ValarchCriteriaData* parent)
{
    return new ValarchTestTranslator(parent);
}

ValarchTestTranslator::ValarchTestTranslator(const ValarchCriteriaData* parent)
    : ValarchValueFilter(parent)
{
}

QueryCriteriaData::ConversionResult ValarchTestTranslator::processValueFilter(const QSharedPointer<ValueFilter>& filter,
                                                                              bool positive, QStringList& warnings)
{
    Q_UNUSED(positive)
    if (filter->getValueId() == QLatin1String("Later")) {
        warnings << QStringLiteral("Later waits");
        return DelayedPostFilter;
    }
    if (filter->getValueId() == QLatin1String("Value") && filter->getJsonTypeName() == QLatin1String("numbers")) {
        warnings << QStringLiteral("Value widened");
        m_positiveParts << QStringLiteral("(value by plug-in)");
        return ConvertedDelayedPostFilter;
    }
    return NotHandled;
}

ValarchTestProperties::ValarchTestProperties(const MsgLoggingProducer* parent)
    : AlarmExtendedPropertySource(parent)
{
}

QVector<AlarmProp> ValarchTestProperties::getAllAlarmProperties()
{
    return QVector<AlarmProp>{AlarmProp(QStringLiteral("Later"), false)};
}

bool ValarchTestProperties::queryExtendedProperties(Constants::SourceMode,
                                                    const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>&,
                                                    QMap<AlarmIdent, QSharedPointer<AlarmInstance>>&)
{
    return false;
}

PropertiesSet ValarchTestProperties::getExtendedProperties(const SpecificOptions&, const AlarmInstance& alarm)
{
    return PropertiesSet(this, alarm.getSourceMode());
}
