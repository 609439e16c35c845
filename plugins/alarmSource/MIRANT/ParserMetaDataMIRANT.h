#ifndef PARSERMETADATAMIRANT_H
#define PARSERMETADATAMIRANT_H

#include "QueryCriteriaData.h"
#include "ValueFilter.h"
#include "ValueFilterStringPattern.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>

class AlarmInstance;
class MsgLoggingProducer;
class PropertiesSet;

// What the plug-in knows of the two texts in which the MIRANT control package
// describes its alarms: the data point name ("ov-" or "su-", then fields
// separated by "-": the third is the application, the fourth the device type)
// and the element comment (six fields separated by "~"). Reads them into alarm
// properties, recognises the package's two alarm data point types, and builds
// the patterns with which archive queries find names and comments. The logger
// arguments only serve for messages.
class ParserMetaDataMIRANT
{
public:
    // Where a property's value comes from, as far as archive queries care.
    enum PropertyOrigin
    {
        // Not a property of this plug-in.
        OtherOrigin,
        // A field of the data point name.
        NameField,
        // A field of the element comment.
        CommentField,
        // A comment field, or the device configuration for the two alarm types.
        AlarmTypeField,
        // The device configuration.
        MasterField,
        // Known only to the alarms themselves: filtered in memory.
        InMemoryOnly
    };

    ParserMetaDataMIRANT() = delete;

    static PropertyOrigin propertyOrigin(const QString& propertyId);
    // The criteria builders' dispatch of a filter, the same in both archives: pattern
    // filters on name and comment fields to their conversions (any other kind is
    // left to memory), alarm type and master filters of any kind to theirs.
    template <class Builder>
    static QueryCriteriaData::ConversionResult processValueFilter(Builder& builder,
                                                                  const QSharedPointer<ValueFilter>& filter,
                                                                  bool include, QStringList& warnings)
    {
        const bool pattern = filter->getJsonTypeName() == ValueFilterStringPattern::jsonTypeName();
        switch (propertyOrigin(filter->getValueId())) {
        case NameField:
            return pattern ? builder.processValueFilterDpNameStringPattern(filter, include, warnings)
                           : QueryCriteriaData::NoCondition;
        case CommentField:
            return pattern ? builder.processValueFilterDpeCommentStringPattern(filter, include, warnings)
                           : QueryCriteriaData::NoCondition;
        case AlarmTypeField:
            return builder.processValueFilterAlarmType(filter, include, warnings);
        case MasterField:
            return builder.processValueFilterMaster(filter, include, warnings);
        case InMemoryOnly:
            return QueryCriteriaData::NoCondition;
        default:
            return QueryCriteriaData::NotHandled;
        }
    }

    // Whether the alarm's data point type is "BREVO_AnalogAlarm" or "BREVO_DigitalAlarm".
    static bool isBrevoAlarm(const AlarmInstance& alarm);
    // Sets "application" and "deviceType" from the full element name.
    static void parseDpName(const MsgLoggingProducer* logger, const QString& fullName, PropertiesSet& properties,
                            bool previous);
    // Sets the comment properties; the fifth field only for other than the two alarm types.
    static void parseDpeComment(const MsgLoggingProducer* logger, const QString& comment, bool isBrevoAlarm,
                                PropertiesSet& properties, bool previous);
    // The patterns below select every name and comment whose field the pattern
    // matches, and may select more: the archive sources filter again in memory.
    // A backslash keeps the meaning it has in the pattern: one that ends the
    // pattern stands for itself and is written escaped.
    //
    // The SQL LIKE patterns for the full element name of any name, pattern being a LIKE pattern.
    static QStringList combineDpNameCriteriaOracle(const MsgLoggingProducer* logger, const QString& propertyId,
                                                   const QString& pattern);
    // Two wildcard patterns for the data point name of the value archive, where only
    // the package's names ("ov-", "su-") show the name fields.
    static QStringList combineDpNameCriteriaValarch(const MsgLoggingProducer* logger, const QString& propertyId,
                                                    const QString& pattern);
    // A pattern for the whole comment: value in the property's field, wildcard in the others.
    static QString combineCommentCriteria(const MsgLoggingProducer* logger, const QString& propertyId,
                                          const QString& value, const QString& wildcard);

private:
    static const QStringList& brevoAlarmTypes();
    // The forms of the property filled with the pattern.
    static QStringList combineDpNameCriteria(const MsgLoggingProducer* logger, const QString& propertyId,
                                             const QString& pattern, const QStringList& applicationForms,
                                             const QStringList& deviceTypeForms);
    // The pattern with a backslash added when its last backslash escapes nothing.
    static QString closeTrailingEscape(const QString& pattern);
};

#endif // PARSERMETADATAMIRANT_H
