/*
 * Drives a SourceUiLong strip, which switches between live and history data, both by mouse and key
 * events and by the calls its screen makes, and checks what it shows, emits and writes into a
 * filter. init() gives each function a new strip and a new spy on changed, while the archive
 * systems and the time zone are set up once for the whole run. The checks read the strip through
 * currentFilter(), which lets it fill a filter, and through child() and shown(), which find its
 * widgets by name. The log capture is shared, so it is emptied before each function.
 */
#include "../core/LogCapture.h"
#include "AlarmScreenConfiguration.h"
#include "EwoActions.h"
#include "PanelTestSupport.h"
#include "SourceUiLong.h"
#include "SystemSelectionTable.h"
#include "TimeRangeEditor.h"
#include "ZoneScope.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <ctime>

// QtTest carries data columns in QVariant, so the enum has to be a known metatype before addColumn
// and QFETCH use it for sourceStates. The macro must stand outside the namespace below.
Q_DECLARE_METATYPE(Constants::SourceState)

namespace
{
// The strip with access to the start of the elapsed query time.
class ProbedSourceUi : public SourceUiLong
{
public:
    using SourceUiLong::SourceUiLong;
    // Valid while a query runs or its results are processed and invalid otherwise, which is how
    // the tests see whether time is being counted.
    QDateTime queryStart() const { return m_queryStart; }
};
} // namespace

// The source strip, driven as an operator and as the screen drive it.
class tst_SourceUiLong : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds the private slots itself and runs them in the order of declaration:
    // initTestCase once, init and cleanup around each function and each data row. A slot ending in
    // _data only fills the table for its namesake.
    void initTestCase();
    void init();
    void cleanup();

    void startsLive();
    void switchingModes();
    void applyAndAbort();
    void timeRangeFromTheEditor();
    void systemsFromThePopup();
    void sourceStates_data();
    void sourceStates();
    void elapsedQueryTime();
    void queryCutByItsLimit();
    void countsAndMarker();
    void prepareArchiveMode_data();
    void prepareArchiveMode();
    void archiveStartTheClocksSkipped();
    void unknownArchiveSystem();
    void prepareOnlineMode();
    void comparingWithTheAppliedFilter();
    void actionsControlTheStrip();
    void unexpectedInput();

private:
    // The widget belongs to the current strip, so the pointer must not be kept past cleanup().
    template <class T> T* child(const char* name) const { return PanelTest::child<T>(m_strip, name); }
    SourceAndFilter currentFilter() const;
    // isVisibleTo() tells whether the widget would show if the strip did: hidden parents below the
    // strip count, the state of the window does not.
    bool shown(const char* name) const { return child<QWidget>(name)->isVisibleTo(m_strip); }

    // Stands before the configuration, which receives its address during construction and is
    // destroyed first.
    LogCapture m_log;
    AlarmScreenConfiguration m_configuration{&m_log};
    // Created in init() and deleted in cleanup(), like the spy, so both are valid only inside a
    // test function.
    ProbedSourceUi* m_strip = nullptr;
    QSignalSpy* m_changed = nullptr;
};

void tst_SourceUiLong::initTestCase()
{
    // A zone with a UTC offset, so that instants and clock times differ.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    // Makes the C library read the changed variable; without it a zone taken up earlier could stay
    // in use.
    tzset();
    // Together with Own these two make the three systems that the button texts count.
    QVERIFY(PanelTest::startArchive({QStringLiteral("North"), QStringLiteral("South")}, &m_log));
}

// Builds the strip afresh so that no mode, range or selection carries over from one function or
// data row to the next.
void tst_SourceUiLong::init()
{
    m_log.clear();
    m_strip = new ProbedSourceUi(m_configuration, nullptr);
    m_strip->resize(900, 30);
    // Connected after construction, so the spy counts only what happens from here on.
    m_changed = new QSignalSpy(m_strip, &SourceUi::changed);
    m_strip->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_strip, 30000));
}

void tst_SourceUiLong::cleanup()
{
    delete m_changed;
    delete m_strip;
}

// Returns what the strip would contribute to a query. The filter starts with useDpList set and a
// name in dpNames, so the result also shows whether addToFilter() clears the flag rather than just
// leaving a default.
SourceAndFilter tst_SourceUiLong::currentFilter() const
{
    SourceAndFilter filter(&m_log, QString());
    filter.useDpList = true;
    filter.dpNames = QStringList{QStringLiteral("pump1")};
    m_strip->addToFilter(filter);
    return filter;
}

