#ifndef TABBEDSTRUCTUREDFILTERUI_H
#define TABBEDSTRUCTUREDFILTERUI_H

#include "StructuredFilterUi.h"

#include <QList>

class SingleFilterTab;
class Ui_TabbedStructuredFilterUi;

// The structured filter part with one tab per rule set: each tab says whether its set
// includes or excludes alarms and holds the filter editors of one filter page; a last
// tab adds a new set when clicked. Beside the tabs: Apply, the not-applied marker and
// the Filter menu (match case, reset, save and load).
class TabbedStructuredFilterUi : public StructuredFilterUi
{
    Q_OBJECT

public:
    TabbedStructuredFilterUi(const AlarmScreenConfiguration& configuration, QWidget* parent);
    ~TabbedStructuredFilterUi() override;

    QList<QWidget*> getTabGroups() const override;
    void connectedSystemsChanged(const QStringList& systems) override;
    // The rule sets of the tabs; a tab without value filters adds no set.
    SourceAndFilter getFilter() const override;
    // Rebuilds the tabs from the filter and asks to apply what they show.
    WFilter::FilterDisplayResult displayFilter(const SourceAndFilter& filter, FilterType type,
                                               QString& error) override;
    void compareWithFilter(const SourceAndFilter& filter, bool applied) override;
    void displayFilterModified(bool equal) override;
    void processNewCompletions(void* consumer, const QSharedPointer<FilterCompletions>& completions) override;

    // Adds an empty filter tab before the add tab and makes it current.
    void addFilterTab();

public slots:
    void tabButtonClicked(int currentIndex);
    // Asks whether the tab shall go.
    void delFilterTab(int index);
    void delFilterTabConfirmed(int index);
    void updateTabName(SingleFilterTab* widget, QString tabName);
    void applyButtonClicked();
    void filterButtonClicked();

private:
    // The filter tabs, from the first up to the add tab.
    QList<SingleFilterTab*> filterTabs() const;
    // The filter tab at the index; null for the add tab or an index out of range.
    SingleFilterTab* filterTabAt(int index) const;

    int m_tabCounter;
    Ui_TabbedStructuredFilterUi* m_ui;
};

#endif // TABBEDSTRUCTUREDFILTERUI_H
