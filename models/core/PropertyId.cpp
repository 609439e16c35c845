/*
 * Defines the identifier texts as shared strings and maps an equal text onto its constant. A key
 * built from the result of canonical shares its string data with other keys built from that
 * constant, which lets PropertyKey's comparison skip the characters.
 */
#include "PropertyId.h"

#include <QSet>

namespace PropertyId
{
// QStringLiteral keeps the text in static data, and copies of a constant point to that same data.
// This sharing is what isSharedWith detects when two keys are compared.
const QString NonExistent = QStringLiteral("NonExistent");
const QString SystemName = QStringLiteral("SystemName");
const QString DataPointName = QStringLiteral("DataPointName");
const QString ElementName = QStringLiteral("ElementName");
const QString FullAlarmDpe = QStringLiteral("FullAlarmDpe");
// The text begins with a lower-case letter, unlike the constant's name. Identifiers are compared
// case-sensitively, so "DpElement" would not find this property.
const QString DpElement = QStringLiteral("dpElement");
const QString AlarmTime = QStringLiteral("AlarmTime");
const QString Index = QStringLiteral("Index");

const QString Abbreviation = QStringLiteral("Abbreviation");
const QString AckType = QStringLiteral("AckType");
const QString AckState = QStringLiteral("AckState");
const QString AckTime = QStringLiteral("AckTime");
const QString Ackable = QStringLiteral("Ackable");
const QString AddValue1 = QStringLiteral("AddValue1");
const QString AddValue2 = QStringLiteral("AddValue2");
const QString AddValue3 = QStringLiteral("AddValue3");
const QString AddValue4 = QStringLiteral("AddValue4");
const QString AlertColor = QStringLiteral("AlertColor");
const QString AlertFontStyle = QStringLiteral("AlertFontStyle");
const QString AlertForeColor = QStringLiteral("AlertForeColor");
const QString AlarmId = QStringLiteral("AlarmId");
const QString Comment = QStringLiteral("Comment");
const QString Destination = QStringLiteral("Destination");
const QString Direction = QStringLiteral("Direction");
const QString Filtered = QStringLiteral("Filtered");
const QString ForceFiltered = QStringLiteral("ForceFiltered");
const QString MultiInstance = QStringLiteral("MultiInstance");
const QString Obsolete = QStringLiteral("Obsolete");
const QString PartnerTime = QStringLiteral("PartnerTime");
const QString PartnerTimeIdx = QStringLiteral("PartnerTimeIdx");
const QString Priority = QStringLiteral("Priority");
const QString Sum = QStringLiteral("Sum");
const QString Text = QStringLiteral("Text");
const QString Value = QStringLiteral("Value");
const QString Visible = QStringLiteral("Visible");
const QString OldestAck = QStringLiteral("OldestAck");
const QString AckOblig = QStringLiteral("AckOblig");
const QString Panel = QStringLiteral("Panel");
const QString PanelParam = QStringLiteral("PanelParam");

const QString AckStateSummary = QStringLiteral("AckStateSummary");
// The text differs from the constant's name here and in the next two lines; stored keys and
// canonical go by the text, "nofComments" in this case.
const QString CommentsCount = QStringLiteral("nofComments");
const QString AlarmDetails = QStringLiteral("Details");
const QString LiveDpeValue = QStringLiteral("liveDpeValue");

const QString ThisToAck = QStringLiteral("ThisToAck");
const QString NoPartnerData = QStringLiteral("NoPartnerData");

// A constant missing from this list still works as an identifier: its text comes back as passed
// in, and keys made from it are then compared by characters unless they happen to share data.
QString canonical(const QString& id)
{
    // Built on first use, after the constants; only read afterwards.
    static const QSet<QString> constants{
        NonExistent, SystemName, DataPointName, ElementName, FullAlarmDpe, DpElement, AlarmTime, Index,
        Abbreviation, AckType, AckState, AckTime, Ackable, AddValue1, AddValue2, AddValue3, AddValue4,
        AlertColor, AlertFontStyle, AlertForeColor, AlarmId, Comment, Destination, Direction, Filtered,
        ForceFiltered, MultiInstance, Obsolete, PartnerTime, PartnerTimeIdx, Priority, Sum, Text, Value,
        Visible, OldestAck, AckOblig, Panel, PanelParam, AckStateSummary, CommentsCount, AlarmDetails,
        LiveDpeValue, ThisToAck, NoPartnerData};
    // The search goes by text, so a "Priority" assembled at run time finds the entry although its
    // data lies elsewhere. Returning the entry rather than id is what gives the caller the shared
    // data.
    const auto constant = constants.constFind(id);
    return constant != constants.constEnd() ? *constant : id;
}
}
