/*
 * Checks how a SourceAndFiltersUi panel joins its parts, a source strip, quick filter editors and
 * a structured filter part, into one filter and passes their signals on. BasicSourceAndFiltersUi
 * builds parts of its own, while BarePanel starts with none, so that tests can install, replace
 * and delete them. AppliedFilters and QSignalSpy record what a panel emits, and the tests compare
 * these records in order. initTestCase() has to succeed first, as it starts the test archive with
 * the systems North and South and parses the two shared configurations. The log is shared as well
 * and is emptied before each test.
 */
#include "../core/LogCapture.h"
#include "AlarmScreenConfiguration.h"
#include "BasicSourceAndFiltersUi.h"
#include "FilterRuleContainer.h"
#include "PanelTestSupport.h"
#include "QuickFilterEditor.h"
#include "SourceUiLong.h"
#include "SystemSelectionTable.h"
#include "TestAnimationDriver.h"
#include "TestStructuredFilter.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

// Lets the enum travel through QTest::addColumn() and QFETCH. The macro has to stand outside any
// namespace and before the first use of the type.
Q_DECLARE_METATYPE(UserSettings::DefaultFilterAction)

namespace
{
const QString withSelector = QStringLiteral(R"({"UserSettings": {"showSourceModeSelector": true}})");
const QString withoutSelector = QStringLiteral(R"({"UserSettings": {"showSourceModeSelector": false}})");
// One rule set with a single rule, Priority above 5. The tests need it only as a filter that is
// not empty; filterWithRules() builds it.
const QString priorityFilter
    = QStringLiteral(R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Priority", "numbers": ">5"}}]}]})");

// A panel without parts of its own, into which a test installs parts.
class BarePanel : public SourceAndFiltersUi
{
public:
    using SourceAndFiltersUi::SourceAndFiltersUi;
    QList<QWidget*> getTabGroups() const override { return QList<QWidget*>(); }
};

// A filter editor that only keeps its match-case setting.
class CaseEditor : public WFilter
{
public:
    explicit CaseEditor(QWidget* parent)
        : WFilter(WildcardConfig(nullptr), QStringLiteral("Priority"), Constants::This, parent)
    {
    }
    // Offers no filter and refuses to show one, so the class serves only tests of the match-case
    // setting.
    QSharedPointer<ValueFilter> getFilter(bool) override { return QSharedPointer<ValueFilter>(); }
    bool setFilter(const QSharedPointer<ValueFilter>&, bool, QString&) override { return false; }
    void setMatchCase(bool matchCase) override { m_matchCase = matchCase; }
    // Public, so that a test can read which editors the setting has reached.
    bool m_matchCase = false;
};

// Every applyStructuredFilter of a panel: the filter and the type.
struct AppliedFilters
{
    // The connection has no context object and lasts as long as the panel. The lambda holds the
    // address of this recorder, so a recorder must not be copied or moved, and the panel must not
    // emit after it is gone.
    explicit AppliedFilters(SourceAndFiltersUi* panel)
    {
        QObject::connect(panel, &SourceAndFiltersUi::applyStructuredFilter,
                         [this](const SourceAndFilter& filter, int type) {
                             filters << filter;
                             types << type;
                         });
    }
    QList<SourceAndFilter> filters;
    // The type as a number. In these tests 2 belongs to StructuredFilterUi::Basic, 1 to Default,
    // and 0 comes from the strip's Apply button and from fixed data point names.
    QList<int> types;
};
// The windows shown while it lives, by class name.
class WindowShows : public QObject
{
public:
    // Installed on the application object, the filter sees the events of all objects in the main
    // thread, also of widgets that are created later.
    WindowShows() { qApp->installEventFilter(this); }
    ~WindowShows() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        // isWindow() is asked at the moment of showing. A part shown before it has a parent is
        // still a window then and gets recorded, even if it is put into a layout later. Objects
        // that are no widgets give a null pointer and are passed over.
        if (event->type() == QEvent::Show && widget && widget->isWindow())
            m_shown << QString::fromLatin1(widget->metaObject()->className());
        // False lets the event go on to its receiver; the recorder only listens.
        return false;
    }
    QStringList m_shown;
};
} // namespace

