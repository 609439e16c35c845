/*
 * Reads the tree layout from a decoded JSON value: parse() gives the inherited parseJsonValue a
 * table from key to member function, and the methods in it fill the two text templates and the
 * list of cells. FilterViewItemConfiguration reads the cells, nested ones included, and reports
 * errors straight into this object's text and flag.
 */
#include "FilterTreeViewConfiguration.h"

#include <QJsonArray>
#include <QMap>

FilterTreeViewConfiguration::FilterTreeViewConfiguration(const MsgLoggingProducer* producer)
    : JsonParser(producer)
{
}

void FilterTreeViewConfiguration::reset()
{
    JsonParser::reset();
    m_itemTextFormat.clear();
    m_itemToolTipTextFormat.clear();
    m_filters.clear();
}

bool FilterTreeViewConfiguration::parse(const QStringList& path, const QJsonValue& value)
{
    typedef bool (FilterTreeViewConfiguration::*Parser)(const QStringList&, const QJsonValue&);
    static const QMap<QString, Parser> valueParsers {
        { "filters", &FilterTreeViewConfiguration::parseFilters },
        { "itemTextFormat", &FilterTreeViewConfiguration::parseItemTextFormat },
        { "itemToolTipTextFormat", &FilterTreeViewConfiguration::parseItemToolTipTextFormat },
    };
    m_valid = parseJsonValue(this, path, value, valueParsers);
    return m_valid;
}

bool FilterTreeViewConfiguration::validateAfterParsing(const QStringList&)
{
    // A missing "filters" key and an empty array look alike here. The error flag makes
    // FilterViewConfiguration report the layout as invalid rather than unreadable.
    if (m_filters.isEmpty())
    {
        m_errorText = "empty list of filters";
        m_error = true;
        return false;
    }
    return true;
}

bool FilterTreeViewConfiguration::parseFilters(const QStringList& path, const QJsonValue& value)
{
    QJsonArray array;
    if (!jsonValueToArray(path, value, array))
    {
        return false;
    }
    // The cells are appended to m_filters, which is why reset() has to empty it before another
    // layout is read.
    return FilterViewItemConfiguration::parseCells(this, path, array, FilterViewItemConfiguration::Tree, m_filters,
                                                   "invalid item %1 of filter view: %2", m_errorText, m_error);
}

bool FilterTreeViewConfiguration::parseItemTextFormat(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_itemTextFormat);
}

bool FilterTreeViewConfiguration::parseItemToolTipTextFormat(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_itemToolTipTextFormat);
}
