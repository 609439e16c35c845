#ifndef PROPERTYID_H
#define PROPERTYID_H

#include <QString>

// The identifier texts of every built-in alarm property, and the names of the two
// flags the alarm models add to the alarm data they hand to scripts. Columns,
// filters, grouping rules, statistics and plug-ins refer to properties by these texts.
namespace PropertyId
{
// Identity properties, computed from the alarm identity.
extern const QString NonExistent;
extern const QString SystemName;
extern const QString DataPointName;
extern const QString ElementName;
extern const QString FullAlarmDpe;
extern const QString DpElement;
extern const QString AlarmTime;
extern const QString Index;

// Attributes of the platform's alert-handling config.
extern const QString Abbreviation;
extern const QString AckType;
extern const QString AckState;
extern const QString AckTime;
extern const QString Ackable;
extern const QString AddValue1;
extern const QString AddValue2;
extern const QString AddValue3;
extern const QString AddValue4;
extern const QString AlertColor;
extern const QString AlertFontStyle;
extern const QString AlertForeColor;
extern const QString AlarmId;
extern const QString Comment;
extern const QString Destination;
extern const QString Direction;
extern const QString Filtered;
extern const QString ForceFiltered;
extern const QString MultiInstance;
extern const QString Obsolete;
extern const QString PartnerTime;
extern const QString PartnerTimeIdx;
extern const QString Priority;
extern const QString Sum;
extern const QString Text;
extern const QString Value;
extern const QString Visible;
extern const QString OldestAck;
extern const QString AckOblig;
extern const QString Panel;
extern const QString PanelParam;

// Derived properties, computed by the alarm or supplied later.
extern const QString AckStateSummary;
extern const QString CommentsCount;
extern const QString AlarmDetails;
extern const QString LiveDpeValue;

// Flags added to the alarm data collected for scripts; not alarm properties.
extern const QString ThisToAck;
extern const QString NoPartnerData;

// The constant above with the same text as id, or id itself when none has it. Keys
// made from identifiers that share their text with the constants, as the alarms'
// own keys do, compare by their text's address where the texts are equal.
QString canonical(const QString& id);
}

#endif // PROPERTYID_H
