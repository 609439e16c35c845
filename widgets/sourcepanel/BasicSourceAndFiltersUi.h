#ifndef BASICSOURCEANDFILTERSUI_H
#define BASICSOURCEANDFILTERSUI_H

#include "SourceAndFiltersUi.h"

// The panel of a screen whose configuration names no panel plug-in: the source
// strip (when the screen's default user settings show the source mode selector)
// above the quick filter field. It has no structured filter part.
class BasicSourceAndFiltersUi : public SourceAndFiltersUi
{
    Q_OBJECT

public:
    BasicSourceAndFiltersUi(const AlarmScreenConfiguration& configuration, QWidget* parent);
    ~BasicSourceAndFiltersUi() override;

    // None: the panel adds no focus groups.
    QList<QWidget*> getTabGroups() const override;
};

#endif // BASICSOURCEANDFILTERSUI_H
