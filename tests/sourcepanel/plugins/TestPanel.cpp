#include "TestPanel.h"

#include "TabbedStructuredFilterUi.h"

#include <QVBoxLayout>

TestPanel::TestPanel(const AlarmScreenConfiguration& configuration, QWidget* parent)
    : SourceAndFiltersUi(configuration, parent)
    , m_structuredFilter(new TabbedStructuredFilterUi(configuration, this))
{
    setObjectName(QStringLiteral("testPanel"));
    m_structuredFilter->setObjectName(QStringLiteral("structuredFilter"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_structuredFilter);
    setStructuredFilterUI(m_structuredFilter);
}

QList<QWidget*> TestPanel::getTabGroups() const
{
    return m_structuredFilter.isNull() ? QList<QWidget*>() : m_structuredFilter->getTabGroups();
}
