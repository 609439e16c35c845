/*
 * Reads the settings of a filter widget from a JSON value, using a table that leads from each key
 * to the method converting it. Plain strings and the flag are converted in one call and replace
 * what was there. Builder options and completions are maps that are added to, so a name left from
 * an earlier call clashes with the same name in a later one. reset() empties both and belongs
 * between two configurations read into the same object.
 */
#include "FilterWidgetConfiguration.h"

#include <QJsonArray>
#include <QJsonObject>

FilterWidgetConfiguration::FilterWidgetConfiguration(MsgLoggingProducer const* producer)
    : JsonParser(producer)
{
}

void FilterWidgetConfiguration::reset()
{
    m_widgetBuilder.clear();
    m_completerLib.clear();
    m_masterCompleterFunc.clear();
    m_slaveCompleterFunc.clear();
    m_completions.clear();
    m_builderOptions.clear();
    m_noSourceFiltersUi = false;
    m_errorText.clear();
    m_valid = true;
}

bool FilterWidgetConfiguration::parse(QStringList const& path, QJsonValue const& value)
{
    typedef bool (FilterWidgetConfiguration::*Parser)(QStringList const&, QJsonValue const&);
    static const QMap<QString, Parser> valueParsers {
        { "widgetBuilder", &FilterWidgetConfiguration::parseWidgetBuilder },
        { "builderOptions", &FilterWidgetConfiguration::parseBuilderOptions },
        { "completerLib", &FilterWidgetConfiguration::parseCompleterLib },
        { "masterCompleterFunc", &FilterWidgetConfiguration::parseMasterCompleterFunc },
        { "slaveCompleterFunc", &FilterWidgetConfiguration::parseSlaveCompleterFunc },
        { "completions", &FilterWidgetConfiguration::parseCompletions },
        { "noSourceFiltersUi", &FilterWidgetConfiguration::parseNoSourceFiltersUi },
    };
    m_valid = parseJsonValue(this, path, value, valueParsers);
    return m_valid;
}

bool FilterWidgetConfiguration::parseWidgetBuilder(QStringList const& path, QJsonValue const& value)
{
    return jsonValueToNative(path, value, m_widgetBuilder);
}

bool FilterWidgetConfiguration::parseCompleterLib(QStringList const& path, QJsonValue const& value)
{
    return jsonValueToNative(path, value, m_completerLib);
}

bool FilterWidgetConfiguration::parseMasterCompleterFunc(QStringList const& path, QJsonValue const& value)
{
    return jsonValueToNative(path, value, m_masterCompleterFunc);
}

bool FilterWidgetConfiguration::parseSlaveCompleterFunc(QStringList const& path, QJsonValue const& value)
{
    return jsonValueToNative(path, value, m_slaveCompleterFunc);
}

bool FilterWidgetConfiguration::parseNoSourceFiltersUi(QStringList const& path, QJsonValue const& value)
{
    return jsonValueToBool(path, value, m_noSourceFiltersUi);
}

bool FilterWidgetConfiguration::parseBuilderOptions(QStringList const& path, QJsonValue const& value)
{
    QJsonObject object;
    if (!jsonValueToObject(path, value, object))
    {
        return false;
    }
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
    {
        // A QJsonObject holds each key once, so a clash can come only from an option stored before
        // this call: with "a" in the map, another object naming "a" fails, while one naming "b"
        // adds to it.
        if (m_builderOptions.contains(it.key()))
        {
            m_errorText = QString("duplicate definition for options '%1'").arg(it.key());
            return false;
        }
        QString option;
        if (!jsonValueToNative(QStringList(path) << it.key(), it.value(), option))
        {
            return false;
        }
        m_builderOptions.insert(it.key(), option);
    }
    return true;
}

bool FilterWidgetConfiguration::parseCompletions(QStringList const& path, QJsonValue const& value)
{
    QJsonObject object;
    if (!jsonValueToObject(path, value, object))
    {
        return false;
    }
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
    {
        const QString& name = it.key();
        if (m_completions.contains(name))
        {
            m_errorText = QString("multiple definitions for %1 at %2").arg(name, jsonHierarchyToString(path));
            return false;
        }
        // Indexing creates the entry before the value is read. An empty array therefore leaves the
        // name with an empty list, and a failure leaves the entry with the texts read so far.
        QStringList& list = m_completions[name];
        const QStringList namePath = QStringList(path) << name;
        QJsonArray array;
        if (!jsonValueToArray(namePath, it.value(), array))
        {
            return false;
        }
        for (int i = 0; i < array.size(); ++i)
        {
            QString text;
            // The place of a text is the path of its list plus its index, so the third text of a
            // list "user" gets a path ending in "user", "2". The path is copied for this, as
            // namePath serves the whole loop.
            if (!jsonValueToNative(QStringList(namePath) << QString::number(i), array.at(i), text))
            {
                return false;
            }
            list.append(text);
        }
        // Sorted once the list is full and without regard to case: "beta", "Alpha", "Zeta" becomes
        // "Alpha", "beta", "Zeta", where a case-sensitive sort would put "beta" last. Repeated
        // texts are kept.
        list.sort(Qt::CaseInsensitive);
    }
    return true;
}
