#ifndef SOURCEUILONG_H
#define SOURCEUILONG_H

#include "ActionAccessUser.h"
#include "SourceUi.h"
#include "TimeRangeEditor.h"

class SystemSelectionTable;
class Ui_SourceUiLong;

// The one-line source strip: live or history mode; in history mode the time range
// and system buttons with their popups, the state, elapsed time and counts of a
// running query with Abort and a busy indicator; the not-applied marker and Apply.
// The strip itself and its mode selector follow the actions "sourceControl" and
// "switchSourceMode" of its own action table.
class SourceUiLong : public SourceUi, public ActionAccessUser
{
    Q_OBJECT

public:
    SourceUiLong(const AlarmScreenConfiguration& configuration, QWidget* parent);
    ~SourceUiLong() override;

    void setTimeSpec(Qt::TimeSpec spec) override;
    void addToFilter(const SourceAndFilter& filter) const override;
    void compareWithFilter(const SourceAndFilter& filter, bool applied) override;
    QString prepareArchiveMode(const QDateTime& from, const QDateTime& to, const QStringList& systems) override;
    void prepareOnlineMode() override;
    void displayFilterModified(bool equal) override;
    void displaySourceState(Constants::SourceState state) override;
    void displaySourceCounts(unsigned int arrived, unsigned int processed) override;
    void displayQueryLimit(const QString& notice) override;
    void setMayApplySettings(bool may) override;

    void setNewMode(Constants::SourceMode mode);
    void setWidgetVisibilityForMode(Constants::SourceMode mode);
    void displayTimeRange();

private slots:
    void sourceModeIndexActivated(int index);
    void timeRangeChanged(const TimeRange& timeRange);
    void systemSelectionChanged(int nSelected, int nTotal);
    void sourceButtonClicked();
    void stateTimerTick();

private:
    // The state's name; a completed query that its limit cut says so and what to do.
    void showStateText();

    Ui_SourceUiLong* m_ui;
    SystemSelectionTable* m_systemSelection;
    TimeRangeEditor m_timeRangeEditor;
    // Why the answer of the query is incomplete; empty for a complete one.
    QString m_limitNotice;
};

#endif // SOURCEUILONG_H
