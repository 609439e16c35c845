/*
 * Reads one cell of a layout and, for a tree, the cells nested in it. The organization type given
 * to the constructor decides which keys are accepted: row and column for a grid, children for a
 * tree. parseChildren() creates a cell per array entry and calls its parse(), so the depth of the
 * recursion follows the nesting of the JSON. Failures come in two kinds that callers tell apart by
 * isError(): a failed check sets the flag, while a refused value sets just the text.
 */
#include "FilterViewItemConfiguration.h"

#include <QJsonArray>
#include <QMap>

FilterViewItemConfiguration::FilterViewItemConfiguration(const MsgLoggingProducer* producer,
                                                         FilterViewOrganizationType type)
    : JsonParser(producer)
    , m_organizationType(type)
{
}

void FilterViewItemConfiguration::reset()
{
    JsonParser::reset();
    m_filterDp = QStringLiteral("");
    // The -1 has to come back, or a cell read again without a row or column would pass the check
    // with its old position.
    m_row = -1;
    m_column = -1;
    m_children.clear();
}

bool FilterViewItemConfiguration::parse(const QStringList& path, const QJsonValue& value)
{
    typedef bool (FilterViewItemConfiguration::*Parser)(const QStringList&, const QJsonValue&);
    static const QMap<QString, Parser> valueParsers {
        { "filterDp", &FilterViewItemConfiguration::parseFilterDp },
        { "row", &FilterViewItemConfiguration::parseRow },
        { "column", &FilterViewItemConfiguration::parseColumn },
        { "children", &FilterViewItemConfiguration::parseChildren },
    };
    m_valid = parseJsonValue(this, path, value, valueParsers);
    return m_valid;
}

bool FilterViewItemConfiguration::validateAfterParsing(const QStringList& path)
{
    const QString place = jsonHierarchyToString(path);
    if (m_filterDp.isEmpty())
    {
        m_errorText = QString("Missing/empty filter DP name for %1").arg(place);
        m_error = true;
        return false;
    }
    // A position is not asked for in a tree, where parseRowOrColumn() refuses both keys and the
    // two numbers stay at -1.
    if (m_organizationType == Tree)
    {
        m_error = false;
        return true;
    }
    if (m_row < 0)
    {
        m_errorText = QString("Missing row number for positioning %1").arg(place);
    }
    if (m_column < 0)
    {
        m_errorText = QString("Missing column number for positioning %1").arg(place);
    }
    // One gap is enough: row 0 with column -1 gives false || true, so the check fails. With both
    // missing, the column's text has replaced the row's.
    m_error = m_row < 0 || m_column < 0;
    return !m_error;
}

bool FilterViewItemConfiguration::parseFilterDp(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_filterDp);
}

bool FilterViewItemConfiguration::parseRow(const QStringList& path, const QJsonValue& value)
{
    return parseRowOrColumn(path, value, m_row);
}

bool FilterViewItemConfiguration::parseColumn(const QStringList& path, const QJsonValue& value)
{
    return parseRowOrColumn(path, value, m_column);
}

bool FilterViewItemConfiguration::parseRowOrColumn(const QStringList& path, const QJsonValue& value, int& target)
{
    const QString place = jsonHierarchyToString(path);
    if (m_organizationType != Grid)
    {
        m_errorText = QString("row/column are only allowed for Grid mode: %1").arg(place);
        return false;
    }
    if (!value.isDouble())
    {
        m_errorText = QString("The value of %1 is not a number.").arg(place);
        return false;
    }
    const int number = value.toInt(0);
    // 0 is the first valid position; -1 is refused, which keeps it free as the mark for a value
    // not given. target is written only after this check, so a refused number leaves it as it was.
    if (number < 0)
    {
        m_errorText = QString("value for %1 must be non-negative").arg(place);
        return false;
    }
    target = number;
    return true;
}

bool FilterViewItemConfiguration::parseChildren(const QStringList& path, const QJsonValue& value)
{
    if (m_organizationType != Tree)
    {
        m_errorText = QString("children are only allowed for Tree mode: %1").arg(jsonHierarchyToString(path));
        return false;
    }
    QJsonArray array;
    if (!jsonValueToArray(path, value, array))
    {
        return false;
    }
    for (int i = 0; i < array.size(); ++i)
    {
        QSharedPointer<FilterViewItemConfiguration> child(new FilterViewItemConfiguration(this, Tree));
        if (child->parse(path, array.at(i)))
        {
            m_children.append(child);
            continue;
        }
        // The child's flag is carried up level by level, so a failed check deep in the tree still
        // shows as such at the top.
        if (child->isError())
        {
            m_errorText = QString("invalid configuration for filter view item: %1").arg(child->getErrorText());
            m_error = true;
        }
        else
        {
            m_errorText = QString("error parsing item %1 of %2: %3")
                              .arg(QString::number(i), jsonHierarchyToString(path), child->getErrorText());
        }
        return false;
    }
    return true;
}

bool FilterViewItemConfiguration::parseCells(const MsgLoggingProducer* producer, const QStringList& path,
                                             const QJsonArray& array, FilterViewOrganizationType type,
                                             QList<FilterViewItemConfiguration>& cells,
                                             const QString& invalidItemText, QString& errorText, bool& errorFlag)
{
    for (int i = 0; i < array.size(); ++i)
    {
        // A new object per entry keeps the values of one cell out of the next; the copy appended
        // to cells shares its children with this one.
        FilterViewItemConfiguration cell(producer, type);
        if (cell.parse(path, array.at(i)))
        {
            cells.append(cell);
            continue;
        }
        if (cell.isError())
        {
            errorText = invalidItemText.arg(QString::number(i), cell.getErrorText());
            errorFlag = true;
        }
        else
        {
            errorText = QString("error parsing item %1 of %2: %3")
                            .arg(QString::number(i), jsonHierarchyToString(path), cell.getErrorText());
        }
        // Cells read before the failure stay in the list: if the third of four is bad, two have
        // been appended and the fourth is not looked at.
        return false;
    }
    return true;
}
