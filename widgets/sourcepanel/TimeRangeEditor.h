#ifndef TIMERANGEEDITOR_H
#define TIMERANGEEDITOR_H

#include "PopupFrame.h"
#include "TimeRange.h"

#include <QDateTime>
#include <QString>

class Ui_TimeRangeEditor;

// The popup in which the operator chooses the time range of an archive query:
// the kind of range, the count for the "last N" kinds and, for an arbitrary
// interval, its start and end. It edits its own copy of the range and reports
// every accepted change with changed().
class TimeRangeEditor : public PopupFrame
{
    Q_OBJECT

public:
    TimeRangeEditor(const TimeRange& range, QWidget* parent);
    ~TimeRangeEditor() override;

    // Shows the date-times in the time spec and computes the range in it; emits nothing.
    void setTimeSpec(Qt::TimeSpec spec);

signals:
    void changed(const TimeRange& range);

public slots:
    void typeSelected(const QString& text);
    void spinValueChanged(int value);
    void startTimeChanged(const QDateTime& dateTime);
    void endTimeChanged(const QDateTime& dateTime);
    void nowButtonClicked();
    // Shows the range; unless forced, only while the popup is visible.
    void displayTimeRange(bool forced = false);

private:
    Ui_TimeRangeEditor* m_ui;
    TimeRange m_timeRange;
};

#endif // TIMERANGEEDITOR_H
