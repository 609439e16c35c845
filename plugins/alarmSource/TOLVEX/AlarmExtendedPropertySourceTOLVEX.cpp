/*
 * Builds the property set of one alarm in a single pass of getExtendedProperties, which asks a
 * helper for each derived value. A helper reports "no value" by an empty text or an invalid time,
 * and the property is then left out instead of being set empty. The only state is the device-type
 * table, copied at construction, so it has to be filled before this object is created. Comments,
 * formats and units are asked from the platform anew on each call; nothing is cached here.
 */
#include "AlarmExtendedPropertySourceTOLVEX.h"

#include "FilterRulesTOLVEX.h"
#include "MsgLoggingMessage.h"
#include "PropertyId.h"
#include "PropertyIdTOLVEX.h"
#include "SpecificOptions.h"
#include "converter.h"

#include <CharString.h>
#include <LangTextVar.h>
#include <Manager.h>
#include <Variable.h>

#include <memory>

AlarmExtendedPropertySourceTOLVEX::AlarmExtendedPropertySourceTOLVEX(const MsgLoggingProducer* parent,
                                                                     const QMap<QString, QString>& deviceTypes)
    : AlarmExtendedPropertySource(parent)
    , m_deviceTypes(deviceTypes)
{
}

AlarmExtendedPropertySourceTOLVEX::~AlarmExtendedPropertySourceTOLVEX() = default;

QVector<AlarmProp> AlarmExtendedPropertySourceTOLVEX::getAllAlarmProperties()
{
    static const QVector<AlarmProp> properties{
        AlarmProp(PropertyIdTOLVEX::Alias, false),      AlarmProp(PropertyIdTOLVEX::DeviceDescription, false),
        AlarmProp(PropertyIdTOLVEX::OnlineValue, false), AlarmProp(PropertyIdTOLVEX::CameTime, false),
        AlarmProp(PropertyIdTOLVEX::DeviceType, false), AlarmProp(PropertyIdTOLVEX::Scope, false)};
    return properties;
}

bool AlarmExtendedPropertySourceTOLVEX::queryExtendedProperties(
    Constants::SourceMode mode, const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& alarms,
    QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& readyAlarms)
{
    Q_UNUSED(mode)
    Q_UNUSED(alarms)
    Q_UNUSED(readyAlarms)
    return false;
}

PropertiesSet AlarmExtendedPropertySourceTOLVEX::getExtendedProperties(const SpecificOptions& options,
                                                                       const AlarmInstance& alarm)
{
    PropertiesSet result(this, alarm.getSourceMode());
    const AlarmIdent& ident = alarm.getIdent();
    // A deleted data point gets neither alias nor description, while value, came time, device type
    // and scope are still tried for it below.
    if (!ident.isDeleted(Qt::DisplayRole).toBool()) {
        const QString alias = ident.getDpAlias();
        if (!alias.isEmpty())
            result.setProperty(PropertyIdTOLVEX::Alias, alias, Qt::DisplayRole, false);
        QString description = getDescription(ident);
        // The alias is handed over so that the "aliasOrName" replacement need not look it up a
        // second time.
        if (description.isEmpty())
            description = replaceEmptyDescription(ident, options, alias);
        if (!description.isEmpty())
            result.setProperty(PropertyIdTOLVEX::DeviceDescription, description, Qt::DisplayRole, false);
    }
    const QString value = getFormattedValue(alarm);
    if (!value.isEmpty())
        result.setProperty(PropertyIdTOLVEX::OnlineValue, value, Qt::DisplayRole, false);
    const QDateTime came = getCameTime(alarm);
    if (came.isValid()) {
        // The came time is set under two roles: the formatted text for display, and the QDateTime
        // itself for code that needs the time and not its written form.
        result.setProperty(PropertyIdTOLVEX::CameTime, came.toString(AlarmProp::getDateTimeFormat()), Qt::DisplayRole,
                           false);
        result.setProperty(PropertyIdTOLVEX::CameTime, came, Qt::EditRole, false);
    }
    // The iterator keeps two cases apart that value() would merge: a type that the table lacks
    // gets no property, one mapped to an empty text gets an empty property.
    // FilterRulesTOLVEX::acceptedDpTypes relies on this difference.
    const auto deviceType = m_deviceTypes.constFind(ident.getDpTypeName());
    if (deviceType != m_deviceTypes.constEnd())
        result.setProperty(PropertyIdTOLVEX::DeviceType, deviceType.value(), Qt::DisplayRole, false);
    // A priority that is missing or not a number becomes 0 through toInt(), and 0 lies outside the
    // scope ranges, so such an alarm gets no scope.
    const QString scope = getScope(alarm.getProperty(PropertyId::Priority, Qt::DisplayRole, false).toInt());
    if (!scope.isEmpty())
        result.setProperty(PropertyIdTOLVEX::Scope, scope, Qt::DisplayRole, false);
    return result;
}