void tst_SourceUiLong::startsLive()
{
    QCOMPARE(child<QComboBox>("comboBoxSourceMode")->currentText(), QStringLiteral("Live"));
    QVERIFY(!shown("sourceContainerHistory"));
    QVERIFY(!shown("labelFilterModified"));
    QVERIFY(!shown("progressBarQuery"));
    QVERIFY(!shown("buttonAbortQuery"));
    QVERIFY(shown("buttonApply"));
    QCOMPARE(child<QLabel>("labelQueryState")->text(), QStringLiteral("NoQuery"));
    QCOMPARE(child<QToolButton>("buttonSystems")->text(), QStringLiteral("Systems 0 / 3"));
    QCOMPARE(child<QToolButton>("buttonTimeRange")->text(), TimeRange(&m_log, Qt::LocalTime).getDescription());
    // False on a new strip although the apply button is shown: the button is hidden only by a
    // later call of setMayApplySettings(false).
    QVERIFY(!m_strip->mayApplySettings());
    QCOMPARE(m_strip->getTimeSpec(), Qt::LocalTime);

    const SourceAndFilter filter = currentFilter();
    QCOMPARE(filter.sourceMode, Constants::Online);
    QCOMPARE(filter.timeRange.getType(), TimeRange::LastHours);
    // Set by currentFilter() beforehand, so it is the strip that cleared it.
    QVERIFY(!filter.useDpList);
    QCOMPARE(filter.systems, QStringList());
}

void tst_SourceUiLong::switchingModes()
{
    // Arrives while the strip is still live and is kept for the first switch to history, which
    // then turns 0 / 3 into 2 / 3.
    m_strip->connectedSystemsChanged({QStringLiteral("Own"), QStringLiteral("South")});
    auto* combo = child<QComboBox>("comboBoxSourceMode");
    PanelTest::chooseComboItem(combo, QStringLiteral("History"));
    // The selection changed, then the mode.
    QCOMPARE(m_changed->count(), 2);
    QVERIFY(shown("sourceContainerHistory"));
    // The first switch to history selects the connected systems.
    SourceAndFilter filter = currentFilter();
    QCOMPARE(filter.sourceMode, Constants::ArchiveOracle);
    QCOMPARE(filter.systems, QStringList({"Own", "South"}));
    QCOMPARE(child<QToolButton>("buttonSystems")->text(), QStringLiteral("Systems 2 / 3"));

    // The same mode again emits nothing.
    PanelTest::chooseComboItem(combo, QStringLiteral("History"));
    QCOMPARE(m_changed->count(), 2);

    PanelTest::chooseComboItem(combo, QStringLiteral("Live"));
    QCOMPARE(m_changed->count(), 3);
    QVERIFY(!shown("sourceContainerHistory"));
    QCOMPARE(currentFilter().sourceMode, Constants::Online);

    // Later switches keep the operator's selection.
    m_strip->findChild<SystemSelectionTable*>()->setSelectedSystems({QStringLiteral("North")});
    // North is not among the connected systems now and still has to survive the switch, as only
    // the first one takes the connected systems over.
    m_strip->connectedSystemsChanged({QStringLiteral("Own")});
    PanelTest::chooseComboItem(combo, QStringLiteral("History"));
    QCOMPARE(currentFilter().systems, QStringList{"North"});
}

void tst_SourceUiLong::applyAndAbort()
{
    QSignalSpy apply(m_strip, &SourceUi::apply);
    QSignalSpy abort(m_strip, &SourceUi::abortQuery);
    QTest::mouseClick(child<QToolButton>("buttonApply"), Qt::LeftButton);
    QCOMPARE(apply.count(), 1);
    QVERIFY(!child<QToolButton>("buttonApply")->icon().isNull());

    // The empty list leaves the selected systems as they are; the abort button is then brought up
    // by the Query state.
    m_strip->prepareArchiveMode(QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime(), {});
    m_strip->displaySourceState(Constants::Query);
    QVERIFY(shown("buttonAbortQuery"));
    QTest::mouseClick(child<QToolButton>("buttonAbortQuery"), Qt::LeftButton);
    QCOMPARE(abort.count(), 1);
    // Aborting must not count as another apply.
    QCOMPARE(apply.count(), 1);
}