// The panel interface and the built-in panel, with and without the source strip.
class tst_SourceAndFiltersUi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void panelWithoutParts();
    void builtInPanelWithoutSelector();
    void builtInPanelWithSelector();
    void quickFilterEditors();
    void fixedDataPointNames();
    void archiveModeErrorsLeaveThePanel();
    void sourceAddedToACopy();
    void comparingWithTheAppliedFilter();
    void structuredFilterPart();
    void replacingParts();
    void defaultFilterActions_data();
    void defaultFilterActions();
    void structuredFilterPartOperations();

private:
    SourceAndFilter filterWithRules() const;

    // Declared before the configurations, which take its address when they are built: members are
    // built in this order and destroyed in reverse, so the log outlives them.
    LogCapture m_log;
    // Never parsed, so it keeps the built-in defaults. It serves tests that do not depend on the
    // source strip.
    AlarmScreenConfiguration m_plain{&m_log};
    AlarmScreenConfiguration m_withSelector{&m_log};
    AlarmScreenConfiguration m_withoutSelector{&m_log};
};

void tst_SourceAndFiltersUi::initTestCase()
{
    // If a check fails here, Qt Test skips the test functions, so none of them runs without the
    // archive or with a half-read configuration.
    QVERIFY(PanelTest::startArchive({QStringLiteral("North"), QStringLiteral("South")}, &m_log));
    QVERIFY(PanelTest::parseConfiguration(m_withSelector, withSelector));
    QVERIFY(PanelTest::parseConfiguration(m_withoutSelector, withoutSelector));
}

void tst_SourceAndFiltersUi::init()
{
    m_log.clear();
}

void tst_SourceAndFiltersUi::cleanup()
{
    // The fades of clear buttons that ran while their fields went run out.
    QVERIFY(TestAnimationDriver::runOut());
}

// Builds a new filter on each call, so a test may change its own without touching another's.
SourceAndFilter tst_SourceAndFiltersUi::filterWithRules() const
{
    QString error;
    const SourceAndFilter filter
        = FilterRuleContainer::createFromJson(WildcardConfig(&m_log), priorityFilter, QStringLiteral("f"), error);
    // QVERIFY cannot be used here, since it returns without a value and this function has to
    // return a filter. A filter that cannot be built would make the tests meaningless, so the run
    // is aborted.
    if (!error.isEmpty() || filter.isEmpty())
        qFatal("test filter not built: %s", qPrintable(error));
    return filter;
}

