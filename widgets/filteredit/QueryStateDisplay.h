#ifndef QUERYSTATEDISPLAY_H
#define QUERYSTATEDISPLAY_H

#include "Constants.h"
#include "PopupFrame.h"

#include <QColor>
#include <QDateTime>
#include <QTimer>

class Ui_QueryStateDisplay;

// A popup that follows an archive query of the alarm source: the source's state, the
// time spent since the query began, the alarms read and those matching, a busy
// indicator and an Abort button. A panel passes on to it what the screen reports
// and shows it below one of its widgets.
class QueryStateDisplay : public PopupFrame
{
    Q_OBJECT

public:
    explicit QueryStateDisplay(QWidget* parent);
    ~QueryStateDisplay() override;

    void displaySourceState(Constants::SourceState state);
    // Shown only while query results are processed.
    void displaySourceCounts(unsigned int total, unsigned int matching);

    void setElementsVisibility(Constants::SourceState state);
    // The background of the state text; invalid for states shown plainly.
    QColor findStateColor(Constants::SourceState state) const;
    // Whether the time of the current state counts as query time.
    bool isStateToMeasureTime() const;

signals:
    void abortQuery();

public slots:
    void timerTick();

protected:
    Ui_QueryStateDisplay* m_ui;
    QTimer m_timer;
    // Start of the measured period; invalid while nothing is measured.
    QDateTime m_startTime;
    Constants::SourceState m_state;
};

#endif // QUERYSTATEDISPLAY_H
