/*
 * Drives the popup of a query through its public calls and checks the texts, visibility and
 * colours of its child widgets. A probe subclass moves the start of the clock into the past, so a
 * direct timerTick gives a known elapsed time without waiting. The tests first choose a state with
 * displaySourceState and then send counts or ticks, because the popup takes counts only in some
 * states and writes the time only while it is visible. The abort test alone leaves the ticking to
 * the popup's own timer.
 */
#include "QueryStateDisplay.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace
{
// The popup with its clock open to the test.
class ProbedDisplay : public QueryStateDisplay
{
public:
    ProbedDisplay()
        : QueryStateDisplay(nullptr)
    {
    }
    QDateTime startTime() const { return m_startTime; }
    // Replaces the start that the popup took on entering a measured state, so call it after
    // displaySourceState. With 65 seconds, the next tick shows 00:01:05.
    void startedSecondsAgo(qint64 seconds) { m_startTime = QDateTime::currentDateTime().addSecs(-seconds); }
    QString text(const char* name) const { return findChild<QLineEdit*>(QLatin1String(name))->text(); }
    // isVisibleTo leaves the popup itself out of account, so the answer also holds while the popup
    // is hidden, as in the tests that do not call show.
    bool shows(const char* name) const { return findChild<QWidget*>(QLatin1String(name))->isVisibleTo(this); }
    bool busy() const { return shows("progressBar") && shows("buttonAbortQuery"); }
    // Not the opposite of busy(): with just one of the two widgets shown, both methods return
    // false, so checking both catches a half-switched popup.
    bool idle() const { return !shows("progressBar") && !shows("buttonAbortQuery"); }
    QLineEdit* stateField() const { return findChild<QLineEdit*>(QStringLiteral("textSourceState")); }
};

const QColor red(255, 192, 192);
const QColor yellow(255, 255, 192);
} // namespace

// The popup that follows an archive query: state, time spent, counts and Abort.
class QueryStateDisplayTest : public QObject
{
    Q_OBJECT

private slots:
    void startsAsTheFormShows();
    void stateChanges_data();
    void stateChanges();
    void oneMeasuredPeriodThroughTheQuery();
    void elapsedTime_data();
    void elapsedTime();
    void abortRequested();
};

void QueryStateDisplayTest::startsAsTheFormShows()
{
    ProbedDisplay display;
    QCOMPARE(display.size(), QSize(339, 146));
    // The window keeps its opacity in steps of 1/255.
    QVERIFY(qAbs(display.windowOpacity() - 0.5) < 0.01);
    QVERIFY(display.text("textSourceState").isEmpty());
    QVERIFY(display.busy());

    // The state is Idle already: only another state brings the widgets in line.
    display.displaySourceState(Constants::Idle);
    QVERIFY(display.text("textSourceState").isEmpty());
    QVERIFY(display.busy());
    display.displaySourceState(Constants::Connected);
    QCOMPARE(display.text("textSourceState"), QStringLiteral("Connected"));
    QVERIFY(display.idle());
}

void QueryStateDisplayTest::stateChanges_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("cleared");
    // An invalid colour stands for a state that leaves the field unfilled; findStateColor returns
    // it as well.
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("measured");

    QTest::newRow("invalid") << 0 << "Invalid" << false << true << red << false;
    // Prepare clears the old time and counts but runs the clock, so the time text is empty while
    // startTime is valid.
    QTest::newRow("prepare") << 2 << "Preparing" << true << true << yellow << true;
    QTest::newRow("connect") << 3 << "Connecting" << false << true << yellow << false;
    QTest::newRow("connected") << 4 << "Connected" << false << true << QColor() << false;
    QTest::newRow("query") << 5 << "Query running" << true << false << yellow << true;
    QTest::newRow("results") << 6 << "Processing query results" << true << false << yellow << true;
    QTest::newRow("finished") << 7 << "Query completed" << false << false << QColor() << false;
    QTest::newRow("failed") << 8 << "Query failed" << false << false << red << false;
    QTest::newRow("aborted") << 9 << "Query aborted" << false << false << QColor() << false;
}

