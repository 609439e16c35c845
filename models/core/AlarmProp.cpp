/*
 * Describes the alarm properties as a fixed table of descriptors and answers two questions about
 * each: does it exist in a given source mode, and how does a platform value become a QVariant. The
 * table is built on the first call of getAll() and then shared by its callers through a const
 * reference. A descriptor belongs to one of three groups: identity, alert attribute or derived.
 * Only the attribute group has an attribute name and a converter, so only there does
 * fromVariable() lead to a conversion.
 */
#include "AlarmProp.h"

#include "MsgLoggingMessage.h"
#include "PropertyId.h"
#include "converter.h"

#include <BitVar.h>
#include <CharVar.h>
#include <IntegerVar.h>
#include <TextVar.h>

// An empty descriptor with no id and no converter. Both exclusion flags are false, so
// isAvailableForMode() answers true for it in any mode.
AlarmProp::AlarmProp()
    : m_isIdent(false), m_isOld(false), m_notInOracle(false), m_notInValarch(false), m_converter(nullptr)
{
}

// The last two flags are both bool and stand side by side, so swapping them compiles without
// complaint: Oracle comes first, Valarch second. Descriptors made here have m_isOld false; only
// the two-argument constructor can set it.
AlarmProp::AlarmProp(const QString& id, bool isIdent, const QString& alertAttribute, Converter converter,
                     bool notInOracle, bool notInValarch)
    : m_id(id),
      m_alertAttribute(alertAttribute),
      m_isIdent(isIdent),
      m_isOld(false),
      m_notInOracle(notInOracle),
      m_notInValarch(notInValarch),
      m_converter(converter)
{
}

// Makes a descriptor with neither attribute nor converter, so its value cannot come through
// fromVariable(). No mode is excluded.
AlarmProp::AlarmProp(const QString& id, bool isOld)
    : m_id(id), m_isIdent(false), m_isOld(isOld), m_notInOracle(false), m_notInValarch(false), m_converter(nullptr)
{
}

AlarmProp::~AlarmProp() = default;

// The flags state where a property is missing, so a mode without a flag, None or Online, falls
// through to true. A new archive mode would count as available until it gets its own flag and test
// here.
bool AlarmProp::isAvailableForMode(Constants::SourceMode mode) const
{
    if (mode == Constants::ArchiveOracle && m_notInOracle) {
        return false;
    }
    if (mode == Constants::ArchiveValarch && m_notInValarch) {
        return false;
    }
    return true;
}

QVariant AlarmProp::fromVariable(const MsgLoggingProducer* producer, const Variable* value) const
{
    // Identity and derived descriptors have a null converter, and calling it would be undefined
    // behaviour. The mistake is logged with the property id, and the caller gets an invalid
    // QVariant. The value pointer is not tested here; it goes to the converter as it came.
    if (!m_converter) {
        MSG_LOG(producer, MsgLoggerEnums::Critical)
            << "Attempt to call converter from Variable for property ID " << m_id << ", having null converter";
        return QVariant();
    }
    return m_converter(producer, value);
}

QString AlarmProp::toString() const
{
    // The three texts go into one arg() call, which fills the places in a single pass. With
    // chained calls, a "%2" inside an id would be taken for a place to fill.
    return QStringLiteral("ID '%1' attr '%2' fromVar %3")
        .arg(m_id, m_alertAttribute, m_converter ? QStringLiteral("not null") : QStringLiteral("null"));
}

const QString& AlarmProp::getDateTimeFormat()
{
    // A function-local static is created on the first call, so code that runs during static
    // initialisation can use it too. JsonParser::DateTimeFormat holds the same text separately; a
    // change here does not reach it.
    static const QString format = QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz");
    return format;
}