void tst_SourceAndFiltersUi::panelWithoutParts()
{
    BarePanel panel(m_plain, nullptr);
    QSignalSpy oldData(&panel, &SourceAndFiltersUi::oldDataVisibilityChanged);

    // Null and empty are different states: even without parts the panel hands out a filter that
    // can be dereferenced and merely has no rules.
    const SourceAndFilter filter = panel.getFilter();
    QCOMPARE(filter.sourceMode, Constants::Online);
    QVERIFY(!filter.isNull());
    QVERIFY(filter->isEmpty());
    QVERIFY(!filter->m_matchCase);
    QCOMPARE(filter.systems, QStringList());
    QVERIFY(!filter.useDpList);

    // Failure is told by the returned text; success gives an empty string, as the tests with a
    // source strip show.
    QCOMPARE(panel.prepareArchiveMode(QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime(), {}),
             QStringLiteral("The widget has no source control, archive mode cannot be set"));

    // The marker text shows that error is written only on failure: an empty filter gives
    // NotDisplayed and leaves it alone, while a filter with rules has nowhere to go and replaces
    // it.
    QString error = QStringLiteral("untouched");
    QCOMPARE(panel.displayFilter(SourceAndFilter(&m_log, QString()), StructuredFilterUi::Normal, error),
             WFilter::NotDisplayed);
    QCOMPARE(error, QStringLiteral("untouched"));
    QCOMPARE(panel.displayFilter(filterWithRules(), StructuredFilterUi::Normal, error), WFilter::DisplayFailed);
    QCOMPARE(error, QStringLiteral("there is no editor to display content of structured filter"));

    QVERIFY(!panel.isUseDefaultFilter());
    // Has no effect here, as there is no structured filter part. With a part the same call sticks,
    // see structuredFilterPart().
    panel.setUseDefaultFilter(true);
    QVERIFY(!panel.isUseDefaultFilter());
    QVERIFY(panel.getDefaultFilter().isNull());
    QVERIFY(!panel.isOldMetadaVisible());
    // Unlike the default filter, the time specification is kept even when there is no strip to
    // show it.
    panel.setTimeSpec(Qt::UTC);
    QCOMPARE(panel.getTimeSpec(), Qt::UTC);
    // Operations on missing parts do nothing.
    panel.prepareOnlineMode();
    panel.displaySourceState(Constants::Query);
    panel.displaySourceCounts(3, 2);
    panel.connectedSystemsChanged({QStringLiteral("North")});
    panel.setAppliedQuickFilter(QuickCellFilter(&m_log));
    panel.clearQuickFilter();
    panel.adjustForMode(Constants::ArchiveOracle);
    panel.compareWithFilter(filter, true);
    QCOMPARE(oldData.count(), 0);
}

void tst_SourceAndFiltersUi::builtInPanelWithoutSelector()
{
    QWidget window;
    auto* panel = new BasicSourceAndFiltersUi(m_withoutSelector, &window);
    QCOMPARE(panel->parentWidget(), &window);
    // With the selector switched off the panel builds no source strip but still has its quick
    // filter editor.
    QVERIFY(panel->findChild<SourceUi*>() == nullptr);
    auto* editor = panel->findChild<QuickFilterEditor*>();
    QVERIFY(editor != nullptr);
    QCOMPARE(editor->parentWidget(), panel);
    QVERIFY(panel->getTabGroups().isEmpty());
    QCOMPARE(panel->layout()->contentsMargins(), QMargins(2, 0, 2, 0));
    QCOMPARE(panel->layout()->spacing(), 2);

    // Without a strip the request is refused, and the filter read below is still Online.
    QVERIFY(!panel->prepareArchiveMode(QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime(), {})
                 .isEmpty());
    panel->displaySourceState(Constants::Query);
    const SourceAndFilter filter = panel->getFilter();
    QCOMPARE(filter.sourceMode, Constants::Online);
    QVERIFY(filter->isEmpty());
    QVERIFY(panel->getDefaultFilter().isEmpty());
    QVERIFY(!panel->isUseDefaultFilter());
    QString error;
    // The built-in panel brings no structured filter part, so rules cannot be displayed, just as
    // in a panel without parts.
    QCOMPARE(panel->displayFilter(filterWithRules(), StructuredFilterUi::Normal, error), WFilter::DisplayFailed);
}

