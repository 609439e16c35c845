/*
 * Builds a column of the alarm table from JSON and adjusts it in two later steps. parse() fills
 * the members, with nested columns for the colours and the font. configure() needs the parsed id
 * to accept a property descriptor, and records the archive modes that lack the property.
 * applyUserSettings() uses that record to limit the visibility the user chose, so the calls belong
 * in this order: without configure(), each mode counts as available.
 */
#include "AlarmsModelColumn.h"

#include "AlarmProp.h"
#include "AlarmViewColumn.h"
#include "MsgLoggingMessage.h"
#include "PropertyId.h"

AlarmsModelColumn::AlarmsModelColumn(MsgLoggingProducer const* producer, bool nested)
    : JsonParser(producer)
    , m_nested(nested)
{
}

// Delegating to the copy constructor means that a member added to the class is copied without a
// change here.
AlarmsModelColumn::AlarmsModelColumn(AlarmsModelColumn const& other, bool old)
    : AlarmsModelColumn(other)
{
    m_old = old;
}

AlarmsModelColumn::~AlarmsModelColumn() = default;

void AlarmsModelColumn::reset()
{
    m_backColor.reset();
    m_foreColor.reset();
    m_fontStyle.reset();
    m_source = Constants::This;
    m_id.clear();
    m_title.clear();
    m_hideable = true;
    m_width = 50;
    m_visibility = Constants::VisibleNever;
    // The parse sets the flag again from its result.
    m_valid = false;
}

bool AlarmsModelColumn::parse(const QStringList& path, const QJsonValue& value)
{
    typedef bool (AlarmsModelColumn::*Parser)(const QStringList&, const QJsonValue&);
    // Built once, on the first call, and shared by all columns. It holds member pointers rather
    // than objects, so the instance to fill is passed separately.
    static const QMap<QString, Parser> valueParsers {
        { "source", &AlarmsModelColumn::parseSource },
        { "id", &AlarmsModelColumn::parseId },
        { "title", &AlarmsModelColumn::parseTitle },
        { "hideable", &AlarmsModelColumn::parseHideable },
        { "backColor", &AlarmsModelColumn::parseBackColor },
        { "foreColor", &AlarmsModelColumn::parseForeColor },
        { "fontStyle", &AlarmsModelColumn::parseFontStyle },
    };
    m_valid = parseJsonValue(this, path, value, valueParsers);
    return m_valid;
}

bool AlarmsModelColumn::parseSource(const QStringList& path, const QJsonValue& value)
{
    QString name;
    if (!jsonValueToNative(path, value, name))
    {
        return false;
    }
    const QMap<QString, Constants::ValueSource>& rules = Constants::getValueSourceNameRules();
    const auto it = rules.constFind(name);
    if (it == rules.constEnd())
    {
        m_errorText = QString("unexpected source name '%1'").arg(name);
        return false;
    }
    m_source = it.value();
    return true;
}

bool AlarmsModelColumn::parseId(const QStringList& path, const QJsonValue& value)
{
    const bool parsed = jsonValueToNative(path, value, m_id);
    // The canonical form is needed before configure(), which compares this id with the
    // descriptor's by plain equality.
    m_id = PropertyId::canonical(m_id);
    return parsed;
}

bool AlarmsModelColumn::parseTitle(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_title);
}

bool AlarmsModelColumn::parseHideable(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToBool(path, value, m_hideable);
}

bool AlarmsModelColumn::parseBackColor(const QStringList& path, const QJsonValue& value)
{
    return parseColorSource(path, value, m_backColor);
}

bool AlarmsModelColumn::parseForeColor(const QStringList& path, const QJsonValue& value)
{
    return parseColorSource(path, value, m_foreColor);
}

bool AlarmsModelColumn::parseFontStyle(const QStringList& path, const QJsonValue& value)
{
    return parseColorSource(path, value, m_fontStyle);
}

