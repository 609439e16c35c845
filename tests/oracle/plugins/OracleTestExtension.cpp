/*
 * Announces one property, "<tag>Note", and hands plug-in name and tag on to a new translator,
 * which needs the name to find its options.
 */
#include "OracleTestExtension.h"

#include "OracleTestTranslator.h"

OracleTestExtension::OracleTestExtension(const QString& pluginName, const QString& tag)
    : TestExtensionFactory(tag, {AlarmProp(tag + QStringLiteral("Note"), false)}, false)
    , m_pluginName(pluginName)
{
}

OracleValueFilter* OracleTestExtension::createOracleCriteriaBuilder(const OracleCriteriaData* parent)
{
    return new OracleTestTranslator(parent, m_pluginName, getTag());
}