void tst_SourceAndFiltersUi::builtInPanelWithSelector()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Building the panel opens no window: its parts are shown inside it.
    WindowShows shows;
    auto* panel = new BasicSourceAndFiltersUi(m_withSelector, nullptr);
    // Checked before window.show(), which is itself a window being shown and would be recorded.
    QCOMPARE(shows.m_shown, QStringList());
    layout->addWidget(panel);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 30000));

    auto* strip = panel->findChild<SourceUiLong*>();
    QVERIFY(strip != nullptr);
    QCOMPARE(panel->layout()->indexOf(strip), 0);
    QCOMPARE(panel->layout()->indexOf(panel->findChild<QuickFilterEditor*>()), 1);
    QVERIFY(panel->getTabGroups().isEmpty());
    auto* apply = PanelTest::child<QToolButton>(strip, "buttonApply");
    QVERIFY(apply->isVisible());

    AppliedFilters applied(panel);
    QSignalSpy changed(panel, &SourceAndFiltersUi::structuredFilterChanged);
    QSignalSpy abort(panel, &SourceAndFiltersUi::abortQuery);

    PanelTest::chooseComboItem(PanelTest::child<QComboBox>(strip, "comboBoxSourceMode"), QStringLiteral("History"));
    // At least one, because a single choice may announce more than one change.
    QVERIFY(changed.count() >= 1);
    QTest::mouseClick(apply, Qt::LeftButton);
    // The filter carries the source chosen in the strip and no rules, since there is no structured
    // filter part to supply any.
    QCOMPARE(applied.types, QList<int>{0});
    QCOMPARE(applied.filters.first().sourceMode, Constants::ArchiveOracle);
    QVERIFY(applied.filters.first()->isEmpty());

    // The Query state comes first, so that the abort button is clicked as during a running query.
    panel->displaySourceState(Constants::Query);
    QTest::mouseClick(PanelTest::child<QToolButton>(strip, "buttonAbortQuery"), Qt::LeftButton);
    QCOMPARE(abort.count(), 1);
    // The total comes first in the call but last in the label: 7 read, 5 of them matching.
    panel->displaySourceCounts(7, 5);
    QCOMPARE(PanelTest::child<QLabel>(strip, "labelQueryCounts")->text(),
             QStringLiteral("Matching: 5 / Total read: 7"));

    panel->setTimeSpec(Qt::UTC);
    QCOMPARE(strip->getTimeSpec(), Qt::UTC);
    // History was chosen above, so this shows the way back to Online.
    panel->prepareOnlineMode();
    QCOMPARE(panel->getFilter().sourceMode, Constants::Online);
}

void tst_SourceAndFiltersUi::quickFilterEditors()
{
    // Declared before the window, so that it is destroyed after the panel whose signal writes into
    // it.
    QList<QuickCellFilter> edited;
    QWidget window;
    auto* panel = new BasicSourceAndFiltersUi(m_withoutSelector, &window);
    connect(panel, &SourceAndFiltersUi::quickFilterChanged, panel,
            [&edited](const QuickCellFilter& filter) { edited << filter; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 30000));

    auto* first = panel->findChild<QuickFilterEditor*>();
    QTest::keyClicks(first, QStringLiteral("pump"));
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(edited.size(), 1);
    QCOMPARE(edited.last().getString(), QStringLiteral("pump"));

    // A second editor takes over the applied filter; the first stays connected.
    auto* second = new QuickFilterEditor(&window);
    // From here on the panel writes applied filters to the second editor, while edits from both
    // editors still arrive.
    panel->setQuickFilterEditor(second);
    QTest::keyClicks(second, QStringLiteral("valve"));
    QTest::keyClick(second, Qt::Key_Return);
    // Return reports the text again although it has not changed. The three reports are therefore
    // "pump", "valve" and "pump", which puts "valve" at index 1.
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(edited.size(), 3);
    QCOMPARE(edited.at(1).getString(), QStringLiteral("valve"));

    panel->setAppliedQuickFilter(edited.at(1));
    QCOMPARE(second->text(), QStringLiteral("valve"));
    // Only the latest editor follows the applied filter; the first keeps what was typed into it.
    QCOMPARE(first->text(), QStringLiteral("pump"));
    panel->clearQuickFilter();
    QVERIFY(second->text().isEmpty());

    // An editor that is gone is no longer served.
    delete second;
    // The panel has dropped the deleted editor and does not fall back to the first one, whose text
    // stays.
    panel->clearQuickFilter();
    QCOMPARE(first->text(), QStringLiteral("pump"));
}