QString AlarmExtendedPropertySourceTOLVEX::getDescription(const AlarmIdent& ident) const
{
    if (!ident.isValid())
        return QString();
    const DpIdentifier element = ident.getDpIdentifier();
    LangTextVar comment;
    // The return code decides, not the text: a comment read with code 0 is returned even when it
    // is empty, and the caller then turns to the replacement option.
    if (Manager::dpGetComment(element, comment, -2) == 0)
        return comment.getValue().getText().toQString();
    DpIdentifier dp;
    if (Manager::getRoot(element, dp) && Manager::dpGetComment(dp, comment, -2) == 0)
        return comment.getValue().getText().toQString();
    return QString();
}

QString AlarmExtendedPropertySourceTOLVEX::replaceEmptyDescription(const AlarmIdent& ident,
                                                                   const SpecificOptions& options,
                                                                   const QString& alias) const
{
    const QVariant option = options.getOption(QStringLiteral("descriptionWhenEmpty"));
    // An option that holds no string leaves the description empty without a log entry; a string
    // other than the two known ones is reported below.
    if (option.type() != QVariant::String)
        return QString();
    const QString replacement = option.toString();
    if (replacement == QLatin1String("deviceName"))
        return ident.getDataPointName(Qt::DisplayRole).toString();
    // The alias can be empty here, since the caller passes it on unchecked; the data point name
    // then takes its place.
    if (replacement == QLatin1String("aliasOrName"))
        return alias.isEmpty() ? ident.getDataPointName(Qt::DisplayRole).toString() : alias;
    MSG_LOG(this, MsgLoggerEnums::Warning)
        << "Unexpected value '" << replacement << "' for option descriptionWhenEmpty";
    return QString();
}

QString AlarmExtendedPropertySourceTOLVEX::getFormattedValue(const AlarmInstance& alarm) const
{
    const AlarmIdent& ident = alarm.getIdent();
    const DpIdentifier element = ident.getDpIdentifier();
    if (element.isNull())
        return QString();
    const QVariant value = alarm.getProperty(PropertyId::Value, Qt::DisplayRole, false);
    if (!value.isValid())
        return QString();
    // Owned here, so that every way out frees it.
    const std::unique_ptr<const Variable> platformValue(converter::variantToAnyVariable(this, value));
    // A value that could not be converted to a platform variable cannot be formatted, so the alarm
    // shows no online value.
    if (!platformValue)
        return QString();
    CharString format;
    // Without its format the value is dropped altogether instead of being shown raw; a failed unit
    // read below is treated the same way, so a number never appears without the unit it should
    // have.
    if (Manager::dpGetFormat(element, format) != 0) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "Failed to get format for " << ident.getFullName(Qt::DisplayRole).toString();
        return QString();
    }
    CharString unit;
    if (Manager::dpGetUnit(element, unit) != 0) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "Failed to get unit for " << ident.getFullName(Qt::DisplayRole).toString();
        return QString();
    }
    QString text = platformValue->formatValue(format).toQString();
    // An element without unit gets no trailing blank. A formatted text "12.50" with the unit "bar"
    // becomes "12.50 bar".
    if (!unit.isEmpty())
        text += QLatin1Char(' ') + unit.toQString();
    return text;
}

QDateTime AlarmExtendedPropertySourceTOLVEX::getCameTime(const AlarmInstance& alarm) const
{
    return alarm.getCameTime();
}

QString AlarmExtendedPropertySourceTOLVEX::getScope(int priority) const
{
    // The criteria builders select by the same ranges.
    return FilterRulesTOLVEX::scopeOf(priority);
}
