#ifndef TESTSOURCEUI_H
#define TESTSOURCEUI_H

#include "SourceUi.h"

// The source part of the test panel plug-in: the button "sourceApplyButton" asks to
// apply the panel's filter. It adds the source as every source part does and names
// the filter "<Source part>" on top, so that a test sees its own addToFilter reached
// through the panel.
class TestSourceUi : public SourceUi
{
    Q_OBJECT

public:
    TestSourceUi(const AlarmScreenConfiguration& configuration, QWidget* parent);

    void addToFilter(const SourceAndFilter& filter) const override;
    void compareWithFilter(const SourceAndFilter& filter, bool applied) override;
    void prepareOnlineMode() override;
    void displayFilterModified(bool equal) override;
    void displaySourceState(Constants::SourceState state) override;
    void displaySourceCounts(unsigned int arrived, unsigned int processed) override;
};

#endif // TESTSOURCEUI_H
