/*
 * Calls from the screen go to whichever parts are installed; without the part they are dropped or
 * answered with a default. Filters flow the other way: getFilter starts from the structured part's
 * filter, or from an empty rule container, lets the source part add to it and then puts in the
 * fixed data point names. Changes, apply requests and aborts from the parts come back as signals
 * of the panel. The parts are held in guarded pointers that become null when a part is destroyed,
 * and action states are remembered so that a part installed later starts with them.
 */
#include "SourceAndFiltersUi.h"

#include "ActionAccessUser.h"
#include "AlarmScreenConfiguration.h"
#include "FilterRuleContainer.h"
#include "QuickFilterEditor.h"
#include "SourceUi.h"

SourceAndFiltersUi::SourceAndFiltersUi(const AlarmScreenConfiguration& configuration, QWidget* parent)
    : QWidget(parent)
    , MsgLoggingProducer(&configuration)
{
}

SourceAndFiltersUi::~SourceAndFiltersUi() = default;

bool SourceAndFiltersUi::isOldMetadaVisible() const
{
    return false;
}

void SourceAndFiltersUi::adjustForMode(Constants::SourceMode /*mode*/)
{
}

QString SourceAndFiltersUi::prepareArchiveMode(const QDateTime& from, const QDateTime& to, const QStringList& systems)
{
    // A text as the result means failure, so a panel without source part must return one here; an
    // empty string would tell the caller that archive mode is ready.
    if (m_sourceUi.isNull())
        return tr("The widget has no source control, archive mode cannot be set");
    return m_sourceUi->prepareArchiveMode(from, to, systems);
}

void SourceAndFiltersUi::prepareOnlineMode()
{
    if (!m_sourceUi.isNull())
        m_sourceUi->prepareOnlineMode();
}

void SourceAndFiltersUi::displaySourceState(Constants::SourceState state)
{
    if (!m_sourceUi.isNull())
        m_sourceUi->displaySourceState(state);
}

void SourceAndFiltersUi::displaySourceCounts(unsigned int arrived, unsigned int processed)
{
    if (!m_sourceUi.isNull())
        m_sourceUi->displaySourceCounts(arrived, processed);
}

void SourceAndFiltersUi::displayQueryLimit(const QString& notice)
{
    if (!m_sourceUi.isNull())
        m_sourceUi->displayQueryLimit(notice);
}

Qt::TimeSpec SourceAndFiltersUi::getTimeSpec() const
{
    return m_timeSpec;
}

void SourceAndFiltersUi::setTimeSpec(Qt::TimeSpec spec)
{
    m_timeSpec = spec;
    if (!m_sourceUi.isNull())
        m_sourceUi->setTimeSpec(spec);
}

void SourceAndFiltersUi::connectedSystemsChanged(const QStringList& systems)
{
    if (!m_sourceUi.isNull())
        m_sourceUi->connectedSystemsChanged(systems);
    if (!m_structuredFilterUi.isNull())
        m_structuredFilterUi->connectedSystemsChanged(systems);
}

void SourceAndFiltersUi::setFixedDpNames(const QStringList& dpNames)
{
    m_fixedDpNames = dpNames;
    applyFilterRequest();
}

bool SourceAndFiltersUi::isUseDefaultFilter() const
{
    return !m_structuredFilterUi.isNull() && m_structuredFilterUi->isUseDefaultFilter();
}

void SourceAndFiltersUi::setUseDefaultFilter(bool use)
{
    if (!m_structuredFilterUi.isNull())
        m_structuredFilterUi->setUseDefaultFilter(use);
}

SourceAndFilter SourceAndFiltersUi::getFilter() const
{
    SourceAndFilter result(this, QString());
    // This has to come before the source part adds its share: the assignment replaces the whole of
    // result, and anything added earlier would be lost.
    if (!m_structuredFilterUi.isNull())
        result = m_structuredFilterUi->getFilter();
    else
        result.reset(new FilterRuleContainer(WildcardConfig(this), QList<FilterRuleSet>(), m_matchCase));
    if (!m_sourceUi.isNull())
        m_sourceUi->addToFilter(result);
    // Without systems the fixed data point names say where the alarms come from; so do
    // they for live alarms, whose systems the selection of archive systems does not choose.
    if ((result.systems.isEmpty() || result.sourceMode == Constants::Online) && !m_fixedDpNames.isEmpty())
    {
        // For example, no systems and the fixed names A and B give useDpList true and dpNames A,
        // B. With systems selected and a mode other than Online, the names stay unused. The list
        // of systems itself is left as it is.
        result.useDpList = true;
        result.dpNames = m_fixedDpNames;
    }
    return result;
}

SourceAndFilter SourceAndFiltersUi::getDefaultFilter() const
{
    if (!m_structuredFilterUi.isNull())
        return m_structuredFilterUi->getDefaultFilter();
    return SourceAndFilter(this, QString());
}

void SourceAndFiltersUi::setDefaultFilter(const SourceAndFilter& filter, UserSettings::DefaultFilterAction action)
{
    if (!m_structuredFilterUi.isNull())
        m_structuredFilterUi->setDefaultFilter(filter, action);
}

