/*
 * Reads the settings of a filter grid from JSON: the outer frame, the look of the items, the
 * selection line and the list of filters. parse() gives the base class a table that maps each key
 * to a small handler. The handlers pass their member on to a shared helper for numbers, colour
 * strings or named values, so the checks and error messages are written once. The filter cells
 * themselves are read by FilterViewItemConfiguration, and validateAfterParsing() demands at least
 * one of them.
 */
#include "FilterGridViewConfiguration.h"

#include <QJsonArray>
#include <QMap>

FilterGridViewConfiguration::FilterGridViewConfiguration(const MsgLoggingProducer* producer)
    : JsonParser(producer)
    , m_selectedLineColor(QStringLiteral("yellow"))
    , m_selectedLineWidth(4)
{
    // A virtual call in a constructor runs this class's own version, not that of a derived class.
    // It gives the frame, item and filter members their defaults.
    reset();
}

// Goes back to flat, frameless defaults and an empty filter list. An object in this state does not
// pass validateAfterParsing() until filters have been read.
void FilterGridViewConfiguration::reset()
{
    JsonParser::reset();
    m_frameShape = FrameConfigEnum::NoFrame;
    m_frameShadow = FrameConfigEnum::Plain;
    m_frameLineWidth = 0;
    m_frameMidLineWidth = 0;
    m_frameSpacing = 0;
    m_frameBackColor = QStringLiteral("");
    m_itemShape = FrameConfigEnum::NoFrame;
    m_itemShadow = FrameConfigEnum::Plain;
    m_itemLineWidth = 0;
    m_itemMidLineWidth = 0;
    m_itemBackColorSource = FilterViewItemConfiguration::None;
    m_itemForeColorSource = FilterViewItemConfiguration::None;
    m_itemTextFormat = QStringLiteral("");
    m_itemToolTipTextFormat = QStringLiteral("");
    m_filters.clear();
    m_itemFilterTimeout = 0;
}

bool FilterGridViewConfiguration::parse(const QStringList& path, const QJsonValue& value)
{
    typedef bool (FilterGridViewConfiguration::*Parser)(const QStringList&, const QJsonValue&);
    // Built on the first call and then shared by all instances. A new key needs an entry here and
    // a handler with the Parser signature.
    static const QMap<QString, Parser> valueParsers {
        { "filters", &FilterGridViewConfiguration::parseFilters },
        { "frameBackColor", &FilterGridViewConfiguration::parseFrameBackColor },
        { "frameLineWidth", &FilterGridViewConfiguration::parseFrameLineWidth },
        { "frameMidLineWidth", &FilterGridViewConfiguration::parseFrameMidLineWidth },
        { "frameShadow", &FilterGridViewConfiguration::parseFrameShadow },
        { "frameShape", &FilterGridViewConfiguration::parseFrameShape },
        { "frameSpacing", &FilterGridViewConfiguration::parseFrameSpacing },
        { "itemBackColorSource", &FilterGridViewConfiguration::parseBackColorSource },
        { "itemFilterTimeout", &FilterGridViewConfiguration::parseItemFilterTimeout },
        { "itemForeColorSource", &FilterGridViewConfiguration::parseForeColorSource },
        { "itemLineWidth", &FilterGridViewConfiguration::parseItemLineWidth },
        { "itemMidLineWidth", &FilterGridViewConfiguration::parseItemMidLineWidth },
        { "itemShadow", &FilterGridViewConfiguration::parseItemShadow },
        { "itemShape", &FilterGridViewConfiguration::parseItemShape },
        { "itemTextFormat", &FilterGridViewConfiguration::parseItemTextFormat },
        { "itemToolTipTextFormat", &FilterGridViewConfiguration::parseItemToolTipTextFormat },
        { "selectedLineColor", &FilterGridViewConfiguration::parseSelectedLineColor },
        { "selectedLineWidth", &FilterGridViewConfiguration::parseSelectedLineWidth },
    };
    // The outcome is kept in m_valid as well as returned, so it can still be asked for after the
    // call.
    m_valid = parseJsonValue(this, path, value, valueParsers);
    return m_valid;
}

// An absent "filters" key and an empty array both leave the list empty, so one check covers the
// two cases. The flag is set together with the text to mark the object as failed.
bool FilterGridViewConfiguration::validateAfterParsing(const QStringList&)
{
    if (m_filters.isEmpty())
    {
        m_errorText = "empty list of filters";
        m_error = true;
        return false;
    }
    return true;
}

