/*
 * Supplies a panel and a filter page with known object names, so that tests can find each control.
 * create makes the panel, while buildStructuredFilterPageUi makes the page and reports a property
 * through its list argument. The helpers above them wrap value filters into fixed filters of a
 * named kind and put these behind toggles.
 */
#include "TestPanelPlugin.h"

#include "AlarmScreenConfiguration.h"
#include "StringPatternEditor.h"
#include "TestPanel.h"
#include "ValueFilterFixed.h"
#include "ValueFilterFixedMulti.h"
#include "ValueFilterNumbers.h"
#include "ValueFilterSingleValue.h"
#include "WEditFilterRuleNumbers.h"
#include "WFixedFilterToggleButton.h"
#include "WFixedMultiFilterToggle.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace
{
// Wraps the inner filter under a kind name; include sets whether the fixed filter starts as
// included or excluded.
QSharedPointer<ValueFilterFixed> fixedFilter(const WildcardConfig& wildcards, const QString& kind,
                                             const QSharedPointer<ValueFilter>& inner, bool include)
{
    QSharedPointer<ValueFilterFixed> fixed(new ValueFilterFixed(wildcards, false));
    fixed->setKind(kind);
    fixed->setFilter(inner);
    fixed->setInclude(include);
    return fixed;
}

QSharedPointer<ValueFilter> stateValue(const WildcardConfig& wildcards, const QString& value)
{
    QSharedPointer<ValueFilterSingleValue> filter(
        new ValueFilterSingleValue(wildcards, QStringLiteral("State"), Constants::This, false));
    filter->setFilterValue(value);
    return filter;
}

// The name serves as object name and as visible text, so a test can look the button up by what it
// shows.
QToolButton* checkableButton(const QString& name, bool checked, QWidget* parent)
{
    QToolButton* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(name);
    button->setCheckable(true);
    button->setChecked(checked);
    return button;
}

void addFixedFilters(const WildcardConfig& wildcards, QWidget* page, QLayout* layout)
{
    QSharedPointer<ValueFilterNumbers> high(
        new ValueFilterNumbers(wildcards, QStringLiteral("Priority"), Constants::This, false));
    high->setFilterText(QStringLiteral(">50"));
    WFixedFilterToggleButton* highToggle
        = new WFixedFilterToggleButton(wildcards, fixedFilter(wildcards, QStringLiteral("High"), high, false), page);
    highToggle->setObjectName(QStringLiteral("highToggle"));
    highToggle->setText(QStringLiteral("High"));
    layout->addWidget(highToggle);

    QSharedPointer<ValueFilterFixedMulti> state(new ValueFilterFixedMulti(wildcards, false));
    // The kind names "Came" and "Went" are used again in addButton below, which ties each button
    // to its filter; change them in both places.
    state->addFilter(fixedFilter(wildcards, QStringLiteral("Came"), stateValue(wildcards, QStringLiteral("came")), true));
    state->addFilter(fixedFilter(wildcards, QStringLiteral("Went"), stateValue(wildcards, QStringLiteral("went")), true));
    WFixedMultiFilterToggle* stateToggle = new WFixedMultiFilterToggle(wildcards, state, page);
    stateToggle->setObjectName(QStringLiteral("stateToggle"));
    // Both buttons start checked to agree with the two filters, which start included.
    QToolButton* came = checkableButton(QStringLiteral("cameButton"), true, page);
    QToolButton* went = checkableButton(QStringLiteral("wentButton"), true, page);
    stateToggle->addButton(came, QStringLiteral("Came"));
    stateToggle->addButton(went, QStringLiteral("Went"));
    layout->addWidget(stateToggle);
    layout->addWidget(came);
    layout->addWidget(went);
}
} // namespace

SourceAndFiltersUi* TestPanelPlugin::create(const AlarmScreenConfiguration& configuration, QWidget* parent)
{
    return new TestPanel(configuration, parent);
}

// Returns a page without a parent, so the caller has to take ownership of it. The list is appended
// to, not replaced: {"Priority"} comes back as {"Priority", "Text"}.
QWidget* TestPanelPlugin::buildStructuredFilterPageUi(const AlarmScreenConfiguration& configuration,
                                                      QStringList& properties)
{
    const WildcardConfig& wildcards = configuration.getWildcardConfig();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("testPage"));
    auto* layout = new QHBoxLayout(page);

    auto* text = new StringPatternEditor(wildcards, QStringLiteral("Text"), Constants::This, page);
    text->setObjectName(QStringLiteral("textEditor"));
    layout->addWidget(text);
    // Only "Text" is reported here; the priority editor below adds nothing to the list.
    properties << QStringLiteral("Text");

    auto* priority = new WEditFilterRuleNumbers(wildcards, QStringLiteral("Priority"), Constants::This, page);
    priority->setObjectName(QStringLiteral("priorityEditor"));
    layout->addWidget(priority);

    // The toggles are added after the two editors, and to the same layout, so the editors are
    // there with or without the option.
    if (configuration.getFilterWidgetConfig().getBuilderOptions().value(QStringLiteral("fixedFilters"))
        == QStringLiteral("yes"))
        addFixedFilters(wildcards, page, layout);
    return page;
}