void tst_SourceAndFiltersUi::fixedDataPointNames()
{
    BasicSourceAndFiltersUi panel(m_withSelector, nullptr);
    AppliedFilters applied(&panel);
    const QStringList names{QStringLiteral("pump1.state"), QStringLiteral("pump2.state")};

    panel.setFixedDpNames(names);
    // The same names again on purpose: each call asks to apply the filter, without comparing with
    // the names set before, hence two entries of type 0.
    panel.setFixedDpNames(names);
    QCOMPARE(applied.types, QList<int>({0, 0}));
    QVERIFY(applied.filters.last().useDpList);
    QCOMPARE(applied.filters.last().dpNames, names);

    // The systems selected for the archive choose no live alarms: the live filter keeps
    // the names.
    auto* strip = panel.findChild<SourceUiLong*>();
    // The returned text is an error message, so an empty string means that the system was known
    // and selected.
    QCOMPARE(strip->findChild<SystemSelectionTable*>()->setSelectedSystems({QStringLiteral("South")}), QString());
    SourceAndFilter filter = panel.getFilter();
    QCOMPARE(filter.sourceMode, Constants::Online);
    // The selected system is listed in the live filter too, but it does not switch off the list of
    // names.
    QCOMPARE(filter.systems, QStringList{"South"});
    QVERIFY(filter.useDpList);
    QCOMPARE(filter.dpNames, names);

    // In History the systems selected stand, and the data point names stay out.
    const QDateTime now = QDateTime::currentDateTime();
    // An empty list of systems keeps the present selection, so South from above still stands
    // afterwards.
    QCOMPARE(panel.prepareArchiveMode(now.addSecs(-3600), now, QStringList()), QString());
    filter = panel.getFilter();
    QVERIFY(filter.sourceMode != Constants::Online);
    QCOMPARE(filter.systems, QStringList{"South"});
    QVERIFY(!filter.useDpList);
    QVERIFY(filter.dpNames.isEmpty());
}

void tst_SourceAndFiltersUi::archiveModeErrorsLeaveThePanel()
{
    BasicSourceAndFiltersUi panel(m_withSelector, nullptr);
    auto* strip = panel.findChild<SourceUiLong*>();
    strip->findChild<SystemSelectionTable*>()->setSelectedSystems({QStringLiteral("North")});
    // Taken before the refused request, to compare the whole state afterwards and not just the
    // source mode.
    const SourceAndFilter before = panel.getFilter();
    QSignalSpy changed(&panel, &SourceAndFiltersUi::structuredFilterChanged);

    // Fixed times in UTC, so the result depends neither on the clock nor on the time zone of the
    // machine.
    const QDateTime from(QDate(2023, 3, 1), QTime(6, 0), Qt::UTC);
    const QDateTime to(QDate(2023, 3, 2), QTime(6, 0), Qt::UTC);
    QCOMPARE(panel.prepareArchiveMode(from, to, {QStringLiteral("Nowhere")}),
             QStringLiteral("Unknwon system name: Nowhere"));
    // A refused request must change nothing: neither the times nor the mode may be taken over
    // before the system names have been checked, and no change is signalled.
    QVERIFY(panel.getFilter().isEqual(before));
    QCOMPARE(panel.getFilter().sourceMode, Constants::Online);
    QCOMPARE(changed.count(), 0);

    // The same times with a known system are accepted, so it was the name alone that made the
    // first call fail.
    QCOMPARE(panel.prepareArchiveMode(from, to, {QStringLiteral("South")}), QString());
    const SourceAndFilter filter = panel.getFilter();
    QCOMPARE(filter.sourceMode, Constants::ArchiveOracle);
    QCOMPARE(filter.systems, QStringList{"South"});
    QCOMPARE(filter.timeRange.getStartTime(), from);
    QCOMPARE(filter.timeRange.getEndTime(), to);
}