bool FilterGridViewConfiguration::parseFilters(const QStringList& path, const QJsonValue& value)
{
    QJsonArray array;
    // The type is checked before any cell is read, so parseCells() gets a real array.
    if (!jsonValueToArray(path, value, array))
    {
        return false;
    }
    // The cells are read for the Grid kind of view. The list to fill and this object's own error
    // members are handed over, because the function works on behalf of this object.
    return FilterViewItemConfiguration::parseCells(this, path, array, FilterViewItemConfiguration::Grid, m_filters,
                                                   "invalid filter view item # %1: %2", m_errorText, m_error);
}

// The format is stored as given; its content is not interpreted here.
bool FilterGridViewConfiguration::parseItemTextFormat(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_itemTextFormat);
}

bool FilterGridViewConfiguration::parseItemToolTipTextFormat(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_itemToolTipTextFormat);
}

bool FilterGridViewConfiguration::parseFrameShape(const QStringList& path, const QJsonValue& value)
{
    // Frame and items use the same table of shape names and differ only in the member that is
    // filled.
    return parseShape(path, value, m_frameShape);
}

bool FilterGridViewConfiguration::parseFrameShadow(const QStringList& path, const QJsonValue& value)
{
    return parseShadow(path, value, m_frameShadow);
}

bool FilterGridViewConfiguration::parseFrameLineWidth(const QStringList& path, const QJsonValue& value)
{
    return parseNumber(path, value, m_frameLineWidth);
}

bool FilterGridViewConfiguration::parseFrameMidLineWidth(const QStringList& path, const QJsonValue& value)
{
    return parseNumber(path, value, m_frameMidLineWidth);
}

bool FilterGridViewConfiguration::parseFrameSpacing(const QStringList& path, const QJsonValue& value)
{
    return parseNumber(path, value, m_frameSpacing);
}

bool FilterGridViewConfiguration::parseFrameBackColor(const QStringList& path, const QJsonValue& value)
{
    return parseColorString(path, value, m_frameBackColor);
}

bool FilterGridViewConfiguration::parseItemShape(const QStringList& path, const QJsonValue& value)
{
    return parseShape(path, value, m_itemShape);
}

bool FilterGridViewConfiguration::parseItemShadow(const QStringList& path, const QJsonValue& value)
{
    return parseShadow(path, value, m_itemShadow);
}

bool FilterGridViewConfiguration::parseItemLineWidth(const QStringList& path, const QJsonValue& value)
{
    return parseNumber(path, value, m_itemLineWidth);
}

bool FilterGridViewConfiguration::parseItemMidLineWidth(const QStringList& path, const QJsonValue& value)
{
    return parseNumber(path, value, m_itemMidLineWidth);
}

bool FilterGridViewConfiguration::parseBackColorSource(const QStringList& path, const QJsonValue& value)
{
    // The key carries the prefix "item", which the handler's name leaves out; the member filled is
    // the one for the items.
    return parseColorSource(path, value, m_itemBackColorSource);
}

bool FilterGridViewConfiguration::parseForeColorSource(const QStringList& path, const QJsonValue& value)
{
    return parseColorSource(path, value, m_itemForeColorSource);
}

bool FilterGridViewConfiguration::parseItemFilterTimeout(const QStringList& path, const QJsonValue& value)
{
    return parseNumber(path, value, m_itemFilterTimeout);
}

bool FilterGridViewConfiguration::parseSelectedLineWidth(const QStringList& path, const QJsonValue& value)
{
    return parseNumber(path, value, m_selectedLineWidth);
}

bool FilterGridViewConfiguration::parseSelectedLineColor(const QStringList& path, const QJsonValue& value)
{
    return parseColorString(path, value, m_selectedLineColor);
}

// Stores a colour given as text, with "none" as the word for no colour. Whether the text names a
// real colour is not decided here.
bool FilterGridViewConfiguration::parseColorString(const QStringList& path, const QJsonValue& value, QString& target)
{
    // Reading into a local string keeps target unchanged if the value cannot be converted.
    QString color;
    if (!jsonValueToNative(path, value, color))
    {
        return false;
    }
    // Example: "none" is stored as an empty string and "yellow" as "yellow". The comparison is
    // case-sensitive, so "None" would be stored as a colour name.
    target = (color == QLatin1String("none")) ? QStringLiteral("") : color;
    return true;
}

