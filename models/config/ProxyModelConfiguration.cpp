/*
 * Reads one alarm view's table settings and ties its columns to alarm properties. parse sends the
 * nested model settings to m_modelConfig and collects the columns; validateAfterParsing then looks
 * up each column's property in that model configuration, so the model part must be filled first.
 * Columns are held by shared pointer, so configuring one through this object also changes it for
 * every copy that shares it.
 */
#include "ProxyModelConfiguration.h"

ProxyModelConfiguration::ProxyModelConfiguration(MsgLoggingProducer const* producer)
    : JsonParser(producer)
    , m_modelConfig(producer)
{
}

ProxyModelConfiguration::ProxyModelConfiguration(ProxyModelConfiguration const& other) = default;

ProxyModelConfiguration& ProxyModelConfiguration::operator=(ProxyModelConfiguration const& other) = default;

ProxyModelConfiguration::~ProxyModelConfiguration() = default;

bool ProxyModelConfiguration::parse(const QStringList& path, const QJsonValue& value)
{
    static const QMap<QString, ValueParser> parsers{
        {QStringLiteral("AlarmModelConfiguration"), &ProxyModelConfiguration::parseAlarmModelConfig},
        {QStringLiteral("columns"), &ProxyModelConfiguration::parseColumns},
        {QStringLiteral("oldColumnHeaderFormat"), &ProxyModelConfiguration::parseOldColumnHeaderFormat},
    };
    m_valid = parseJsonValue(this, path, value, parsers);
    return m_valid;
}

void ProxyModelConfiguration::reset()
{
    // The error state keeps its value.
    m_modelConfig.reset();
    // Releases only this object's references; copies keep their columns.
    m_columns.clear();
    m_oldColumnHeaderFormat.clear();
    m_valid = true;
}

bool ProxyModelConfiguration::validateAfterParsing(const QStringList& /*path*/)
{
    for (const QSharedPointer<AlarmsModelColumn>& column : qAsConst(m_columns))
    {
        const AlarmProp* prop = m_modelConfig.findAlarmProperty(column->m_id);
        if (prop == nullptr)
        {
            // arg() fills the lowest-numbered placeholders first, so %2 takes the property ID and
            // %3 the title although there is no %1.
            m_errorText = QStringLiteral("unknown alarm property '%2' for column '%3'").arg(column->m_id, column->m_title);
            m_error = true;
            return false;
        }
        // Columns before an unknown one have already been configured when the loop stops, so a
        // failed validation leaves the list partly bound.
        column->configure(prop);
    }
    return true;
}

bool ProxyModelConfiguration::isValid() const
{
    // Both levels count: a nested model configuration that is invalid makes this one invalid too,
    // whatever its own flag says.
    return m_valid && m_modelConfig.isValid();
}

bool ProxyModelConfiguration::operator==(const ProxyModelConfiguration& other) const
{
    const bool valid = isValid();
    if (valid != other.isValid())
        return false;
    // Two invalid configurations are equal whatever they contain; from here on both sides are
    // valid.
    if (!valid)
        return true;
    // Definitions are compared by identity: a proxy model binds to the objects themselves.
    if (m_columns != other.m_columns)
        return false;
    // The previous-value header format takes no part in the comparison. A copy matches its
    // original, but two reads of the same JSON with at least one column do not, since each creates
    // its own column objects.
    return m_modelConfig == other.m_modelConfig;
}

bool ProxyModelConfiguration::getDisplayEmbeddedFilterWarning() const
{
    return m_modelConfig.m_displayEmbeddedFiltersWarning;
}

void ProxyModelConfiguration::setDisplayEmbeddedFilterWarning(bool display)
{
    m_modelConfig.m_displayEmbeddedFiltersWarning = display;
}

void ProxyModelConfiguration::applyEmbeddedFilters(SourceAndFilter filter)
{
    // The model configuration is held by value, so a copy made earlier keeps its own selection.
    m_modelConfig.m_embeddedFilters = filter;
}

bool ProxyModelConfiguration::parseAlarmModelConfig(const QStringList& path, const QJsonValue& value)
{
    if (!m_modelConfig.parse(path, value))
        return propagateChildErrors(m_modelConfig);
    return true;
}

bool ProxyModelConfiguration::parseColumns(const QStringList& path, const QJsonValue& value)
{
    QJsonArray array;
    if (!jsonValueToArray(path, value, array))
        return false;
    for (const QJsonValue& item : qAsConst(array))
    {
        QSharedPointer<AlarmsModelColumn> column(new AlarmsModelColumn(this, false));
        if (!column->parse(path, item))
        {
            // The number is the count of columns already accepted, starting from zero: if the list
            // was empty and the first column fails, the text says # 0. Columns accepted earlier
            // stay in the list.
            m_errorText = QStringLiteral("error parsing column # %1 for %2: %3")
                              .arg(QString::number(m_columns.size()), jsonHierarchyToString(path),
                                   column->getErrorText());
            return false;
        }
        m_columns.append(column);
    }
    return true;
}

bool ProxyModelConfiguration::parseOldColumnHeaderFormat(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_oldColumnHeaderFormat);
}