void QueryStateDisplayTest::stateChanges()
{
    QFETCH(int, state);
    QFETCH(QString, name);
    QFETCH(bool, busy);
    QFETCH(bool, cleared);
    QFETCH(QColor, color);
    QFETCH(bool, measured);

    // From a query whose results were being counted, with a background colour set.
    ProbedDisplay display;
    // The counts are taken in QueryResult, and the tick writes only into a visible popup, hence
    // the state before the counts and show before the tick.
    display.displaySourceState(Constants::QueryResult);
    display.displaySourceCounts(12, 3);
    display.show();
    display.startedSecondsAgo(2);
    display.timerTick();
    QCOMPARE(display.text("textTimeSpent"), QStringLiteral("00:00:02"));

    display.displaySourceState(static_cast<Constants::SourceState>(state));
    QCOMPARE(display.text("textSourceState"), name);
    QCOMPARE(display.busy(), busy);
    QCOMPARE(display.idle(), !busy);
    QCOMPARE(display.text("textTimeSpent").isEmpty(), cleared);
    QCOMPARE(display.text("textTotalCount"), cleared ? QString() : QStringLiteral("12"));
    QCOMPARE(display.text("textMatchingCount"), cleared ? QString() : QStringLiteral("3"));
    QCOMPARE(display.stateField()->autoFillBackground(), color.isValid());
    if (color.isValid())
    {
        // The field has to keep its colour when the window loses the focus or the field is
        // disabled, so each palette group is checked.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(display.stateField()->palette().color(group, display.backgroundRole()), color);
    }
    QCOMPARE(display.isStateToMeasureTime(), measured);
    QCOMPARE(display.startTime().isValid(), measured);
    QCOMPARE(display.findStateColor(static_cast<Constants::SourceState>(state)), color);
}

void QueryStateDisplayTest::oneMeasuredPeriodThroughTheQuery()
{
    ProbedDisplay display;
    display.show();
    display.displaySourceState(Constants::Prepare);
    const QDateTime start = display.startTime();
    QVERIFY(start.isValid());
    display.displaySourceState(Constants::Query);
    // Counts that come in during Query are dropped: the field stays empty until the same call is
    // made in QueryResult.
    display.displaySourceCounts(5, 1);
    QVERIFY(display.text("textTotalCount").isEmpty());
    display.displaySourceState(Constants::QueryResult);
    // Query and QueryResult go on with the period begun in Prepare; a new start here would lose
    // the time already spent.
    QCOMPARE(display.startTime(), start);
    display.displaySourceCounts(5, 1);
    QCOMPARE(display.text("textTotalCount"), QStringLiteral("5"));
    QCOMPARE(display.text("textMatchingCount"), QStringLiteral("1"));

    // The elapsed time shows only while the popup is visible.
    display.startedSecondsAgo(65);
    display.hide();
    display.timerTick();
    QVERIFY(display.text("textTimeSpent").isEmpty());
    display.show();
    display.timerTick();
    QCOMPARE(display.text("textTimeSpent"), QStringLiteral("00:01:05"));

    // The end stops the clock; the last time and counts stay.
    display.displaySourceState(Constants::QueryFinished);
    QVERIFY(!display.startTime().isValid());
    QVERIFY(display.idle());
    // Late counts and ticks leave the finished display as it is: 9 does not replace 5.
    display.displaySourceCounts(9, 9);
    display.timerTick();
    QCOMPARE(display.text("textTimeSpent"), QStringLiteral("00:01:05"));
    QCOMPARE(display.text("textTotalCount"), QStringLiteral("5"));

    // A state unknown here: no name, no colour, nothing else touched.
    display.displaySourceState(Constants::Query);
    // Coming from Query, there is a name and a colour to remove and a busy display to keep.
    display.displaySourceState(static_cast<Constants::SourceState>(42));
    QVERIFY(display.text("textSourceState").isEmpty());
    QVERIFY(!display.stateField()->autoFillBackground());
    QVERIFY(display.busy());
    QCOMPARE(display.text("textTotalCount"), QStringLiteral("5"));
}

void QueryStateDisplayTest::elapsedTime_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("seconds") << qint64(7) << "00:00:07";
    // 3725 = 1 * 3600 + 2 * 60 + 5.
    QTest::newRow("1 h 2 min 5 s") << qint64(3725) << "01:02:05";
    // 360000 / 3600 = 100: the hours run on past 24 and may take three digits.
    QTest::newRow("100 hours") << qint64(360000) << "100:00:00";
}

void QueryStateDisplayTest::elapsedTime()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);

    ProbedDisplay display;
    display.displaySourceState(Constants::Query);
    display.show();
    display.startedSecondsAgo(seconds);
    display.timerTick();
    QCOMPARE(display.text("textTimeSpent"), text);
}

void QueryStateDisplayTest::abortRequested()
{
    QWidget anchor;
    anchor.resize(100, 30);
    anchor.show();
    ProbedDisplay display;
    QSignalSpy abort(&display, &QueryStateDisplay::abortQuery);
    display.displaySourceState(Constants::Query);
    // The popup is not shown yet, so toggling brings it up; the time can appear only in a visible
    // popup.
    display.toggleVisibilityBelowWidget(&anchor);
    QVERIFY(display.isVisible());

    QTest::mouseClick(display.findChild<QToolButton*>(QStringLiteral("buttonAbortQuery")), Qt::LeftButton);
    QCOMPARE(abort.count(), 1);
    // The clock runs on its own, once a second.
    QTRY_COMPARE_WITH_TIMEOUT(display.text("textTimeSpent").isEmpty(), false, 30000);
}

QTEST_MAIN(QueryStateDisplayTest)
#include "tst_querystatedisplay.moc"
