#ifndef TESTPANEL_H
#define TESTPANEL_H

#include "SourceAndFiltersUi.h"

#include <QPointer>

class TabbedStructuredFilterUi;

// The panel of the test panel plug-in: a source-and-filter panel whose part is a
// tabbed structured filter ("structuredFilter"), whose focus groups are the panel's.
// With the builder option "sourcePart" set to "yes" a TestSourceUi ("testSource") is
// its source part as well.
class TestPanel : public SourceAndFiltersUi
{
    Q_OBJECT

public:
    TestPanel(const AlarmScreenConfiguration& configuration, QWidget* parent);

    QList<QWidget*> getTabGroups() const override;

private:
    QPointer<TabbedStructuredFilterUi> m_structuredFilter;
};

#endif // TESTPANEL_H