void tst_SourceAndFiltersUi::sourceAddedToACopy()
{
    BasicSourceAndFiltersUi panel(m_withSelector, nullptr);
    // Gives the strip a source that differs from the defaults of the requested filter, so that it
    // shows which of the two ends up in the emitted filter.
    panel.prepareArchiveMode(QDateTime::currentDateTime().addDays(-2), QDateTime::currentDateTime(),
                             {QStringLiteral("North")});
    // Connected only now, so nothing that the preparation may emit is counted.
    AppliedFilters applied(&panel);

    const SourceAndFilter requested = filterWithRules();
    panel.requestToApplyStructuredFilter(requested, StructuredFilterUi::Default);
    QCOMPARE(applied.types, QList<int>{1});
    // A reference into the recorder's list, valid only while no further filter is recorded.
    const SourceAndFilter& emitted = applied.filters.first();
    QCOMPARE(emitted.sourceMode, Constants::ArchiveOracle);
    QCOMPARE(emitted.timeRange.getType(), TimeRange::Arbitrary);
    QCOMPARE(emitted.systems, QStringList{"North"});
    // isFilterEqual() leaves the source out of the comparison: here one filter is Online and the
    // other is from the archive, and yet they count as equal.
    QVERIFY(emitted.isFilterEqual(requested));
    // The caller's filter is left as it was.
    QCOMPARE(requested.sourceMode, Constants::Online);
    QCOMPARE(requested.timeRange.getType(), TimeRange::LastHours);
    QVERIFY(requested.systems.isEmpty());
}

void tst_SourceAndFiltersUi::comparingWithTheAppliedFilter()
{
    QWidget window;
    auto* panel = new BasicSourceAndFiltersUi(m_withSelector, &window);
    // The window has to be shown, because isVisible() is false for a child of a hidden window and
    // the marker checks would mean nothing.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 30000));
    auto* marker = panel->findChild<QLabel*>(QStringLiteral("labelFilterModified"));

    // True says that the argument is the applied filter. A filter just read from the panel equals
    // its selection, so no marker appears.
    panel->compareWithFilter(panel->getFilter(), true);
    QVERIFY(!marker->isVisible());

    // The operator picks history: the selection no longer equals the applied filter.
    SourceAndFilter applied = panel->getFilter();
    PanelTest::chooseComboItem(PanelTest::child<QComboBox>(panel, "comboBoxSourceMode"), QStringLiteral("History"));
    panel->compareWithFilter(applied, true);
    QVERIFY(marker->isVisible());
    applied = panel->getFilter();
    panel->compareWithFilter(applied, true);
    QVERIFY(!marker->isVisible());
}