// Reads a styling source with the same parse() as a full column, so it is described by the same
// keys. On success target holds the new column; on failure it is left null.
bool AlarmsModelColumn::parseColorSource(const QStringList& path, const QJsonValue& value,
                                         QSharedPointer<AlarmsModelColumn>& target)
{
    target.reset(new AlarmsModelColumn(this, true));
    if (!target->parse(path, value))
    {
        // The child's errors must be taken over first, because the reset() below destroys the
        // child.
        propagateChildErrors(*target);
        target.reset();
        return false;
    }
    return true;
}

// Only false entries are ever added to the record. A null descriptor, or one for another property
// id, is logged and changes nothing.
void AlarmsModelColumn::configure(const AlarmProp* prop)
{
    if (prop == nullptr)
    {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "NULL AlarmProp to configure AlarmsModelColumn";
        return;
    }
    if (prop->m_id != m_id)
    {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "Wrong AlarmProp to configure AlarmsModelColumn: " << prop->m_id << " != " << m_id;
        return;
    }
    if (!prop->isAvailableForMode(Constants::ArchiveOracle))
    {
        m_availability.insert(Constants::ArchiveOracle, false);
    }
    if (!prop->isAvailableForMode(Constants::ArchiveValarch))
    {
        m_availability.insert(Constants::ArchiveValarch, false);
    }
}

bool AlarmsModelColumn::isAvailableForMode(Constants::SourceMode mode) const
{
    // Modes without an entry fall back to true, which covers the modes that configure() does not
    // ask about.
    return m_availability.value(mode, true);
}

// The viewColumn must not be null. Each call starts again from the user's own values and leaves
// viewColumn unchanged, so applying another mode later does not lose the original choice.
void AlarmsModelColumn::applyUserSettings(QSharedPointer<AlarmViewColumn> const& viewColumn,
                                          Constants::SourceMode mode)
{
    m_width = viewColumn->m_width;
    m_visibility = viewColumn->m_visibility;
    if (isAvailableForMode(mode))
    {
        return;
    }
    // Example: the user chose VisibleAlways and the property is missing in ArchiveOracle. In that
    // mode the column becomes VisibleOnline; in ArchiveValarch, if the property exists there, the
    // early return above keeps VisibleAlways.
    switch (m_visibility)
    {
    case Constants::VisibleAlways:
        m_visibility = Constants::VisibleOnline;
        break;
    case Constants::VisibleHistory:
    case Constants::VisibleOldMeta:
        m_visibility = Constants::VisibleNever;
        break;
    // VisibleOnline and VisibleNever, for instance, stay as the user chose them.
    default:
        break;
    }
}

QString AlarmsModelColumn::toString() const
{
    // The numbers are turned into strings because the form of arg() that fills several places in
    // one pass takes strings only; a percent sign in the id or title is then left alone.
    return QString("ID %1, old: %2, source %3, title %4")
        .arg(m_id, QString::number(m_old ? 1 : 0), QString::number(static_cast<int>(m_source)), m_title);
}

bool AlarmsModelColumn::operator==(const AlarmsModelColumn& other) const
{
    return m_source == other.m_source && m_id == other.m_id && m_title == other.m_title
        && m_width == other.m_width && m_visibility == other.m_visibility && m_hideable == other.m_hideable
        && colorSourcesAreEqual(m_backColor, other.m_backColor)
        && colorSourcesAreEqual(m_foreColor, other.m_foreColor);
}

// Compares by content, not by address: two separate but equal sources match. A null source equals
// only another null one. Nested sources are compared in turn through operator==.
bool AlarmsModelColumn::colorSourcesAreEqual(const QSharedPointer<AlarmsModelColumn>& a,
                                             const QSharedPointer<AlarmsModelColumn>& b) const
{
    if (a.isNull() || b.isNull())
    {
        return a.isNull() && b.isNull();
    }
    return *a == *b;
}
