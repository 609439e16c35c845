/*
 * Turns the JSON text of a tab layout into either a grid or a tree. The text overload of parse()
 * resets the object, decodes the text and passes the root object to the other overload, whose
 * table leads to parseGrid() and parseTree(). Both end in parseLayout(), which lets m_grid or
 * m_tree read its part. The kind met first is kept in m_organizationType and bars the other kind.
 * Errors of the inner objects are reworded and copied up into this one.
 */
#include "FilterViewConfiguration.h"

#include <QMap>

FilterViewConfiguration::FilterViewConfiguration(const MsgLoggingProducer* producer)
    : JsonParser(producer)
    , m_grid(producer)
    , m_tree(producer)
{
    m_formatVersion = 1;
}

void FilterViewConfiguration::reset()
{
    // Clears the error flag too, so that an object parsed again never carries
    // the flag of an earlier failed check into a later failure.
    JsonParser::reset();
    // Without this, a tree read after a grid would be refused by parseLayout() as a mix of both
    // kinds.
    m_organizationType = FilterViewItemConfiguration::Undefined;
    m_grid.reset();
    m_tree.reset();
}

bool FilterViewConfiguration::parse(const QString& text)
{
    reset();
    // Read as UTF-8, so that names and templates beyond Latin-1 survive.
    const QString notObject = QStringLiteral("the root of filter view JSON configuration is not object");
    QJsonObject object;
    if (!jsonTextToObject(text, notObject, object))
    {
        // Only the JSON parser's own message gets the prefix.
        if (m_errorText != notObject)
            m_errorText = QString("error parsing string: %1").arg(m_errorText);
        m_valid = false;
        return false;
    }
    return parse(QStringList("<root>"), object);
}

bool FilterViewConfiguration::parse(const QStringList& path, const QJsonValue& value)
{
    typedef bool (FilterViewConfiguration::*Parser)(const QStringList&, const QJsonValue&);
    // The table is built at the first call and shared by all instances. parseVersion is inherited
    // from JsonParser; a pointer to a base class member converts to one of this class.
    static const QMap<QString, Parser> valueParsers {
        { "Version", &FilterViewConfiguration::parseVersion },
        { "grid", &FilterViewConfiguration::parseGrid },
        { "tree", &FilterViewConfiguration::parseTree },
    };
    m_valid = parseJsonValue(this, path, value, valueParsers);
    return m_valid;
}

bool FilterViewConfiguration::validateAfterParsing(const QStringList&)
{
    // Still Undefined means that neither "grid" nor "tree" was met, as with a text such as
    // {"Version": 1}.
    if (m_organizationType == FilterViewItemConfiguration::Undefined)
    {
        m_errorText = "empty filter view configuration";
        m_error = true;
        return false;
    }
    return true;
}

bool FilterViewConfiguration::parseGrid(const QStringList& path, const QJsonValue& value)
{
    return parseLayout(path, value, FilterViewItemConfiguration::Grid, m_grid,
                       "invalid grid filter view configuration: %1", "error parsing grid config at %1: %2");
}

bool FilterViewConfiguration::parseTree(const QStringList& path, const QJsonValue& value)
{
    return parseLayout(path, value, FilterViewItemConfiguration::Tree, m_tree,
                       "invalid tree filter view configuration: %1", "error parsing tree config at %1: %2");
}

template <class Layout>
bool FilterViewConfiguration::parseLayout(const QStringList& path, const QJsonValue& value,
                                          FilterViewItemConfiguration::FilterViewOrganizationType type,
                                          Layout& layout, const QString& invalidText, const QString& failedText)
{
    const QString place = jsonHierarchyToString(path);
    if (m_organizationType != FilterViewItemConfiguration::Undefined && m_organizationType != type)
    {
        m_errorText =
            QString("Different types of filter view configuration (grid and tree) cannot be mixed at %1").arg(place);
        return false;
    }
    // Set before the layout is read, so the type stays set when the reading fails; the result of
    // parse(), not the type, tells whether the layout can be used.
    m_organizationType = type;
    if (layout.parse(path, value))
    {
        return true;
    }
    if (layout.isError())
    {
        m_errorText = invalidText.arg(layout.getErrorText());
        m_error = true;
    }
    else
    {
        // Both values go into one arg() call, so a %1 or %2 inside the path is not taken for a
        // placeholder.
        m_errorText = failedText.arg(place, layout.getErrorText());
    }
    return false;
}
