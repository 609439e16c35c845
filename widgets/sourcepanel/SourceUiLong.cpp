/*
 * Runs the source strip: it keeps the mode, time range and systems that the user or the screen
 * chooses, and writes them into the panel's filter on request. User actions and calls from the
 * screen meet in setNewMode, which updates the widgets and then emits changed(). Reported source
 * states decide which query widgets are visible and when the elapsed time starts and ends, while a
 * one-second timer refreshes its text. The state text is composed in one place from the last state
 * and the last limit notice, so these may arrive in either order.
 */
#include "SourceUiLong.h"

#include "EwoActions.h"
#include "IconCache.h"
#include "MsgLoggingMessage.h"
#include "SystemSelectionTable.h"
#include "sourceStateLook.h"
#include "ui_SourceUiLong.h"

#include <QSignalBlocker>
#include <QStyle>

SourceUiLong::SourceUiLong(const AlarmScreenConfiguration& configuration, QWidget* parent)
    : SourceUi(configuration, parent)
    , ActionAccessUser(new ActionAccess)
    , m_ui(new Ui_SourceUiLong)
    , m_systemSelection(nullptr)
    , m_timeRangeEditor(m_timeRange, this)
{
    // Creates the widgets behind m_ui, so it must run before anything below touches them.
    m_ui->setupUi(this);

    registerActionControl(EwoActions::SourceControl, this);
    registerActionControl(EwoActions::SwitchSourceMode, m_ui->comboBoxSourceMode);

    connect(m_ui->comboBoxSourceMode, QOverload<int>::of(&QComboBox::activated), this,
            &SourceUiLong::sourceModeIndexActivated);

    m_ui->progressBarQuery->hide();
    m_ui->buttonAbortQuery->hide();
    setWidgetVisibilityForMode(m_sourceMode);
    m_ui->labelFilterModified->hide();

    m_ui->buttonApply->setIcon(IconCache::standardIcon(style(), QStyle::SP_DialogApplyButton));
    connect(m_ui->buttonApply, &QToolButton::clicked, this, &SourceUi::apply);
    m_ui->buttonAbortQuery->setIcon(IconCache::standardIcon(style(), QStyle::SP_BrowserStop));
    connect(m_ui->buttonAbortQuery, &QToolButton::clicked, this, &SourceUi::abortQuery);

    m_systemSelection = new SystemSelectionTable(this, this);
    connect(m_systemSelection, &SystemSelectionTable::selectionChanged, this, &SourceUiLong::systemSelectionChanged);
    // Sets the button text for the starting selection; from here on the connected signal keeps it
    // up to date.
    systemSelectionChanged(m_systemSelection->getSelectedSystems().size(), m_systemSelection->getTotalSystemCount());

    connect(m_ui->buttonSystems, &QToolButton::clicked, this, &SourceUiLong::sourceButtonClicked);
    connect(m_ui->buttonTimeRange, &QToolButton::clicked, this, &SourceUiLong::sourceButtonClicked);
    connect(&m_timeRangeEditor, &TimeRangeEditor::changed, this, &SourceUiLong::timeRangeChanged);
    timeRangeChanged(m_timeRange);

    // The timer runs for the whole life of the strip; stateTimerTick itself returns early when no
    // query is running.
    connect(&m_stateTimer, &QTimer::timeout, this, &SourceUiLong::stateTimerTick);
    m_stateTimer.start(1000);
}

SourceUiLong::~SourceUiLong()
{
    // Frees only the structure of pointers. The widgets are children of this strip and are deleted
    // by the QWidget destructor afterwards.
    delete m_ui;
}

void SourceUiLong::setTimeSpec(Qt::TimeSpec spec)
{
    // The range and its editor each have a time spec of their own, so both must be set or the
    // popup would work in another one than the range.
    SourceUi::setTimeSpec(spec);
    m_timeRangeEditor.setTimeSpec(spec);
}

void SourceUiLong::setMayApplySettings(bool may)
{
    SourceUi::setMayApplySettings(may);
    m_ui->buttonApply->setVisible(may);
}

void SourceUiLong::displayFilterModified(bool equal)
{
    // Without the right to apply, the marker is left as it is; the constructor has hidden it.
    if (mayApplySettings())
        m_ui->labelFilterModified->setVisible(!equal);
}

