/*
 * Reads fixed field positions of element names and comments into alarm properties, and writes
 * filter patterns back into the same positions to query the archives. Parsing and pattern building
 * meet only in these positions: the indexes in the parse methods, the place of the marker in the
 * name forms and the order of the comment field list must change together. The origin of a
 * property decides which of the conversions a filter reaches. The methods share no changing state;
 * results go into the caller's PropertiesSet or the return value.
 */
#include "ParserMetaDataMIRANT.h"

#include "AlarmInstance.h"
#include "MsgLoggingMessage.h"
#include "PropertiesSet.h"
#include "PropertyIdMIRANT.h"
#include "QueryBuilderOracle.h"

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. The value archive conditions spell out the same two names and must change with it.
const QStringList& ParserMetaDataMIRANT::brevoAlarmTypes()
{
    static const QStringList types{QStringLiteral("BREVO_AnalogAlarm"), QStringLiteral("BREVO_DigitalAlarm")};
    return types;
}

// The result steers processValueFilter() of the header: OtherOrigin ends as NotHandled,
// InMemoryOnly as NoCondition. A property missing here is therefore reported as not handled.
ParserMetaDataMIRANT::PropertyOrigin ParserMetaDataMIRANT::propertyOrigin(const QString& propertyId)
{
    if (propertyId == PropertyIdMIRANT::Application || propertyId == PropertyIdMIRANT::DeviceType)
        return NameField;
    if (propertyId == PropertyIdMIRANT::Domain || propertyId == PropertyIdMIRANT::Nature ||
        propertyId == PropertyIdMIRANT::Alias || propertyId == PropertyIdMIRANT::Description ||
        propertyId == PropertyIdMIRANT::OvPanel)
        return CommentField;
    if (propertyId == PropertyIdMIRANT::AlarmType)
        return AlarmTypeField;
    if (propertyId == PropertyIdMIRANT::Master)
        return MasterField;
    // S belongs here although parseDpeComment() derives it from the sixth field: it is a mark that
    // the field is filled, not a text to be found in the comment.
    if (propertyId == PropertyIdMIRANT::TimeUtc || propertyId == PropertyIdMIRANT::AlarmLevel ||
        propertyId == PropertyIdMIRANT::S)
        return InMemoryOnly;
    return OtherOrigin;
}

// A valid identifier takes precedence over the pending row value; the comparison of the type name
// is exact and case-sensitive.
bool ParserMetaDataMIRANT::isBrevoAlarm(const AlarmInstance& alarm)
{
    QString type;
    if (alarm.getIdent().isValid()) {
        type = alarm.getIdent().getDpTypeName();
    } else if (alarm.getPendingValues() != nullptr) {
        // An alarm being read from an archive row: its type is still a raw column value.
        type = alarm.getPendingValues()->value(QueryBuilderOracle::idxDptName()).toString();
    } else {
        MSG_LOG(&alarm, MsgLoggerEnums::Critical) << "finalizeAlarm(): alarm has no pending values!!!";
        return false;
    }
    return brevoAlarmTypes().contains(type);
}

// "ov-12-HVAC-FAN-3" gives the application "HVAC" and the device type "FAN"; the fifth part is
// ignored. The prefix is not checked here.
void ParserMetaDataMIRANT::parseDpName(const MsgLoggingProducer* logger, const QString& fullName,
                                       PropertiesSet& properties, bool previous)
{
    const QStringList parts = fullName.split(QLatin1Char('-'));
    // A shorter name leaves both properties as they were; they are not cleared.
    if (parts.size() < 4) {
        MSG_LOG(logger, MsgLoggerEnums::Info) << "Wrong parameter count in DpName '" << fullName << "'. Expected " << 4
                                              << ", got " << parts.size();
        return;
    }
    properties.setProperty(PropertyIdMIRANT::Application, parts.at(2), Qt::DisplayRole, previous);
    properties.setProperty(PropertyIdMIRANT::DeviceType, parts.at(3), Qt::DisplayRole, previous);
}

void ParserMetaDataMIRANT::parseDpeComment(const MsgLoggingProducer* logger, const QString& comment,
                                           bool isBrevoAlarm, PropertiesSet& properties, bool previous)
{
    const QStringList fields = comment.split(QLatin1Char('~'));
    // The count must be exact: a "~" inside a text makes seven fields, and an empty comment splits
    // into one, so neither sets a property.
    if (fields.size() != 6) {
        MSG_LOG(logger, MsgLoggerEnums::Info) << "Wrong parameter count in dpComment field for DP (" << comment
                                              << "). Expected " << 6 << ", got " << fields.size();
        return;
    }
    properties.setProperty(PropertyIdMIRANT::Domain, fields.at(0), Qt::DisplayRole, previous);
    properties.setProperty(PropertyIdMIRANT::Nature, fields.at(1), Qt::DisplayRole, previous);
    properties.setProperty(PropertyIdMIRANT::Alias, fields.at(2), Qt::DisplayRole, previous);
    properties.setProperty(PropertyIdMIRANT::Description, fields.at(3), Qt::DisplayRole, previous);
    // For the two alarm types the alarm type comes from the device configuration.
    if (!isBrevoAlarm)
        properties.setProperty(PropertyIdMIRANT::AlarmType, fields.at(4), Qt::DisplayRole, previous);
    // An empty sixth field sets neither property, so an S is set here only together with a panel.
    if (!fields.at(5).isEmpty()) {
        properties.setProperty(PropertyIdMIRANT::OvPanel, fields.at(5), Qt::DisplayRole, previous);
        properties.setProperty(PropertyIdMIRANT::S, QStringLiteral("S"), Qt::DisplayRole, previous);
    }
}