// Chooses which colour of the alarm statistics an item takes over, by name. Background and
// foreground of the item share this table, so a foreground may also use a "Bg" source and the
// other way round.
bool FilterGridViewConfiguration::parseColorSource(const QStringList& path, const QJsonValue& value,
                                                   FilterViewItemConfiguration::StatsColorSource& target)
{
    static const QMap<QString, FilterViewItemConfiguration::StatsColorSource> names {
        { "none", FilterViewItemConfiguration::None },
        { "totalBg", FilterViewItemConfiguration::TotalBg },
        { "totalFg", FilterViewItemConfiguration::TotalFg },
        { "cameBg", FilterViewItemConfiguration::CameBg },
        { "cameFg", FilterViewItemConfiguration::CameFg },
        { "wentBg", FilterViewItemConfiguration::WentBg },
        { "wentFg", FilterViewItemConfiguration::WentFg },
        { "notAckedBg", FilterViewItemConfiguration::NotAckedBg },
        { "notAckedFg", FilterViewItemConfiguration::NotAckedFg },
        { "newBg", FilterViewItemConfiguration::NewBg },
        { "newFg", FilterViewItemConfiguration::NewFg },
    };
    return parseNamedValue(path, value, names, target);
}

bool FilterGridViewConfiguration::parseShape(const QStringList& path, const QJsonValue& value,
                                             FrameConfigEnum::Shape& target)
{
    // The JSON words equal the enumerator names, including upper and lower case, so "box" is not
    // accepted for Box.
    static const QMap<QString, FrameConfigEnum::Shape> names {
        { "NoFrame", FrameConfigEnum::NoFrame },
        { "Box", FrameConfigEnum::Box },
        { "Panel", FrameConfigEnum::Panel },
        { "WinPanel", FrameConfigEnum::WinPanel },
        { "HLine", FrameConfigEnum::HLine },
        { "VLine", FrameConfigEnum::VLine },
        { "StyledPanel", FrameConfigEnum::StyledPanel },
    };
    return parseNamedValue(path, value, names, target);
}

bool FilterGridViewConfiguration::parseShadow(const QStringList& path, const QJsonValue& value,
                                              FrameConfigEnum::Shadow& target)
{
    // The shadow has its own table because shape and shadow are separate enumerations; a shadow
    // word is thus rejected as a shape.
    static const QMap<QString, FrameConfigEnum::Shadow> names {
        { "Plain", FrameConfigEnum::Plain },
        { "Raised", FrameConfigEnum::Raised },
        { "Sunken", FrameConfigEnum::Sunken },
    };
    return parseNamedValue(path, value, names, target);
}

// Looks up a word in a table and stores the value it stands for; the type of target decides which
// enumeration is used. As the template is defined in this source file, other source files cannot
// instantiate it.
template <typename T>
bool FilterGridViewConfiguration::parseNamedValue(const QStringList& path, const QJsonValue& value,
                                                  const QMap<QString, T>& names, T& target)
{
    QString name;
    if (!jsonValueToNative(path, value, name))
    {
        return false;
    }
    // Looking up an iterator tells an unknown word from a known one whose value is the
    // enumeration's default; value() would return a default for both.
    const auto it = names.constFind(name);
    if (it == names.constEnd())
    {
        // Both strings go into one arg() call, so a percent sign in the rejected word is not taken
        // for a placeholder. The path tells the user which key to correct, and target keeps its
        // former value.
        m_errorText = QString("unexpected value '%1' for %2").arg(name, jsonHierarchyToString(path));
        return false;
    }
    target = it.value();
    return true;
}

// Reads a whole number for the widths, the spacing and the timeout. On a wrong type target is left
// as it was.
bool FilterGridViewConfiguration::parseNumber(const QStringList& path, const QJsonValue& value, int& target)
{
    // Without this check a text such as "4" would silently become 0, the default passed to
    // toInt().
    if (!value.isDouble())
    {
        m_errorText = QString("The value of %1 is not a number.").arg(jsonHierarchyToString(path));
        return false;
    }
    // JSON has a single number type, so a fraction gets this far: 4.0 is stored as 4, but 2.5 is
    // stored as 0 and no error is reported.
    target = value.toInt(0);
    return true;
}