void SourceUiLong::addToFilter(const SourceAndFilter& filter) const
{
    SourceUi::addToFilter(filter);
    // Filled in place, as the base does: the panel's own copy.
    SourceAndFilter& target = const_cast<SourceAndFilter&>(filter);
    // The systems are written in live mode too; the mode set by the base tells which source is
    // meant.
    target.useDpList = false;
    target.systems = m_systemSelection->getSelectedSystems();
}

void SourceUiLong::compareWithFilter(const SourceAndFilter& filter, bool applied)
{
    // A filter not yet applied only lifts the freeze of the range. An applied history filter hands
    // its range back to the strip, without changed(), as nothing was chosen here. An applied live
    // filter changes nothing.
    if (!applied)
    {
        m_timeRange.setRangeFrozen(false);
    }
    else if (filter.sourceMode == m_archiveMode)
    {
        m_timeRange = filter.timeRange;
        displayTimeRange();
    }
}

void SourceUiLong::prepareOnlineMode()
{
    // Setting the index from code does not emit activated, so the mode has to be switched
    // explicitly.
    m_ui->comboBoxSourceMode->setCurrentIndex(0);
    setNewMode(Constants::Online);
}

QString SourceUiLong::prepareArchiveMode(const QDateTime& from, const QDateTime& to, const QStringList& systems)
{
    if (!systems.isEmpty())
    {
        // Done before anything else is touched: an unknown system name returns here with mode,
        // combo box and time range unchanged.
        const QString error = m_systemSelection->setSelectedSystems(systems);
        if (!error.isEmpty())
            return error;
        // The systems asked for are the first selection: the switch to history below
        // must not replace them with the connected systems. The selection is the same,
        // so it is not reported again.
        const QSignalBlocker sameSelection(m_systemSelection);
        m_systemSelection->setInitial(systems);
    }
    m_ui->comboBoxSourceMode->setCurrentIndex(1);
    SourceUi::prepareArchiveMode(from, to, systems);
    // Needed although setNewMode does the same: when the strip is already in history mode,
    // setNewMode returns at once and the button would keep the old range.
    displayTimeRange();
    setNewMode(m_archiveMode);
    return QString();
}

void SourceUiLong::setNewMode(Constants::SourceMode mode)
{
    if (mode == m_sourceMode)
        return;
    // Only the first switch to history takes the connected systems as selection.
    if (mode == m_archiveMode)
        m_systemSelection->setInitial(m_connectedSystems);
    // The mode is stored before changed() goes out, because a listener that then collects the
    // filter through addToFilter must get the new one.
    m_sourceMode = mode;
    displayTimeRange();
    setWidgetVisibilityForMode(m_sourceMode);
    emit changed();
}

void SourceUiLong::setWidgetVisibilityForMode(Constants::SourceMode mode)
{
    m_ui->sourceContainerHistory->setVisible(mode == m_archiveMode);
}

void SourceUiLong::displayTimeRange()
{
    m_ui->buttonTimeRange->setText(m_timeRange.getDescription());
}

void SourceUiLong::sourceModeIndexActivated(int index)
{
    // The indexes are those that prepareOnlineMode and prepareArchiveMode set: 0 for live, 1 for
    // history. A new combo box entry needs its own case here.
    switch (index)
    {
    case 0:
        setNewMode(Constants::Online);
        break;
    case 1:
        setNewMode(m_archiveMode);
        break;
    default:
        MSG_LOG(this, MsgLoggerEnums::Warning) << "unexpected combo box index for new mode: " << index;
        break;
    }
}

void SourceUiLong::timeRangeChanged(const TimeRange& timeRange)
{
    // Stored first, since both the button text and addToFilter read m_timeRange.
    m_timeRange = timeRange;
    displayTimeRange();
    emit changed();
}

void SourceUiLong::systemSelectionChanged(int nSelected, int nTotal)
{
    m_ui->buttonSystems->setText(tr("Systems %1 / %2").arg(nSelected).arg(nTotal));
    emit changed();
}

void SourceUiLong::sourceButtonClicked()
{
    // One slot serves both buttons and tells them apart by the sender, so it works only when
    // called through a signal; a direct call has no sender and ends in the log message.
    QToolButton* button = qobject_cast<QToolButton*>(sender());
    if (button != nullptr && button == m_ui->buttonSystems)
        m_systemSelection->toggleVisibilityBelowWidget(button);
    else if (button != nullptr && button == m_ui->buttonTimeRange)
        m_timeRangeEditor.toggleVisibilityBelowWidget(button);
    else
        MSG_LOG(this, MsgLoggerEnums::Critical) << tr("click signal from unexpected button");
}

