/*
 * Shows the state of a source as text on a coloured background, with counts, elapsed time, a
 * progress bar and an abort button. displaySourceState drives it: each change of state sets which
 * elements are visible, which old figures are cleared and whether time is measured. A timer
 * refreshes the elapsed time from the stored start, and an invalid start means that nothing is
 * being measured.
 */
#include "QueryStateDisplay.h"

#include "IconCache.h"
#include "sourceStateLook.h"
#include "ui_QueryStateDisplay.h"

#include <QPalette>
#include <QStyle>

QueryStateDisplay::QueryStateDisplay(QWidget* parent)
    : PopupFrame(parent)
    , m_ui(new Ui_QueryStateDisplay)
    , m_state(Constants::Idle)
{
    m_ui->setupUi(this);
    m_ui->buttonAbortQuery->setIcon(IconCache::standardIcon(style(), QStyle::SP_BrowserStop));
    connect(m_ui->buttonAbortQuery, &QToolButton::clicked, this, &QueryStateDisplay::abortQuery);
    connect(&m_timer, &QTimer::timeout, this, &QueryStateDisplay::timerTick);
    // Ticks once a second for the whole life of the widget; timerTick itself decides whether there
    // is anything to show.
    m_timer.start(1000);
}

QueryStateDisplay::~QueryStateDisplay()
{
    delete m_ui;
}

void QueryStateDisplay::displaySourceState(Constants::SourceState state)
{
    if (state == m_state)
        return;
    setElementsVisibility(state);
    // Must be set before isStateToMeasureTime is called, since that reads m_state.
    m_state = state;
    m_ui->textSourceState->setText(Constants::getSourceStateVisibleName(state));

    // A period measured through several query states keeps its start.
    if (isStateToMeasureTime())
    {
        // Going from Prepare through Query to QueryResult keeps the time taken at Prepare.
        if (!m_startTime.isValid())
            m_startTime = QDateTime::currentDateTime();
    }
    else if (m_startTime.isValid())
    {
        // A null date makes the whole value invalid, so the next measured state starts afresh.
        m_startTime.setDate(QDate());
    }

    const QColor color = findStateColor(state);
    if (!color.isValid())
    {
        // Without this, the colour of the previous state would stay behind the new text.
        m_ui->textSourceState->setAutoFillBackground(false);
        return;
    }
    QPalette palette = m_ui->textSourceState->palette();
    palette.setBrush(backgroundRole(), QBrush(color));
    m_ui->textSourceState->setPalette(palette);
    m_ui->textSourceState->setAutoFillBackground(true);
}

void QueryStateDisplay::displaySourceCounts(unsigned int total, unsigned int matching)
{
    // Counts that arrive in another state are dropped, so late ones cannot refill fields that were
    // cleared.
    if (m_state != Constants::QueryResult)
        return;
    m_ui->textTotalCount->setText(QString::number(total));
    m_ui->textMatchingCount->setText(QString::number(matching));
}

void QueryStateDisplay::setElementsVisibility(Constants::SourceState state)
{
    bool busy = false;
    bool clear = false;
    switch (state)
    {
    case Constants::Invalid:
    case Constants::Idle:
    case Constants::Connect:
    case Constants::Connected:
        clear = true;
        break;
    case Constants::Prepare:
        busy = true;
        clear = true;
        break;
    case Constants::Query:
    case Constants::QueryResult:
        busy = true;
        break;
    // Nothing is cleared here: the final time and counts stay readable after the query has ended.
    case Constants::QueryFinished:
    case Constants::QueryFailed:
    case Constants::QueryAborted:
        break;
    default:
        // A state unknown here changes nothing.
        return;
    }
    m_ui->progressBar->setVisible(busy);
    m_ui->buttonAbortQuery->setVisible(busy);
    if (clear)
    {
        m_ui->textTimeSpent->clear();
        m_ui->textTotalCount->clear();
        m_ui->textMatchingCount->clear();
    }
}

QColor QueryStateDisplay::findStateColor(Constants::SourceState state) const
{
    return sourceStateLook::stateColor(state);
}

bool QueryStateDisplay::isStateToMeasureTime() const
{
    return m_state == Constants::Prepare || m_state == Constants::Query || m_state == Constants::QueryResult;
}

void QueryStateDisplay::timerTick()
{
    if (!m_startTime.isValid() || !isStateToMeasureTime() || !isVisible())
        return;
    // Computed from the start instead of counting ticks, so the time is right again after the
    // widget was hidden.
    const qint64 seconds = m_startTime.secsTo(QDateTime::currentDateTime());
    m_ui->textTimeSpent->setText(sourceStateLook::elapsedTimeText(seconds));
}
