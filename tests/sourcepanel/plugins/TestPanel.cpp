/*
 * Builds a panel from an optional source part above a tabbed structured filter. Both are created
 * as children, laid out, and then registered with the base class.
 */
#include "TestPanel.h"

#include "AlarmScreenConfiguration.h"
#include "TabbedStructuredFilterUi.h"
#include "TestSourceUi.h"

#include <QVBoxLayout>

TestPanel::TestPanel(const AlarmScreenConfiguration& configuration, QWidget* parent)
    : SourceAndFiltersUi(configuration, parent)
    , m_structuredFilter(new TabbedStructuredFilterUi(configuration, this))
{
    setObjectName(QStringLiteral("testPanel"));
    m_structuredFilter->setObjectName(QStringLiteral("structuredFilter"));
    auto* layout = new QVBoxLayout(this);
    // Any value other than exactly "yes" leaves the panel without a source part.
    if (configuration.getFilterWidgetConfig().getBuilderOptions().value(QStringLiteral("sourcePart"))
        == QStringLiteral("yes")) {
        auto* source = new TestSourceUi(configuration, this);
        layout->addWidget(source);
        setSourceUi(source);
    }
    layout->addWidget(m_structuredFilter);
    setStructuredFilterUI(m_structuredFilter);
}

QList<QWidget*> TestPanel::getTabGroups() const
{
    // The pointer turns null when the filter part is destroyed; the panel then reports no groups.
    return m_structuredFilter.isNull() ? QList<QWidget*>() : m_structuredFilter->getTabGroups();
}