void SourceUiLong::displaySourceCounts(unsigned int arrived, unsigned int processed)
{
    // The arguments are used in reverse order: arrived 1000 and processed 40 give "Matching: 40 /
    // Total read: 1000".
    m_ui->labelQueryCounts->setText(tr("Matching: %1 / Total read: %2").arg(processed).arg(arrived));
}

void SourceUiLong::displaySourceState(Constants::SourceState state)
{
    // A repeated state is skipped, so the widgets and the start time are touched only on a real
    // change.
    if (state == m_sourceState)
        return;

    const QList<QWidget*> queryWidgets{m_ui->buttonAbortQuery, m_ui->progressBarQuery};
    const QList<QWidget*> queryLabels{m_ui->labelQueryState, m_ui->labelTimeSpent, m_ui->labelQueryCounts};
    const auto show = [](const QList<QWidget*>& widgets, bool visible) {
        for (QWidget* widget : widgets)
            widget->setVisible(visible);
    };
    // While a query runs, everything is shown. After its end the abort button and the busy
    // indicator go, but the labels stay, so that result, time and counts can still be read. The
    // remaining states hide both groups.
    switch (state)
    {
    case Constants::Invalid:
    case Constants::Idle:
    case Constants::Prepare:
    case Constants::Connect:
    case Constants::Connected:
        show(queryWidgets, false);
        show(queryLabels, false);
        break;
    case Constants::Query:
    case Constants::QueryResult:
        show(queryWidgets, true);
        show(queryLabels, true);
        break;
    case Constants::QueryFinished:
    case Constants::QueryFailed:
    case Constants::QueryAborted:
        show(queryWidgets, false);
        show(queryLabels, true);
        break;
    }

    m_sourceState = state;
    if (state == Constants::Query || state == Constants::QueryResult)
    {
        // The elapsed time counts from the first of the two query states.
        if (!m_queryStart.isValid())
            m_queryStart = QDateTime::currentDateTime();
    }
    else if (m_queryStart.isValid())
    {
        // The next query must start counting anew. The time label is not cleared and keeps the
        // text of the last tick.
        m_queryStart = QDateTime();
    }

    // Must follow the assignment of m_sourceState, which it reads.
    showStateText();
    const QColor color = findStateColor(state);
    if (!color.isValid())
    {
        // Switching off the fill is enough to hide the colour of an earlier state; the palette may
        // keep it.
        m_ui->labelQueryState->setAutoFillBackground(false);
        return;
    }
    QPalette colored = m_ui->labelQueryState->palette();
    colored.setColor(backgroundRole(), color);
    m_ui->labelQueryState->setPalette(colored);
    m_ui->labelQueryState->setAutoFillBackground(true);
}

void SourceUiLong::displayQueryLimit(const QString& notice)
{
    if (notice == m_limitNotice)
        return;
    // Stays until another notice arrives; a change of state does not clear it, so a complete
    // answer has to be reported with an empty notice.
    m_limitNotice = notice;
    showStateText();
}

void SourceUiLong::showStateText()
{
    QString text = Constants::getSourceStateVisibleName(m_sourceState);
    // The notice is shown only with a finished query. The two-argument form of arg replaces both
    // places in one pass, so a percent sign followed by a digit in the state name is not taken for
    // a place.
    if (m_sourceState == Constants::QueryFinished && !m_limitNotice.isEmpty())
        text = tr("%1: %2 \u2014 narrow the time range or the filter").arg(text, m_limitNotice);
    m_ui->labelQueryState->setText(text);
}

void SourceUiLong::stateTimerTick()
{
    // Only while a query runs: the busy indicator is shown exactly then.
    if (!m_queryStart.isValid() || !m_ui->progressBarQuery->isVisibleTo(this))
        return;
    // Computed from the start time rather than by counting ticks, so late or lost ticks add no
    // error: a start at 10:00:00 read at 10:01:15 gives 75.
    const qint64 seconds = m_queryStart.secsTo(QDateTime::currentDateTime());
    m_ui->labelTimeSpent->setText(sourceStateLook::elapsedTimeText(seconds));
    m_ui->labelTimeSpent->show();
}
