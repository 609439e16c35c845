#include "BasicSourceAndFiltersUi.h"

#include "AlarmScreenConfiguration.h"
#include "QuickFilterEditor.h"
#include "SourceUiLong.h"

#include <QVBoxLayout>

BasicSourceAndFiltersUi::BasicSourceAndFiltersUi(const AlarmScreenConfiguration& configuration, QWidget* parent)
    : SourceAndFiltersUi(configuration, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(2);

    if (configuration.getUserSettings().m_showSourceModeSelector)
    {
        // Made inside the panel: the strip shows itself as it registers its controls,
        // which without a parent would open it as a window of its own for a moment.
        auto* sourceUi = new SourceUiLong(configuration, this);
        sourceUi->setMayApplySettings(true);
        layout->addWidget(sourceUi);
        setSourceUi(sourceUi);
    }

    auto* quickFilter = new QuickFilterEditor(nullptr);
    quickFilter->setWildcardConfig(configuration.getWildcardConfig());
    layout->addWidget(quickFilter);
    setQuickFilterEditor(quickFilter);
}

BasicSourceAndFiltersUi::~BasicSourceAndFiltersUi() = default;

QList<QWidget*> BasicSourceAndFiltersUi::getTabGroups() const
{
    return QList<QWidget*>();
}
