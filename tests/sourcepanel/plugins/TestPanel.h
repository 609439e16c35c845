#ifndef TESTPANEL_H
#define TESTPANEL_H

#include "SourceAndFiltersUi.h"

// The panel of the test panel plug-in: a source-and-filter panel without parts
// whose one focus group is a frame of its own.
class TestPanel : public SourceAndFiltersUi
{
    Q_OBJECT

public:
    TestPanel(const AlarmScreenConfiguration& configuration, QWidget* parent);

    QList<QWidget*> getTabGroups() const override;

private:
    QWidget* m_group;
};

#endif // TESTPANEL_H