QStringList ParserMetaDataMIRANT::combineDpNameCriteriaOracle(const MsgLoggingProducer* logger,
                                                              const QString& propertyId, const QString& pattern)
{
    // Archived alarms get the name fields of every name of four parts or more,
    // whatever its prefix (the converter of the relational archive's name column
    // reads them all). The first part holds the system part of the full element
    // name; the application must be followed by a further part, the device type
    // may end the name or be followed by more.
    return combineDpNameCriteria(logger, propertyId, pattern, {QStringLiteral("%-%-%1-%")},
                                 {QStringLiteral("%-%-%-%1%")});
}

QStringList ParserMetaDataMIRANT::combineDpNameCriteriaValarch(const MsgLoggingProducer* logger,
                                                               const QString& propertyId, const QString& pattern)
{
    // Each pattern gives one form per prefix, which the caller joins with OR. The device type
    // "FAN" becomes "ov-*-*-FAN*" and "su-*-*-FAN*".
    return combineDpNameCriteria(logger, propertyId, pattern,
                                 {QStringLiteral("ov-*-%1-*"), QStringLiteral("su-*-%1-*")},
                                 {QStringLiteral("ov-*-*-%1*"), QStringLiteral("su-*-*-%1*")});
}

QStringList ParserMetaDataMIRANT::combineDpNameCriteria(const MsgLoggingProducer* logger, const QString& propertyId,
                                                        const QString& pattern, const QStringList& applicationForms,
                                                        const QStringList& deviceTypeForms)
{
    const QStringList* forms = nullptr;
    if (propertyId == PropertyIdMIRANT::Application)
        forms = &applicationForms;
    else if (propertyId == PropertyIdMIRANT::DeviceType)
        forms = &deviceTypeForms;
    if (forms == nullptr) {
        MSG_LOG(logger, MsgLoggerEnums::Critical) << "INTERNAL: unknown propertyID for part of DP name: " << propertyId;
        // With an empty list the value archive builder adds no condition and leaves the filter to
        // memory.
        return QStringList();
    }
    // Without this the pattern "AB\" would turn the separator after it into an escaped character.
    const QString embedded = closeTrailingEscape(pattern);
    QStringList patterns;
    for (const QString& form : *forms)
        patterns << form.arg(embedded);
    return patterns;
}

QString ParserMetaDataMIRANT::closeTrailingEscape(const QString& pattern)
{
    // Escapes pair from the left: after an odd run of backslashes at the end the
    // last one escapes nothing in the pattern itself, where it stands for a
    // backslash. Put into a form it would escape the form's next character.
    const QChar escape = QLatin1Char('\\');
    int run = 0;
    // The size check comes first, so a pattern of nothing but backslashes ends the loop before the
    // index turns negative.
    while (run < pattern.size() && pattern.at(pattern.size() - 1 - run) == escape)
        ++run;
    // One trailing backslash becomes two and three become four, while two already form a pair and
    // stay.
    return run % 2 == 0 ? pattern : pattern + escape;
}

QString ParserMetaDataMIRANT::combineCommentCriteria(const MsgLoggingProducer* logger, const QString& propertyId,
                                                     const QString& value, const QString& wildcard)
{
    // The order is that of the indexes in parseDpeComment(), since the position found here decides
    // where the value goes.
    static const QStringList fields{PropertyIdMIRANT::Domain,      PropertyIdMIRANT::Nature,
                                    PropertyIdMIRANT::Alias,       PropertyIdMIRANT::Description,
                                    PropertyIdMIRANT::AlarmType,   PropertyIdMIRANT::OvPanel};
    const int position = fields.indexOf(propertyId);
    if (position < 0) {
        MSG_LOG(logger, MsgLoggerEnums::Critical)
            << "INTERNAL: unknown propertyID for part of DPE comment: " << propertyId;
        // A built pattern holds five "~", so an empty result can only mean an unknown property.
        return QString();
    }
    QStringList parts;
    // For Nature, the value "x" and the wildcard "*" this gives "*~x~*~*~*~*". The wildcard is
    // inserted unchanged.
    for (int i = 0; i < fields.size(); ++i)
        parts << (i == position ? closeTrailingEscape(value) : wildcard);
    return parts.join(QLatin1Char('~'));
}
