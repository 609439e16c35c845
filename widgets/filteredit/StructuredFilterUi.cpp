/*
 * Holds the state that structured filter editors share and turns default-filter settings and reset
 * requests into calls of displayFilter, which a subclass implements. The stored default filter and
 * the flag that says whether it counts meet in getDefaultFilter, from which both setDefaultFilter
 * and clearFilterToDefault take what they display. Answers of the completion source pass through
 * the completionsReady slot to the subclass's processNewCompletions. That source may be null, so
 * its uses are guarded.
 */
#include "StructuredFilterUi.h"

#include "CompletionSource.h"
#include "MsgLoggingMessage.h"

StructuredFilterUi::StructuredFilterUi(const AlarmScreenConfiguration& configuration, QWidget* parent)
    : QWidget(parent)
    , MsgLoggingProducer(&configuration)
    , ActionAccessUser(new ActionAccess)
    , m_configuration(configuration)
    , m_basicFilter(&configuration, QString())
    , m_defaultFilter(&configuration, QString())
    , m_useDefaultFilter(false)
    , m_matchCase(false)
    , m_mayApplySettings(false)
{
    m_completionSource = CompletionSource::getInstance(this, m_configuration.getFilterWidgetConfig());
    // Every part on a shared source hears every answer; processNewCompletions picks its own.
    if (!m_completionSource.isNull())
        connect(m_completionSource.data(), &CompletionSource::completionsReady, this,
                &StructuredFilterUi::completionsReady);
}

StructuredFilterUi::~StructuredFilterUi()
{
    // The shared source outlives the part: it must not keep logging through it.
    if (!m_completionSource.isNull())
        m_completionSource->removeLogProducer(this);
}

bool StructuredFilterUi::isUseDefaultFilter() const
{
    return m_useDefaultFilter;
}

void StructuredFilterUi::setUseDefaultFilter(bool use)
{
    m_useDefaultFilter = use;
}

SourceAndFilter StructuredFilterUi::getDefaultFilter() const
{
    SourceAndFilter result(this, QString());
    // m_basicFilter has no rule container, so a default filter that is switched off ends like one
    // that is on but not stored: in an empty container with the current match-case flag. The
    // result therefore always has a container, unlike the filter that clearFilterToBasic passes.
    const SourceAndFilter& source = m_useDefaultFilter ? m_defaultFilter : m_basicFilter;
    if (!source.isNull())
        result.reset(new FilterRuleContainer(*source));
    else
        result.reset(new FilterRuleContainer(WildcardConfig(this), QList<FilterRuleSet>(), m_matchCase));
    return result;
}

void StructuredFilterUi::setDefaultFilter(const SourceAndFilter& filter, UserSettings::DefaultFilterAction action)
{
    // Apply and Clear redisplay only when the editors hold something different. Clear with empty
    // editors, for instance, just updates the flag and the container.
    const SourceAndFilter current = getFilter();
    bool refresh = false;
    switch (action)
    {
    case UserSettings::Keep:
        m_useDefaultFilter = true;
        break;
    case UserSettings::Reset:
        m_useDefaultFilter = false;
        m_defaultFilter.reset();
        break;
    case UserSettings::Apply:
        m_useDefaultFilter = true;
        if (filter.isNull())
            m_defaultFilter.reset();
        else
            m_defaultFilter.reset(new FilterRuleContainer(*filter));
        refresh = !filter.isFilterEqual(current);
        break;
    case UserSettings::Clear:
        m_useDefaultFilter = true;
        m_defaultFilter.reset();
        refresh = !current.isEmpty();
        break;
    }
    if (!refresh)
        return;
    QString error;
    if (displayFilter(getDefaultFilter(), StructuredFilterUi::Default, error) != WFilter::Displayed)
    {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "error applying default filter: " << error;
    }
}

bool StructuredFilterUi::mayApplySettings() const
{
    return m_mayApplySettings;
}

void StructuredFilterUi::setMayApplySettings(bool may)
{
    m_mayApplySettings = may;
}

void StructuredFilterUi::setMatchCase(bool matchCase)
{
    if (matchCase == m_matchCase)
        return;
    m_matchCase = matchCase;
    const QList<WFilter*> editors = findChildren<WFilter*>();
    for (WFilter* editor : editors)
        editor->setMatchCase(matchCase);
    // Emitted after the flag and the editors have changed, so that a listener calling getFilter
    // gets rule sets built with the new setting.
    emit structuredFilterChanged();
}

void StructuredFilterUi::clearFilterToBasic()
{
    QString error;
    displayFilter(SourceAndFilter(this, QString()), StructuredFilterUi::Basic, error);
}

void StructuredFilterUi::clearFilterToDefault()
{
    QString error;
    displayFilter(getDefaultFilter(), StructuredFilterUi::Default, error);
}

void StructuredFilterUi::completionsReady(void* consumer, const QSharedPointer<FilterCompletions>& completions)
{
    processNewCompletions(consumer, completions);
}