WFilter::FilterDisplayResult SourceAndFiltersUi::displayFilter(const SourceAndFilter& filter,
                                                               StructuredFilterUi::FilterType type, QString& error)
{
    if (!m_structuredFilterUi.isNull())
        return m_structuredFilterUi->displayFilter(filter, type, error);
    // Without an editor an empty filter is no failure, as there is nothing to show, and error
    // stays untouched; only a filter with content is refused with a text.
    if (filter.isEmpty())
        return WFilter::NotDisplayed;
    error = tr("there is no editor to display content of structured filter");
    return WFilter::DisplayFailed;
}

void SourceAndFiltersUi::compareWithFilter(const SourceAndFilter& filter, bool applied)
{
    if (!m_sourceUi.isNull())
        m_sourceUi->compareWithFilter(filter, applied);
    if (!m_structuredFilterUi.isNull())
        m_structuredFilterUi->compareWithFilter(filter, applied);
    // Both parts get the verdict on the whole selection, not on their own share: if only the
    // source differs, the structured part is told false too.
    const bool equal = getFilter().isEqual(filter);
    if (!m_sourceUi.isNull())
        m_sourceUi->displayFilterModified(equal);
    if (!m_structuredFilterUi.isNull())
        m_structuredFilterUi->displayFilterModified(equal);
}

void SourceAndFiltersUi::setAppliedQuickFilter(const QuickCellFilter& filter)
{
    if (!m_quickFilterEditor.isNull())
        m_quickFilterEditor->setAppliedFilter(filter);
}

void SourceAndFiltersUi::clearQuickFilter()
{
    if (!m_quickFilterEditor.isNull())
        m_quickFilterEditor->clear();
}

void SourceAndFiltersUi::setQuickFilterEditor(QuickFilterEditor* editor)
{
    // An editor installed before stays connected; it is neither deleted nor disconnected.
    m_quickFilterEditor = editor;
    if (editor != nullptr)
        connect(editor, &QuickFilterEditor::filterModified, this, &SourceAndFiltersUi::quickFilterChanged);
}

namespace
{
// Puts the new part in place of the current one, which is deleted later; true
// when there is a new part to connect.
template <class Part> bool replacePart(QPointer<Part>& current, Part* part)
{
    // Installing the same part again must not delete it, hence the comparison. deleteLater keeps
    // the old part alive until control is back in the event loop, so a replacement made from one
    // of its own signals does not destroy it in mid-call. A null part just removes the current
    // one.
    if (!current.isNull() && current != part)
        current->deleteLater();
    current = part;
    return part != nullptr;
}
} // namespace

void SourceAndFiltersUi::setSourceUi(SourceUi* sourceUi)
{
    if (!replacePart(m_sourceUi, sourceUi))
        return;
    connect(sourceUi, &SourceUi::changed, this, &SourceAndFiltersUi::structuredFilterChanged);
    // No filter is taken from the source part here; applyFilterRequest collects the whole
    // selection through getFilter.
    connect(sourceUi, &SourceUi::apply, this, &SourceAndFiltersUi::applyFilterRequest);
    connect(sourceUi, &SourceUi::abortQuery, this, &SourceAndFiltersUi::abortQuery);
    applyPartActionStates(sourceUi);
}

void SourceAndFiltersUi::setStructuredFilterUI(StructuredFilterUi* structuredUi)
{
    if (!replacePart(m_structuredFilterUi, structuredUi))
        return;
    connect(structuredUi, &StructuredFilterUi::structuredFilterChanged, this,
            &SourceAndFiltersUi::structuredFilterChanged);
    // This signal brings the structured part's own filter, so it goes through a slot that adds the
    // source instead of being passed straight on.
    connect(structuredUi, &StructuredFilterUi::applyStructuredFilter, this,
            &SourceAndFiltersUi::requestToApplyStructuredFilter);
    connect(structuredUi, &StructuredFilterUi::filterActionRequested, this,
            &SourceAndFiltersUi::filterActionRequested);
    applyPartActionStates(structuredUi);
}

void SourceAndFiltersUi::setPartsActionState(const QString& action, ActionAccess::ActionState state)
{
    m_partActionStates.insert(action, state);
    if (ActionAccessUser* user = dynamic_cast<ActionAccessUser*>(m_sourceUi.data()))
        user->setActionState(action, state);
    if (ActionAccessUser* user = dynamic_cast<ActionAccessUser*>(m_structuredFilterUi.data()))
        user->setActionState(action, state);
}

void SourceAndFiltersUi::applyPartActionStates(QObject* part) const
{
    // The part arrives as a plain QObject; the cast finds out at run time whether it also takes
    // action states, and a part that does not is skipped.
    ActionAccessUser* user = dynamic_cast<ActionAccessUser*>(part);
    if (!user)
        return;
    for (auto state = m_partActionStates.constBegin(); state != m_partActionStates.constEnd(); ++state)
        user->setActionState(state.key(), state.value());
}

void SourceAndFiltersUi::applyFilterRequest()
{
    emit applyStructuredFilter(getFilter(), StructuredFilterUi::Normal);
}

void SourceAndFiltersUi::requestToApplyStructuredFilter(const SourceAndFilter& filter, int type)
{
    // The part's filter stays as the part gave it; the source is added to a copy.
    SourceAndFilter completed(filter);
    if (!m_sourceUi.isNull())
        m_sourceUi->addToFilter(completed);
    emit applyStructuredFilter(completed, type);
}
