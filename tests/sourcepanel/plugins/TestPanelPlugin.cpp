#include "TestPanelPlugin.h"

#include "TestPanel.h"

SourceAndFiltersUi* TestPanelPlugin::create(const AlarmScreenConfiguration& configuration, QWidget* parent)
{
    return new TestPanel(configuration, parent);
}

QWidget* TestPanelPlugin::buildStructuredFilterPageUi(const AlarmScreenConfiguration& /*configuration*/,
                                                      QStringList& properties)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("testPage"));
    properties << QStringLiteral("Priority");
    return page;
}