void tst_SourceAndFiltersUi::structuredFilterPart()
{
    BasicSourceAndFiltersUi panel(m_withSelector, nullptr);
    auto* part = new TestStructuredFilter(m_withSelector, &panel);
    panel.setStructuredFilterUI(part);
    AppliedFilters applied(&panel);
    QSignalSpy changed(&panel, &SourceAndFiltersUi::structuredFilterChanged);
    QSignalSpy actions(&panel, &SourceAndFiltersUi::filterActionRequested);

    // The part's filter with the strip's source.
    part->m_shown = filterWithRules();
    part->m_shown.name = QStringLiteral("mine");
    // Name and rules come from the part, the source from the strip; the panel joins them in one
    // filter.
    SourceAndFilter filter = panel.getFilter();
    QCOMPARE(filter.name, QStringLiteral("mine"));
    QVERIFY(filter.isFilterEqual(part->m_shown));
    QCOMPARE(filter.sourceMode, Constants::Online);

    // Display goes to the part; its apply request comes back completed.
    QString error;
    // The part answers with this prepared result, and the panel has to pass it on unchanged.
    part->m_displayResult = WFilter::PartlyDisplayed;
    QCOMPARE(panel.displayFilter(SourceAndFilter(&m_log, QString()), StructuredFilterUi::Basic, error),
             WFilter::PartlyDisplayed);
    // The part itself asks for applying after a display. The Basic type given to displayFilter()
    // arrives as 2.
    QCOMPARE(applied.types, QList<int>{2});

    emit part->structuredFilterChanged();
    emit part->filterActionRequested(QStringLiteral("saveFilter"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(actions.count(), 1);
    QCOMPARE(actions.first().first().toString(), QStringLiteral("saveFilter"));

    panel.connectedSystemsChanged({QStringLiteral("Own")});
    QCOMPARE(part->connectedSystems(), QStringList{"Own"});

    // The flag tells which comparison is meant: true arrives at the part as "applied", false as
    // "edited". The panel's own filter gives not modified, the other one gives modified.
    panel.compareWithFilter(panel.getFilter(), true);
    panel.compareWithFilter(filterWithRules(), false);
    QCOMPARE(part->m_compared, QStringList({"applied", "edited"}));
    QCOMPARE(part->m_modified, QList<bool>({false, true}));

    panel.setUseDefaultFilter(true);
    QVERIFY(panel.isUseDefaultFilter());
}

void tst_SourceAndFiltersUi::replacingParts()
{
    BarePanel panel(m_withSelector, nullptr);
    QPointer<SourceUiLong> firstStrip = new SourceUiLong(m_withSelector, &panel);
    panel.setSourceUi(firstStrip);
    // Setting the same strip again must be harmless. Were it treated as a replacement, the strip
    // would be deleted while still in use.
    panel.setSourceUi(firstStrip);
    QPointer<TestStructuredFilter> firstPart = new TestStructuredFilter(m_withSelector, &panel);
    panel.setStructuredFilterUI(firstPart);

    auto* secondStrip = new SourceUiLong(m_withSelector, &panel);
    panel.setSourceUi(secondStrip);
    auto* secondPart = new TestStructuredFilter(m_withSelector, &panel);
    panel.setStructuredFilterUI(secondPart);
    // Replaced parts are deleted later, not at once, so the old strip still exists here.
    QVERIFY(!firstStrip.isNull());
    // Deferred deletions wait for the event loop, which does not run inside a test function. They
    // have to be delivered by hand before the pointers can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(firstStrip.isNull());
    QVERIFY(firstPart.isNull());

    // The panel follows the new parts; a part deleted by its holder is dropped.
    secondPart->m_shown.name = QStringLiteral("second");
    QCOMPARE(panel.getFilter().name, QStringLiteral("second"));
    delete secondPart;
    // With its part gone the panel falls back to an unnamed filter instead of using a dangling
    // pointer.
    QVERIFY(panel.getFilter().name.isEmpty());
    delete secondStrip;
    // Deleting the strip brings back the refusal of a panel without source control.
    QVERIFY(!panel.prepareArchiveMode(QDateTime::currentDateTime(), QDateTime::currentDateTime(), {}).isEmpty());
}

// The test passes a filter with rules in all rows, but only Apply makes it the default; after the
// other actions the default is empty. Reset alone leaves the use of the default filter switched
// off. Apply and Clear refresh the editors only if these differ from the new default: with Clear,
// editors holding a rule differ from the empty default and give type 1, while empty editors give
// nothing.
void tst_SourceAndFiltersUi::defaultFilterActions_data()
{
    QTest::addColumn<UserSettings::DefaultFilterAction>("action");
    QTest::addColumn<bool>("editorsHoldRules");
    QTest::addColumn<bool>("useDefault");
    QTest::addColumn<bool>("defaultHasRules");
    QTest::addColumn<int>("appliedType"); // -1: the editors are not refreshed

    QTest::newRow("keep") << UserSettings::Keep << true << true << false << -1;
    QTest::newRow("reset") << UserSettings::Reset << true << false << false << -1;
    QTest::newRow("apply, editors differ") << UserSettings::Apply << false << true << true << 1;
    QTest::newRow("apply, editors equal") << UserSettings::Apply << true << true << true << -1;
    QTest::newRow("clear, editors hold rules") << UserSettings::Clear << true << true << false << 1;
    QTest::newRow("clear, editors empty") << UserSettings::Clear << false << true << false << -1;
}

void tst_SourceAndFiltersUi::defaultFilterActions()
{
    QFETCH(UserSettings::DefaultFilterAction, action);
    QFETCH(bool, editorsHoldRules);
    QFETCH(bool, useDefault);
    QFETCH(bool, defaultHasRules);
    QFETCH(int, appliedType);

    BarePanel panel(m_plain, nullptr);
    auto* part = new TestStructuredFilter(m_plain, &panel);
    panel.setStructuredFilterUI(part);
    if (editorsHoldRules)
        part->m_shown = filterWithRules();
    // Made after the editors are filled, so that it records only what setDefaultFilter() causes.
    AppliedFilters applied(&panel);

    panel.setDefaultFilter(filterWithRules(), action);
    QCOMPARE(panel.isUseDefaultFilter(), useDefault);
    const SourceAndFilter defaultFilter = panel.getDefaultFilter();
    QVERIFY(!defaultFilter.isNull());
    QCOMPARE(!defaultFilter.isEmpty(), defaultHasRules);
    // Comparing whole lists also catches a second refresh: -1 expects an empty list, any other
    // number exactly one entry.
    QCOMPARE(applied.types, appliedType < 0 ? QList<int>() : QList<int>{appliedType});
    if (appliedType >= 0)
        QVERIFY(part->getFilter().isFilterEqual(defaultFilter));

    // The default filter handed out is a copy of its own.
    defaultFilter->m_ruleSets.clear();
    QCOMPARE(!panel.getDefaultFilter().isEmpty(), defaultHasRules);
}

void tst_SourceAndFiltersUi::structuredFilterPartOperations()
{
    BarePanel panel(m_plain, nullptr);
    auto* part = new TestStructuredFilter(m_plain, &panel);
    panel.setStructuredFilterUI(part);
    auto* nested = new QWidget(part);
    // One editor sits directly below the part and one a level deeper, so a search among direct
    // children only would miss the second.
    const QList<CaseEditor*> editors{new CaseEditor(part), new CaseEditor(nested)};
    QSignalSpy changed(&panel, &SourceAndFiltersUi::structuredFilterChanged);
    AppliedFilters applied(&panel);

    // Match case reaches every editor below the part, once per change.
    part->setMatchCase(false);
    QCOMPARE(changed.count(), 0);
    part->setMatchCase(true);
    QCOMPARE(changed.count(), 1);
    QVERIFY(editors.at(0)->m_matchCase && editors.at(1)->m_matchCase);
    // The default filter takes over the setting as well, not just the editors.
    QVERIFY(part->getDefaultFilter()->m_matchCase);

    // Clearing shows the empty or the default filter and asks to apply it.
    part->m_shown = filterWithRules();
    part->clearFilterToBasic();
    QVERIFY(part->getFilter().isNull());
    // The editors were cleared above and differ from the new default, so this already asks for a
    // refresh of its own.
    part->setDefaultFilter(filterWithRules(), UserSettings::Apply);
    // Empties the editors again, so that the rules found after the next call must come from the
    // default filter.
    part->m_shown = SourceAndFilter(&m_log, QString());
    part->clearFilterToDefault();
    QVERIFY(!part->getFilter().isEmpty());
    // 2 comes from clearFilterToBasic(), the first 1 from setting the default filter with Apply,
    // the second 1 from clearFilterToDefault().
    QCOMPARE(applied.types, QList<int>({2, 1, 1}));

    // A default filter that the editors cannot show completely is logged.
    part->m_displayResult = WFilter::DisplayFailed;
    part->m_displayError = QStringLiteral("no editor for Priority");
    // The editors still hold the rules of the default filter, so Clear has to refresh them. The
    // prepared failure then hits that refresh, and its text ends up in the log.
    part->setDefaultFilter(filterWithRules(), UserSettings::Clear);
    QVERIFY(m_log.messages().contains(
        QStringLiteral("2|setDefaultFilter: error applying default filter: no editor for Priority")));

    // Not allowed until it is switched on explicitly.
    QVERIFY(!part->mayApplySettings());
    part->setMayApplySettings(true);
    QVERIFY(part->mayApplySettings());
}

QTEST_MAIN(tst_SourceAndFiltersUi)
#include "tst_sourceandfiltersui.moc"
