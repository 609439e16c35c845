/*
 * Translates between one rule set and the editors on a tab, and routes completion values to those
 * editors. The editors are looked up anew for each operation instead of being stored, so configure
 * has to put the page under the tab before the other methods have anything to work on. Completions
 * take one of two paths: completionsReady hands the values to an editor, or it records which
 * properties they depend on. In the second case filterTextChanged later sends the recorded texts
 * to the completion source that configure kept.
 */
#include "SingleFilterTab.h"

#include "AlarmScreenConfiguration.h"
#include "CompletionSource.h"
#include "FilterCompletions.h"
#include "MsgLoggingMessage.h"
#include "SourceAndFiltersUiFactory.h"
#include "ui_SingleFilterTab.h"

SingleFilterTab::SingleFilterTab(const MsgLoggingProducer* producer, unsigned int number, QWidget* parent)
    : QWidget(parent)
    , MsgLoggingProducer(producer)
    , m_ui(new Ui_SingleFilterTab)
    , m_number(number)
{
    m_ui->setupUi(this);
    // toggled fires when Include is switched on and when it is switched off, so one connection
    // keeps the tab's name right in both directions.
    connect(m_ui->radioButtonInclude, &QRadioButton::toggled, this, &SingleFilterTab::exclusivityChanged);
}

SingleFilterTab::~SingleFilterTab()
{
    delete m_ui;
}

QString SingleFilterTab::getName() const
{
    return QStringLiteral("Filter #%1: %2")
        .arg(m_number)
        .arg(m_ui->radioButtonInclude->isChecked() ? QStringLiteral("Include") : QStringLiteral("Exclude"));
}

unsigned int SingleFilterTab::getNumber() const
{
    return m_number;
}

void SingleFilterTab::exclusivityChanged()
{
    emit newName(this, getName());
}

QList<WFilter*> SingleFilterTab::editors() const
{
    return findChildren<WFilter*>();
}

// Meant to run once per tab: another call would add a second page and connect the editors already
// there again, so each of their changes would be relayed twice.
void SingleFilterTab::configure(const AlarmScreenConfiguration& configuration,
                                QSharedPointer<CompletionSource>& completionSource, QStringList& properties)
{
    m_completionSource = completionSource;
    SourceAndFiltersUiFactory factory(this);
    QWidget* page = factory.buildStructuredFilterPageUi(configuration, properties);
    if (page == nullptr)
        return;
    // editors() searches the tab's descendants, so the page has to be in place before the lookup
    // that connects the change signals.
    page->setParent(m_ui->filtersContainer);
    m_ui->verticalLayout_2->addWidget(page);
    const QList<WFilter*> found = editors();
    for (WFilter* editor : found)
        connect(editor, &WFilter::filterChanged, this, &SingleFilterTab::filterChanged);
}

void SingleFilterTab::setMatchCase(bool matchCase)
{
    const QList<WFilter*> found = editors();
    for (WFilter* editor : found)
        editor->setMatchCase(matchCase);
}

FilterRuleSet SingleFilterTab::getFilterSet(bool matchCase) const
{
    FilterRuleSet set(WildcardConfig(this), m_ui->radioButtonInclude->isChecked(), matchCase);
    const QList<WFilter*> found = editors();
    for (WFilter* editor : found)
    {
        // An editor without a rule returns null and is left out, so a tab with nothing entered
        // gives a set without value filters.
        const QSharedPointer<ValueFilter> filter = editor->getFilter(matchCase);
        if (!filter.isNull())
            set.addValueFilter(filter);
    }
    return set;
}

// Pass error in empty: an editor may refuse without writing to it, and text left from before would
// then read as a reason and end the display. A failure returns at once, so filters shown earlier
// stay in their editors and the include or exclude choice is not touched.
WFilter::FilterDisplayResult SingleFilterTab::displayRuleSet(const FilterRuleSet& set, bool matchCase, QString& error)
{
    const QList<WFilter*> found = editors();
    const QList<QSharedPointer<ValueFilter>>& filters = set.getFilters();
    int shown = 0;
    for (const QSharedPointer<ValueFilter>& filter : filters)
    {
        if (filter.isNull())
            continue;
        bool accepted = false;
        for (WFilter* editor : found)
        {
            if (editor->getColumnId() != filter->getValueId() || editor->getSource() != filter->getSource())
                continue;
            if (editor->setFilter(filter, matchCase, error))
            {
                accepted = true;
                break;
            }
            // A refusal with a reason ends the display; one without lets the next editor try.
            if (!error.isEmpty())
            {
                // The two-argument arg() fills both markers in one pass, so a marker inside the
                // value id is not expanded, and the old error text is read before it is replaced.
                error = QStringLiteral("error displaying filter for '%1': %2").arg(filter->getValueId(), error);
                return WFilter::DisplayFailed;
            }
        }
        if (accepted)
            ++shown;
        else
            MSG_LOG(this, MsgLoggerEnums::Warning) << "No widget found to display filter [" << filter->toString() << "]";
    }
    // If this changes the state of the Include button, exclusivityChanged runs and newName is
    // emitted.
    if (set.isInclude())
        m_ui->radioButtonInclude->setChecked(true);
    else
        m_ui->radioButtonExclude->setChecked(true);
    // Comparing with the size first makes an empty set count as Displayed (0 of 0). With three
    // filters, two accepted give PartlyDisplayed and none gives NotDisplayed. Null filters are
    // skipped but still counted in the size, so a set holding one is not reported as Displayed.
    if (shown == filters.size())
        return WFilter::Displayed;
    return shown == 0 ? WFilter::NotDisplayed : WFilter::PartlyDisplayed;
}

void SingleFilterTab::completionsReady(const QSharedPointer<FilterCompletions>& completions,
                                       const QStringList& systems)
{
    if (completions.isNull())
        return;
    const QList<WFilter*> found = editors();
    WFilter* target = nullptr;
    for (WFilter* editor : found)
    {
        if (editor->getColumnId() == completions->m_property)
        {
            target = editor;
            break;
        }
    }
    if (target == nullptr)
        return;
    switch (completions->m_type)
    {
    case FilterCompletions::PerSystem:
        target->setCompletionStrings(completions->getCompletionsForSystems(systems));
        break;
    case FilterCompletions::DependsOnFilters:
        if (!completions->m_list.isEmpty())
        {
            target->setCompletionStrings(completions->m_list);
            break;
        }
        // No values yet: watch the texts of the editors the values depend on.
        for (WFilter* editor : found)
        {
            const QString property = editor->getColumnId();
            // A property already in the map is connected already; skipping it keeps a repeated
            // reply from connecting twice and from erasing the recorded text.
            if (!completions->m_dependsOn.contains(property) || m_filterValues.contains(property))
                continue;
            m_filterValues.insert(property, QString());
            connect(editor, &WFilter::filterTextChanged, this, &SingleFilterTab::filterTextChanged);
        }
        break;
    default:
        // Unlike the case above, an empty list is passed on too; a StringPatternEditor then drops
        // its completer.
        target->setCompletionStrings(completions->m_list);
        break;
    }
}

void SingleFilterTab::filterTextChanged(const QString& propName, const QString& filterValue)
{
    if (m_completionSource.isNull() || !m_filterValues.contains(propName))
        return;
    m_filterValues.insert(propName, filterValue);
    // The whole map goes along, not just the changed text. If values depend on A and B and only A
    // was edited to x, the source gets A = x and B empty.
    m_completionSource->filterChanged(this, propName, m_filterValues);
}
