/*
 * Adds a plug-in's own notes table to an archive query and turns filters on its property into SQL
 * conditions. buildQueryItems() contributes the join and the selected column; processValueFilter()
 * then decides for each filter whether the database, the memory or both apply it. Both derive
 * their names from the tag, and both put parameter names into the SQL and the values into
 * m_bindParameters.
 */
#include "OracleTestTranslator.h"

#include "AlarmSourceConfiguration.h"
#include "ValueFilterDate.h"
#include "ValueFilterNumbers.h"
#include "ValueFilterSingleValue.h"

OracleTestTranslator::OracleTestTranslator(const OracleCriteriaData* parent, const QString& pluginName,
                                           const QString& tag)
    : OracleValueFilter(parent)
    , m_pluginName(pluginName)
    , m_alias(tag.toLower())
    , m_property(tag + QStringLiteral("Note"))
{
}

bool OracleTestTranslator::buildQueryItems(QString& errorText)
{
    QString source;
    // The options are found by the configured name; if several entries bear it, the last one
    // counts.
    for (const SourcePluginConfig& plugin : m_configuration->getPlugins()) {
        if (plugin.getName() == m_pluginName)
            source = plugin.getOptions().getOption(QStringLiteral("source")).toString();
    }
    if (source.isEmpty()) {
        errorText = QStringLiteral("%1: no source of notes configured").arg(m_pluginName);
        return false;
    }
    // The same generated name must stand in the join and in the bind map, or the value would not
    // reach the statement.
    const QString sourceParameter = newParameterName(m_alias + QStringLiteral("Source"));
    m_bindParameters.insert(sourceParameter, source);
    const QString join = QStringLiteral("%1.element_id = ah.element_id AND %1.ts = ah.ts AND %1.source = %2")
                             .arg(m_alias, sourceParameter);
    // For the tag "Alpha" this joins "alpha_notes" as "alpha" and selects "alpha.note" as
    // "alpha_note" for the property "AlphaNote".
    m_alertSources.append(ExtraSource{m_alias + QStringLiteral("_notes"), m_alias, join, {}});
    m_extraQueryItems.append(converterOracle::QueryItem(m_alias + QStringLiteral(".note"), QString(),
                                                        m_alias + QStringLiteral("_note"), m_property,
                                                        &converterOracle::stringFromRaw, false));
    return true;
}

QueryCriteriaData::ConversionResult OracleTestTranslator::processValueFilter(const QSharedPointer<ValueFilter>& filter,
                                                                             bool include, QStringList& warnings)
{
    Q_UNUSED(include)
    const QString type = filter->getJsonTypeName();
    const QStringList ownKinds{ValueFilterSingleValue::jsonTypeName(), ValueFilterNumbers::jsonTypeName(),
                               ValueFilterDate::jsonTypeName()};
    // The kind is checked before anything is added, so a filter left to others leaves no
    // condition, parameter or warning behind.
    if (filter->getValueId() != m_property || !ownKinds.contains(type))
        return NotHandled;
    const QString column = findFilterField(m_property);
    if (column.isEmpty())
        return NotHandled;
    if (type == ValueFilterSingleValue::jsonTypeName()) {
        const auto* single = dynamic_cast<const ValueFilterSingleValue*>(filter.data());
        if (single == nullptr)
            return NotHandled;
        const QString name = newParameterName(m_alias);
        m_positiveParts << QStringLiteral("(UPPER(%1) = UPPER(%2))").arg(column, name);
        m_bindParameters.insert(name, single->getFilterValue().toString());
        return Converted;
    }
    // Both remaining kinds, numbers and date, need the notes themselves and thus give the warning.
    addQueryWarning({QStringLiteral("%1 filtered once the notes are read").arg(m_property)}, warnings);
    if (type == ValueFilterNumbers::jsonTypeName()) {
        // The database only narrows the rows to those with a note; the numbers are compared
        // afterwards.
        m_positiveParts << QStringLiteral("(%1 IS NOT NULL)").arg(column);
        return ConvertedDelayedPostFilter;
    }
    return DelayedPostFilter;
}