namespace
{
// Each row reads: id, identity flag, attribute, converter, not in Oracle, not in Valarch. AckType
// ends in true, false, so it is missing from the Oracle archive only; MultiInstance ends in true,
// true, so it is missing from both archives. The converter's template arguments name the platform
// type first and the resulting C++ type second, as in Priority, which goes from CharVar to
// unsigned int.
QVector<AlarmProp> buildAll()
{
    using namespace converter;
    const QString noAttr;
    const AlarmProp::Converter noConv = nullptr;
    // The common prefix already ends in its two dots, so a suffix is added without one: "_abbr"
    // gives "_alert_hdl.._abbr".
    const QString hdl = QStringLiteral("_alert_hdl..");
    QVector<AlarmProp> all;
    // 43 is 8 identity, 31 attribute and 4 derived rows. The number only saves reallocations; a
    // different count of rows would still give a correct table.
    all.reserve(43);
    // Identity properties: computed from the alarm identity, never stored.
    all << AlarmProp(PropertyId::NonExistent, true, noAttr, noConv, false, true)
        << AlarmProp(PropertyId::SystemName, true, noAttr, noConv, false, false)
        << AlarmProp(PropertyId::DataPointName, true, noAttr, noConv, false, false)
        << AlarmProp(PropertyId::ElementName, true, noAttr, noConv, false, false)
        << AlarmProp(PropertyId::FullAlarmDpe, true, noAttr, noConv, false, false)
        << AlarmProp(PropertyId::DpElement, true, noAttr, noConv, false, false)
        << AlarmProp(PropertyId::AlarmTime, true, noAttr, noConv, false, false)
        << AlarmProp(PropertyId::Index, true, noAttr, noConv, false, false);
    // Attributes of the alert-handling config, in the order the queries select them.
    all << AlarmProp(PropertyId::Abbreviation, false, hdl + "_abbr", &langTextVariableToVariant, false, false)
        << AlarmProp(PropertyId::AckType, false, hdl + "_ack_type", &variableToVariant<IntegerVar, int>, true, false)
        << AlarmProp(PropertyId::AckState, false, hdl + "_ack_state", &variableToVariant<IntegerVar, int>, false, false)
        << AlarmProp(PropertyId::AckTime, false, hdl + "_ack_time", &timeVariableToVariant, false, false)
        << AlarmProp(PropertyId::Ackable, false, hdl + "_ackable", &variableToVariant<BitVar, bool>, true, false)
        << AlarmProp(PropertyId::AddValue1, false, hdl + "_add_value_1", &anyVariableToVariant, false, false)
        << AlarmProp(PropertyId::AddValue2, false, hdl + "_add_value_2", &anyVariableToVariant, false, false)
        << AlarmProp(PropertyId::AddValue3, false, hdl + "_add_value_3", &anyVariableToVariant, false, false)
        << AlarmProp(PropertyId::AddValue4, false, hdl + "_add_value_4", &anyVariableToVariant, false, false)
        << AlarmProp(PropertyId::AlertColor, false, hdl + "_alert_color", &variableToVariant<TextVar, QString>, false, false)
        << AlarmProp(PropertyId::AlertFontStyle, false, hdl + "_alert_font_style", &variableToVariant<TextVar, QString>, false, false)
        << AlarmProp(PropertyId::AlertForeColor, false, hdl + "_alert_fore_color", &variableToVariant<TextVar, QString>, false, false)
        << AlarmProp(PropertyId::AlarmId, false, hdl + "_alert_id", &variableToVariant<TextVar, QString>, false, false)
        << AlarmProp(PropertyId::Comment, false, hdl + "_comment", &variableToVariant<TextVar, QString>, false, false)
        << AlarmProp(PropertyId::Destination, false, hdl + "_dest", &variableToVariant<IntegerVar, int>, false, false)
        << AlarmProp(PropertyId::Direction, false, hdl + "_direction", &variableToVariant<BitVar, bool>, false, false)
        << AlarmProp(PropertyId::Filtered, false, hdl + "_filtered", &variableToVariant<BitVar, bool>, true, false)
        << AlarmProp(PropertyId::ForceFiltered, false, hdl + "_force_filtered", &variableToVariant<BitVar, bool>, true, false)
        << AlarmProp(PropertyId::MultiInstance, false, hdl + "_multi_instance", &variableToVariant<BitVar, bool>, true, true)
        << AlarmProp(PropertyId::Obsolete, false, hdl + "_obsolete", &variableToVariant<BitVar, bool>, true, false)
        << AlarmProp(PropertyId::PartnerTime, false, hdl + "_partner", &timeVariableToVariant, false, false)
        << AlarmProp(PropertyId::PartnerTimeIdx, false, hdl + "_partn_idx", &variableToVariant<IntegerVar, int>, false, false)
        << AlarmProp(PropertyId::Priority, false, hdl + "_prior", &variableToVariant<CharVar, unsigned int>, false, false)
        << AlarmProp(PropertyId::Sum, false, hdl + "_sum", &variableToVariant<BitVar, bool>, true, false)
        << AlarmProp(PropertyId::Text, false, hdl + "_text", &langTextVariableToVariant, false, false)
        << AlarmProp(PropertyId::Value, false, hdl + "_value", &anyVariableToVariant, false, false)
        << AlarmProp(PropertyId::Visible, false, hdl + "_visible", &variableToVariant<BitVar, bool>, false, false)
        << AlarmProp(PropertyId::OldestAck, false, hdl + "_oldest_ack", &variableToVariant<BitVar, bool>, true, false)
        << AlarmProp(PropertyId::AckOblig, false, hdl + "_ack_oblig", &variableToVariant<BitVar, bool>, true, false)
        << AlarmProp(PropertyId::Panel, false, hdl + "_panel", &variableToVariant<TextVar, QString>, false, true)
        << AlarmProp(PropertyId::PanelParam, false, hdl + "_panel_param",
                     &dynVariableToVariant<TextVar, QStringList, QString>, true, true);
    // Derived properties: computed by the alarm after decoding, or supplied later.
    all << AlarmProp(PropertyId::AckStateSummary, false, noAttr, noConv, true, false)
        << AlarmProp(PropertyId::CommentsCount, false, noAttr, noConv, false, false)
        << AlarmProp(PropertyId::AlarmDetails, false, noAttr, noConv, false, false)
        << AlarmProp(PropertyId::LiveDpeValue, false, noAttr, noConv, false, false);
    return all;
}
}

const QVector<AlarmProp>& AlarmProp::getAll()
{
    // Built once on first use (thread-safe static initialisation), read-only afterwards.
    static const QVector<AlarmProp> all = buildAll();
    // Because the vector is const and lives until the program ends, callers may keep the reference
    // or pointers to its elements.
    return all;
}