void tst_SourceUiLong::timeRangeFromTheEditor()
{
    PanelTest::chooseComboItem(child<QComboBox>("comboBoxSourceMode"), QStringLiteral("History"));
    // The switch to history has already emitted, so from here on only the signals caused by the
    // editor are counted.
    m_changed->clear();
    auto* editor = m_strip->findChild<TimeRangeEditor*>();
    QVERIFY(editor != nullptr);
    QTest::mouseClick(child<QToolButton>("buttonTimeRange"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(editor->isVisible(), 30000);

    PanelTest::chooseComboItem(editor->findChild<QComboBox*>(QStringLiteral("comboBoxRangeType")),
                               QStringLiteral("LastDays"));
    auto* spin = editor->findChild<QSpinBox*>(QStringLiteral("spinBoxRangeValue"));
    QTest::keyClick(spin, Qt::Key_Up);
    // One signal for the new range type and one for the step up, which brings the count of days to
    // 2.
    QCOMPARE(m_changed->count(), 2);
    const SourceAndFilter filter = currentFilter();
    QCOMPARE(filter.timeRange.getType(), TimeRange::LastDays);
    QCOMPARE(filter.timeRange.getValueCount(), 2);
    QCOMPARE(child<QToolButton>("buttonTimeRange")->text(), filter.timeRange.getDescription());

    // A second click closes the popup.
    editor->hide();
    QTest::mouseClick(child<QToolButton>("buttonTimeRange"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(editor->isVisible(), 30000);
    m_strip->findChild<SystemSelectionTable*>()->hide();
    // The toggle is called directly on the open editor, not through a mouse click. The button only
    // tells where to open; as the editor is visible, it has to hide.
    editor->toggleVisibilityBelowWidget(child<QToolButton>("buttonTimeRange"));
    QVERIFY(!editor->isVisible());
}

void tst_SourceUiLong::systemsFromThePopup()
{
    PanelTest::chooseComboItem(child<QComboBox>("comboBoxSourceMode"), QStringLiteral("History"));
    m_changed->clear();
    auto* popup = m_strip->findChild<SystemSelectionTable*>();
    QTest::mouseClick(child<QToolButton>("buttonSystems"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), 30000);
    // The popup overlaps the lowest pixel row of the button, hence the height minus one. Its left
    // edge may lie further left than the button's, but not further right.
    const QPoint below = child<QToolButton>("buttonSystems")->mapToGlobal(
        QPoint(0, child<QToolButton>("buttonSystems")->height() - 1));
    QCOMPARE(popup->pos().y(), below.y());
    QVERIFY(popup->pos().x() <= below.x());

    // The pattern matches North and South but not Own. Selecting both at once emits one signal,
    // not one per system.
    QTest::keyClicks(popup->findChild<QLineEdit*>(QStringLiteral("lineEditFilter")), QStringLiteral("*th"));
    QTest::mouseClick(popup->findChild<QToolButton*>(QStringLiteral("buttonSelectAll")), Qt::LeftButton);
    QCOMPARE(m_changed->count(), 1);
    QCOMPARE(child<QToolButton>("buttonSystems")->text(), QStringLiteral("Systems 2 / 3"));
    QCOMPARE(currentFilter().systems, QStringList({"North", "South"}));
}

// Each row gives a state and its expected display. queryWidgets covers the abort button and the
// progress bar, which show only while a query is in progress; queryLabels covers state, time and
// counts, which stay after its end so that the outcome can be read.
void tst_SourceUiLong::sourceStates_data()
{
    QTest::addColumn<Constants::SourceState>("state");
    QTest::addColumn<bool>("queryWidgets");
    QTest::addColumn<bool>("queryLabels");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color"); // invalid: not coloured

    const QColor red(255, 192, 192);
    const QColor yellow(255, 255, 192);
    QTest::newRow("invalid") << Constants::Invalid << false << false << "Invalid" << red;
    QTest::newRow("prepare") << Constants::Prepare << false << false << "Preparing" << yellow;
    QTest::newRow("connect") << Constants::Connect << false << false << "Connecting" << yellow;
    QTest::newRow("connected") << Constants::Connected << false << false << "Connected" << QColor();
    QTest::newRow("query") << Constants::Query << true << true << "Query running" << yellow;
    QTest::newRow("query result") << Constants::QueryResult << true << true << "Processing query results" << yellow;
    QTest::newRow("finished") << Constants::QueryFinished << false << true << "Query completed" << QColor();
    QTest::newRow("failed") << Constants::QueryFailed << false << true << "Query failed" << red;
    QTest::newRow("aborted") << Constants::QueryAborted << false << true << "Query aborted" << QColor();
}

void tst_SourceUiLong::sourceStates()
{
    QFETCH(Constants::SourceState, state);
    QFETCH(bool, queryWidgets);
    QFETCH(bool, queryLabels);
    QFETCH(QString, text);
    QFETCH(QColor, color);

    // In history mode, from a coloured query state, so that every row changes
    // the colouring.
    m_strip->prepareArchiveMode(QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime(), {});
    // Displaying the state already shown does nothing, so the row for Query has to start from
    // another one; QueryFailed is coloured as well.
    m_strip->displaySourceState(state == Constants::Query ? Constants::QueryFailed : Constants::Query);
    m_strip->displaySourceState(state);
    QCOMPARE(shown("buttonAbortQuery"), queryWidgets);
    QCOMPARE(shown("progressBarQuery"), queryWidgets);
    QCOMPARE(shown("labelQueryState"), queryLabels);
    QCOMPARE(shown("labelTimeSpent"), queryLabels);
    QCOMPARE(shown("labelQueryCounts"), queryLabels);
    auto* label = child<QLabel>("labelQueryState");
    QCOMPARE(label->text(), text);
    // The state before had the fill switched on, so a state without a colour has to switch it off
    // again.
    QCOMPARE(label->autoFillBackground(), color.isValid());
    // The colour group is named, so the result does not depend on whether the window is active.
    if (color.isValid())
        QCOMPARE(label->palette().color(QPalette::Inactive, m_strip->backgroundRole()), color);
    QCOMPARE(m_strip->findStateColor(state), color);
    // The Query displayed above has set a start time; rows such as Invalid or QueryFinished have
    // to clear it, while QueryResult keeps it.
    QCOMPARE(m_strip->queryStart().isValid(), state == Constants::Query || state == Constants::QueryResult);
}

// Follows the start time through one query and into the next: Query sets it, QueryResult keeps it,
// QueryFinished clears it and another Query sets a new one.
void tst_SourceUiLong::elapsedQueryTime()
{
    m_strip->prepareArchiveMode(QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime(), {});
    m_strip->displaySourceState(Constants::Query);
    const QDateTime start = m_strip->queryStart();
    QVERIFY(start.isValid());
    m_strip->displaySourceState(Constants::QueryResult);
    QCOMPARE(m_strip->queryStart(), start);
    // The same state again changes nothing at all.
    m_strip->displaySourceState(Constants::QueryResult);
    QCOMPARE(m_strip->queryStart(), start);

    // The timer shows the elapsed whole seconds; a busy machine may show a later second
    // than the first, never one that has not passed.
    const auto shownSeconds = [this] {
        // A label of 00:01:05 gives 65. Text that is no time gives -1, so the wait below goes on
        // instead of taking it for zero seconds.
        const QTime shown = QTime::fromString(child<QLabel>("labelTimeSpent")->text(), QStringLiteral("hh:mm:ss"));
        return shown.isValid() ? shown.msecsSinceStartOfDay() / 1000 : -1;
    };
    // Keeps the event loop running while it waits, as the label changes only when the timer fires.
    QTRY_VERIFY_WITH_TIMEOUT(shownSeconds() >= 1, 30000);
    // secsTo() drops the fraction: 2.9 seconds after the start the label may show 2 but not 3.
    QVERIFY(shownSeconds() <= start.secsTo(QDateTime::currentDateTime()));

    m_strip->displaySourceState(Constants::QueryFinished);
    QVERIFY(!m_strip->queryStart().isValid());
    // The time spent stays readable after the query has ended, though the start time is gone.
    QVERIFY(shown("labelTimeSpent"));
    QTest::qWait(20);
    m_strip->displaySourceState(Constants::Query);
    // The second query is measured from its own start, not from that of the first.
    QVERIFY(m_strip->queryStart() > start);
}

// State and notice arrive separately and in either order, so the strip has to keep the notice and
// rebuild the text when either of them changes.
void tst_SourceUiLong::queryCutByItsLimit()
{
    m_strip->prepareArchiveMode(QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime(), {});
    auto* label = child<QLabel>("labelQueryState");
    const QString notice = QStringLiteral("limit of 4 alarms per system reached for North, South");
    const QString cut = QStringLiteral("Query completed: %1 — narrow the time range or the filter").arg(notice);
    // A completed query that its limit cut says so and what to do, whichever comes first.
    m_strip->displaySourceState(Constants::Query);
    m_strip->displayQueryLimit(notice);
    // The notice is kept but not shown while the query runs.
    QCOMPARE(label->text(), QStringLiteral("Query running"));
    m_strip->displaySourceState(Constants::QueryFinished);
    QCOMPARE(label->text(), cut);
    // An empty notice withdraws the limit at once, without a change of state.
    m_strip->displayQueryLimit(QString());
    QCOMPARE(label->text(), QStringLiteral("Query completed"));
    m_strip->displayQueryLimit(notice);
    QCOMPARE(label->text(), cut);
    // Other states show their names only.
    m_strip->displaySourceState(Constants::QueryFailed);
    QCOMPARE(label->text(), QStringLiteral("Query failed"));
    // Withdrawn while the failed state is shown, the notice must not return with the next
    // completed one.
    m_strip->displayQueryLimit(QString());
    m_strip->displaySourceState(Constants::QueryFinished);
    QCOMPARE(label->text(), QStringLiteral("Query completed"));
}

void tst_SourceUiLong::countsAndMarker()
{
    // The total read is the first argument and the matching number the second, the reverse of
    // their order in the label.
    m_strip->displaySourceCounts(10, 3);
    QCOMPARE(child<QLabel>("labelQueryCounts")->text(), QStringLiteral("Matching: 3 / Total read: 10"));

    // The marker works only once the strip may apply settings.
    m_strip->displayFilterModified(false);
    // The call above came too early and is dropped, not stored: the marker stays hidden even once
    // settings may be applied.
    QVERIFY(!shown("labelFilterModified"));
    m_strip->setMayApplySettings(true);
    QVERIFY(m_strip->mayApplySettings());
    QVERIFY(!shown("labelFilterModified"));
    // The argument tells that the filter is unmodified, contrary to what the method name suggests:
    // false shows the marker and true hides it.
    m_strip->displayFilterModified(false);
    QVERIFY(shown("labelFilterModified"));
    m_strip->displayFilterModified(true);
    QVERIFY(!shown("labelFilterModified"));

    m_strip->setMayApplySettings(false);
    QVERIFY(!shown("buttonApply"));
    m_strip->setMayApplySettings(true);
    QVERIFY(shown("buttonApply"));
}

// Each row gives a window, the time spec of the strip and the systems to select;
// prepareArchiveMode() derives the expected range from them.
void tst_SourceUiLong::prepareArchiveMode_data()
{
    QTest::addColumn<Qt::TimeSpec>("spec");
    QTest::addColumn<QStringList>("systems");
    // The time zone of the row; the test's own where empty.
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    // Given in local time with milliseconds; the range holds the same instants.
    const QDateTime from(QDate(2023, 1, 15), QTime(8, 30, 0, 250), Qt::LocalTime);
    // The two ends have different offsets: 08:30 in January is 07:30 UTC and 12:00:05 in July is
    // 10:00:05 UTC, so applying one offset to both would shift an end by an hour.
    const QDateTime to(QDate(2023, 7, 1), QTime(12, 0, 5), Qt::LocalTime);
    QTest::newRow("local time, systems kept") << Qt::LocalTime << QStringList() << QByteArray() << from << to;
    QTest::newRow("UTC, systems given") << Qt::UTC << QStringList{"South", "Own"} << QByteArray() << from << to;
    // Moscow set its clocks back from +4 to +3 at 02:00 of 26 October 2014, both standard
    // time: a window inside the second 01:00 to 02:00 stays there.
    const QDate moscowChange(2014, 10, 26);
    // The clock shows 01:10 twice that night, at 21:10 and at 22:10 UTC of the 25th, and only the
    // offset of +3 picks the second. A plain local time would not do here either, as the zone of
    // the row is not yet set while the table is built.
    QTest::newRow("local time, window in the second of a repeated hour")
        << Qt::LocalTime << QStringList() << QByteArrayLiteral("Europe/Moscow")
        << QDateTime(moscowChange, QTime(1, 10), Qt::OffsetFromUTC, 3 * 3600)
        << QDateTime(moscowChange, QTime(1, 50), Qt::OffsetFromUTC, 3 * 3600);
}

void tst_SourceUiLong::prepareArchiveMode()
{
    QFETCH(Qt::TimeSpec, spec);
    QFETCH(QStringList, systems);
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    // Held in a named variable so that it lasts to the end of the function and the strip, the
    // comparisons and the description all work in the zone of the row.
    const ZoneScope zoneOfRow(zone);

    // Gives the rows without systems a selection that they can be seen to keep.
    m_strip->findChild<SystemSelectionTable*>()->setSelectedSystems({QStringLiteral("North")});
    m_strip->setTimeSpec(spec);
    QCOMPARE(m_strip->getTimeSpec(), spec);
    // Drops what the preparation may have emitted, so that the count below belongs to
    // prepareArchiveMode() alone.
    m_changed->clear();

    // An empty string means success; otherwise it holds the error text, as in
    // unknownArchiveSystem().
    QCOMPARE(m_strip->prepareArchiveMode(from, to, systems), QString());

    QCOMPARE(child<QComboBox>("comboBoxSourceMode")->currentText(), QStringLiteral("History"));
    QVERIFY(shown("sourceContainerHistory"));
    // The mode changed (and with given systems the selection too).
    QCOMPARE(m_changed->count(), systems.isEmpty() ? 1 : 2);
    const SourceAndFilter filter = currentFilter();
    QCOMPARE(filter.sourceMode, Constants::ArchiveOracle);
    QCOMPARE(filter.timeRange.getType(), TimeRange::Arbitrary);
    // The same instants in whole seconds.
    QCOMPARE(filter.timeRange.getStartTime().toMSecsSinceEpoch(), from.toSecsSinceEpoch() * 1000);
    QCOMPARE(filter.timeRange.getEndTime().toMSecsSinceEpoch(), to.toSecsSinceEpoch() * 1000);
    QCOMPARE(filter.timeRange.getTimeSpec(), spec);
    // Given systems come back in the order of the call, South before Own.
    QCOMPARE(filter.systems, systems.isEmpty() ? QStringList{"North"} : systems);
    QCOMPARE(child<QToolButton>("buttonTimeRange")->text(), filter.timeRange.getDescription());
}

void tst_SourceUiLong::archiveStartTheClocksSkipped()
{
    // Berlin put its clocks forward from 02:00 to 03:00 at 01:00 UTC of 31 March 2024:
    // a window from 02:30 starts when they were put forward.
    const ZoneScope berlin("Europe/Berlin");
    // The zone has to be in force before the local times below are built, as it decides which
    // instants they mean.
    const QDate change(2024, 3, 31);
    QCOMPARE(m_strip->prepareArchiveMode(QDateTime(change, QTime(2, 30), Qt::LocalTime),
                                         QDateTime(change, QTime(5, 0), Qt::LocalTime), {}),
             QString());
    const SourceAndFilter filter = currentFilter();
    // 01:00 UTC is 03:00 summer time, the first moment after the gap, and the end at 05:00 is
    // 03:00 UTC. QDateTime compares instants, so local values can be checked against UTC ones.
    QCOMPARE(filter.timeRange.getStartTime(), QDateTime(change, QTime(1, 0), Qt::UTC));
    QCOMPARE(filter.timeRange.getEndTime(), QDateTime(change, QTime(3, 0), Qt::UTC));
    // Moving the start out of the gap is an ordinary case and must not raise a warning.
    QCOMPARE(m_log.messages(MsgLoggerEnums::Warning), QStringList());
}

// One unknown name rejects the whole call: South, which is valid and comes first, is not selected,
// and neither the mode nor the range changes.
void tst_SourceUiLong::unknownArchiveSystem()
{
    m_strip->findChild<SystemSelectionTable*>()->setSelectedSystems({QStringLiteral("North")});
    m_changed->clear();
    const SourceAndFilter before = currentFilter();
    const QString error = m_strip->prepareArchiveMode(QDateTime::currentDateTime().addDays(-3),
                                                      QDateTime::currentDateTime(), {"South", "West"});
    QCOMPARE(error, QStringLiteral("Unknwon system name: West"));
    QCOMPARE(m_changed->count(), 0);
    QCOMPARE(child<QComboBox>("comboBoxSourceMode")->currentText(), QStringLiteral("Live"));
    const SourceAndFilter after = currentFilter();
    QVERIFY(after.isEqual(before));
    QCOMPARE(after.timeRange.getType(), TimeRange::LastHours);
    QCOMPARE(after.systems, QStringList{"North"});
}

void tst_SourceUiLong::prepareOnlineMode()
{
    m_strip->prepareArchiveMode(QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime(), {});
    m_changed->clear();
    m_strip->prepareOnlineMode();
    QCOMPARE(child<QComboBox>("comboBoxSourceMode")->currentText(), QStringLiteral("Live"));
    QCOMPARE(currentFilter().sourceMode, Constants::Online);
    QVERIFY(!shown("sourceContainerHistory"));
    QCOMPARE(m_changed->count(), 1);
    // The strip is live already, so there is no change to report.
    m_strip->prepareOnlineMode();
    QCOMPARE(m_changed->count(), 1);
}

// The second argument of compareWithFilter() tells whether the given filter is the applied one. If
// it is and it reads the archive, the strip takes over its range together with the frozen flag.
void tst_SourceUiLong::comparingWithTheAppliedFilter()
{
    SourceAndFilter applied(&m_log, QString());
    applied.sourceMode = Constants::ArchiveOracle;
    applied.timeRange.setType(TimeRange::PreviousWeek);
    applied.timeRange.setRangeFrozen(true);

    m_strip->compareWithFilter(applied, true);
    QCOMPARE(currentFilter().timeRange.getType(), TimeRange::PreviousWeek);
    QVERIFY(currentFilter().timeRange.isRangeFrozen());
    QCOMPARE(child<QToolButton>("buttonTimeRange")->text(), applied.timeRange.getDescription());

    // A filter that is not the applied one releases the range.
    m_strip->compareWithFilter(applied, false);
    QVERIFY(!currentFilter().timeRange.isRangeFrozen());

    // A live filter leaves the range alone.
    SourceAndFilter live(&m_log, QString());
    m_strip->compareWithFilter(live, true);
    QCOMPARE(currentFilter().timeRange.getType(), TimeRange::PreviousWeek);
}

// The two actions differ in reach: SwitchSourceMode governs just the mode box, SourceControl the
// strip as a whole.
void tst_SourceUiLong::actionsControlTheStrip()
{
    m_strip->setActionState(EwoActions::SwitchSourceMode, ActionAccess::Disabled);
    QVERIFY(!child<QComboBox>("comboBoxSourceMode")->isEnabled());
    QVERIFY(m_strip->isEnabled());
    m_strip->setActionState(EwoActions::SourceControl, ActionAccess::Hidden);
    // Asks isVisible() and not shown(), as it is the strip itself that is hidden here.
    QVERIFY(!m_strip->isVisible());
    m_strip->setActionState(EwoActions::SourceControl, ActionAccess::Enabled);
    m_strip->setActionState(EwoActions::SwitchSourceMode, ActionAccess::Enabled);
    QVERIFY(m_strip->isVisible());
    QVERIFY(child<QComboBox>("comboBoxSourceMode")->isEnabled());
}

// Calls slots by name with input that the widgets do not send. If a slot is renamed or its
// parameters change, invokeMethod() returns false, so the mismatch shows when the test runs and
// not when it is compiled.
void tst_SourceUiLong::unexpectedInput()
{
    // Index 2 stands for neither Live nor History; it has to be logged and must not emit a change.
    QVERIFY(QMetaObject::invokeMethod(m_strip, "sourceModeIndexActivated", Q_ARG(int, 2)));
    QCOMPARE(m_changed->count(), 0);
    QVERIFY(m_log.messages().contains(
        QStringLiteral("2|sourceModeIndexActivated: unexpected combo box index for new mode: 2")));

    // Called without a click, so no known button is the sender, and the system popup has to stay
    // closed.
    QVERIFY(QMetaObject::invokeMethod(m_strip, "sourceButtonClicked"));
    QVERIFY(m_log.messages().contains(QStringLiteral("3|sourceButtonClicked: click signal from unexpected button")));
    QVERIFY(!m_strip->findChild<SystemSelectionTable*>()->isVisible());
}

// The class has Q_OBJECT but is defined in a .cpp file, so the code that moc generates for it has
// to be included after it.
QTEST_MAIN(tst_SourceUiLong)
#include "tst_sourceuilong.moc"
