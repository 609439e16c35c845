#include "OracleCriteriaBuilder.h"

#include "AlarmSourceConfiguration.h"
#include "FilterRuleContainer.h"
#include "FilterRuleSet.h"
#include "MsgLoggingMessage.h"
#include "OracleValueFilter.h"
#include "QueryTextLexer.h"
#include "RuleSetConversion.h"
#include "SourceAndFilter.h"

OracleCriteriaBuilder::OracleCriteriaBuilder(const AlarmSourceConfiguration& configuration,
                                             const QVector<converterOracle::QueryItem>& basicItems)
    : OracleCriteriaData(configuration, basicItems)
    , m_convertedFilters(0)
    , m_allConverted(false)
    , m_incompleteConversion(false)
{
}

OracleCriteriaBuilder::~OracleCriteriaBuilder() = default;

bool OracleCriteriaBuilder::buildFilterRules(const SourceAndFilter& filter, const QueryFilterParams& queryFilterParams,
                                             QStringList& warnings)
{
    // A second call starts from nothing, like the first.
    clearData();
    m_errorText.clear();
    m_convertedFilters = 0;
    m_allConverted = true;
    m_incompleteConversion = false;
    addPermanentFilter(queryFilterParams);
    if (!m_errorText.isEmpty())
        return false;
    QString errorText;
    if (!buildQueryItems(errorText)) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << errorText;
        m_errorText = errorText.isEmpty() ? QStringLiteral("a criteria translator failed to build its query items")
                                          : errorText;
        return false;
    }
    if (filter.isEmpty())
        return true;
    const Collected beforeRuleSets = saveCollected();
    const int warningsBefore = warnings.size();
    bool includeWithCondition = false;
    bool includeWithoutCondition = false;
    for (const FilterRuleSet& ruleSet : filter->m_ruleSets) {
        const int partsBefore = m_positiveParts.size();
        addRuleSetToQuery(ruleSet, warnings);
        if (ruleSet.isInclude()) {
            if (m_positiveParts.size() > partsBefore)
                includeWithCondition = true;
            else
                includeWithoutCondition = true;
        }
    }
    // The include sets are alternatives: beside sets with conditions, one
    // without would keep the query from reading the alarms that only it
    // accepts. The include sets are then left to memory, the exclude sets stay.
    if (includeWithCondition && includeWithoutCondition) {
        const bool incomplete = m_incompleteConversion;
        restoreCollected(beforeRuleSets);
        while (warnings.size() > warningsBefore)
            warnings.removeLast();
        for (const FilterRuleSet& ruleSet : filter->m_ruleSets) {
            if (!ruleSet.isInclude())
                addRuleSetToQuery(ruleSet, warnings);
        }
        m_allConverted = false;
        m_incompleteConversion = m_incompleteConversion || incomplete;
    }
    return true;
}

void OracleCriteriaBuilder::addPermanentFilter(const QueryFilterParams& queryFilterParams)
{
    // Each argument replaces the lowest-numbered place marker left, escaped for
    // where it stands; one that cannot stand there leaves the error text set.
    const QString key = AlarmSourceConfiguration::oracleWhereElements();
    const QString text = m_configuration->m_queryFilter.value(key);
    if (text.isEmpty())
        return;
    QString condition;
    QString error;
    if (!QueryBuilder::fillQueryTemplate(key, text, queryFilterParams.value(key), QueryBuilder::SqlTemplate,
                                         condition, error)) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << error;
        m_errorText = error;
        return;
    }
    // A condition that holds nothing once filled adds none; one that ends in a
    // line comment ends with a line break, so that the conditions behind it stay.
    if (!QueryTextLexer::holdsNoCode(condition, QueryBuilder::SqlTemplate))
        m_elementWhere.append(QueryTextLexer::terminateLineComment(condition, QueryBuilder::SqlTemplate));
    // The alerts template is not among the alternatives of the include sets: the
    // query builder adds it as a condition of its own, which every row must meet.
}

bool OracleCriteriaBuilder::buildQueryItems(QString& errorText)
{
    const QueryValueFilterChain<OracleValueFilter> chain = m_configuration->getOracleCriteriaPlugins(this);
    for (const QSharedPointer<OracleValueFilter>& translator : chain) {
        if (!translator->buildQueryItems(errorText))
            return false;
        borrowResultFrom(translator.data());
    }
    return true;
}

bool OracleCriteriaBuilder::addRuleSetToQuery(const FilterRuleSet& ruleSet, QStringList& warnings)
{
    const QueryValueFilterChain<OracleValueFilter> chain = m_configuration->getOracleCriteriaPlugins(this);
    if (chain.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "INTERNAL: OracleCriteriaBuilder::addRuleSetToQuery(): empty list of OracleValueFilter(s)";
        return false;
    }
    OracleValueFilter* first = chain.first().data();
    if (ruleSet.getFilters().isEmpty())
        return false;
    QStringList ruleSetWarnings;
    const RuleSetConversion conversion = RuleSetConversion::offer(chain, ruleSet, ruleSetWarnings);
    m_incompleteConversion = m_incompleteConversion || conversion.delayed;
    m_allConverted = m_allConverted && conversion.whole;
    if (conversion.converted == 0)
        return false;
    // An exclude set that is not whole would exclude too much: memory decides it.
    if (conversion.whole || ruleSet.isInclude()) {
        // Converted filters without a condition pass every alarm: such an exclude
        // set excludes every row.
        if (!ruleSet.isInclude() && first->getQueryCriteria().isEmpty())
            m_negativeParts << QStringLiteral("(1 = 1)");
        borrowResultFrom(first, ruleSet.isInclude());
        m_convertedFilters += conversion.converted;
        warnings.append(ruleSetWarnings);
    }
    return true;
}

OracleCriteriaBuilder::Collected OracleCriteriaBuilder::saveCollected() const
{
    Collected collected;
    collected.filterFields = m_filterFields;
    collected.positiveParts = m_positiveParts;
    collected.negativeParts = m_negativeParts;
    collected.bindParameters = m_bindParameters;
    collected.extraElementItems = m_extraElementItems;
    collected.extraQueryItems = m_extraQueryItems;
    collected.elementSources = m_elementSources;
    collected.alertSources = m_alertSources;
    collected.elementWhere = m_elementWhere;
    collected.convertedFilters = m_convertedFilters;
    return collected;
}

void OracleCriteriaBuilder::restoreCollected(const Collected& collected)
{
    m_filterFields = collected.filterFields;
    m_positiveParts = collected.positiveParts;
    m_negativeParts = collected.negativeParts;
    m_bindParameters = collected.bindParameters;
    m_extraElementItems = collected.extraElementItems;
    m_extraQueryItems = collected.extraQueryItems;
    m_elementSources = collected.elementSources;
    m_alertSources = collected.alertSources;
    m_elementWhere = collected.elementWhere;
    m_convertedFilters = collected.convertedFilters;
}
