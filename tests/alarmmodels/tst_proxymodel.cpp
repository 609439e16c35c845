#include "EmptyPluginProject.h"
#include "GroupingTestSupport.h"
#include "ModelCheck.h"
#include "ModelTestAlarms.h"
#include "ProxyTestSupport.h"
#include "SourcedModel.h"
#include "TestPlant.h"
#include "TestProjectSource.h"
#include "ZoneScope.h"

#include "../core/LogCapture.h"

#include "AbstractAlarmSource.h"
#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "ColorUsageCounter.h"
#include "FilterRuleContainer.h"
#include "PropertyId.h"
#include "Sim.h"
#include "WildcardConfig.h"
#include "localZone.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using namespace ProxyTestSupport;

Q_DECLARE_METATYPE(Constants::SourceState)

namespace {
// A proxy whose buffer of new alarms the tests can look at.
class InspectableProxy : public AlarmsProxyModel
{
public:
    using AlarmsProxyModel::AlarmsProxyModel;
    int pendingAppended() const { return m_appendedAlarms.size(); }
};
}

// The view's proxy on the shared live model: binding, connections of several views,
// the row test, filters, counts, footer and the announcement of new alarms.
class ProxyModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bindsTheSharedModelAndRelaysItsSignals();
    void viewsShareSystemsWithoutCuttingEachOtherOff();
    void pauseHidesAlarmsThatCameAfterwards_data();
    void pauseHidesAlarmsThatCameAfterwards();
    void pairModeHidesOnlyCameHalvesWhosePartnerIsHeld();
    void pairModeShowsTheCameHalfOnceItsWentHalfHasNoRow_data();
    void pairModeShowsTheCameHalfOnceItsWentHalfHasNoRow();
    void quickFilterSearchesWhatTheCellsShow();
    void quickFilterThatGrowsTestsOnlyShownRows_data();
    void quickFilterThatGrowsTestsOnlyShownRows();
    void structuredFiltersAreAppliedAndCleared();
    void activeFilterName_data();
    void activeFilterName();
    void countsAndFooter();
    void newAlarmsAreAnnouncedOnce();
    void sourceModeSwitchRebindsTheProxy();
    void dataPointMode();
    void innerProxyTakesTheFilteringState();

private:
    std::unique_ptr<InspectableProxy> proxy(const ProxyModelConfiguration& configuration)
    {
        std::unique_ptr<InspectableProxy> result(new InspectableProxy(configuration, nullptr));
        new QAbstractItemModelTester(result.get(), ModelCheck::reporting(),
                                     result.get());
        return result;
    }
    std::unique_ptr<InspectableProxy> proxy() { return proxy(standardConfiguration(&m_log)); }
    QSharedPointer<AlarmInstance> alarm(const AlarmSpec& spec, const QVariantMap& values = QVariantMap())
    {
        return ProxyTestSupport::alarm(&m_log, spec, values);
    }
    static bool connectSys(AlarmsProxyModel& view)
    {
        const bool connected = view.connectToSystem(QStringLiteral("Sys"));
        return sim::waitForIdle() && connected;
    }
    SourceAndFilter filter(const QString& json, const QString& name = QStringLiteral("f"))
    {
        QString error;
        const SourceAndFilter result = FilterRuleContainer::createFromJson(WildcardConfig(&m_log), json, name, error);
        if (!error.isEmpty())
            qWarning() << error;
        return result;
    }
    QuickCellFilter quick(const QString& text)
    {
        QuickCellFilter result(&m_log);
        result.setString(text);
        return result;
    }

    LogCapture m_log;
    EmptyPluginProject m_project;
};

void ProxyModelTest::initTestCase()
{
    qRegisterMetaType<Constants::SourceState>();
    QVERIFY(TestPlant::build());
    QVERIFY(m_project.install());
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
}

void ProxyModelTest::init()
{
    m_log.clear();
}

void ProxyModelTest::cleanup()
{
    // Every model and source goes with its last view.
    QVERIFY(allSourcesGone());
}

void ProxyModelTest::bindsTheSharedModelAndRelaysItsSignals()
{
    const auto first = proxy();
    const auto second = proxy();
    QVERIFY(first->getAlarmsModel());
    QCOMPARE(first->getAlarmsModel(), second->getAlarmsModel());
    QCOMPARE(first->getSourceMode(), Constants::Online);
    QCOMPARE(first->instanceTypeName(), QStringLiteral("AlarmsProxyModel"));
    QCOMPARE(first->columnCount(), 4);
    QVERIFY(m_log.messages().contains(
        QStringLiteral("0|[AlarmsProxyModel::AlarmsProxyModel] this %1").arg(reinterpret_cast<quintptr>(first.get()))));

    QSignalSpy states(first.get(), &AlarmsProxyModel::sourceStateChanged);
    QSignalSpy counts(first.get(), &AlarmsProxyModel::sourceCountsChanged);
    first->getAlarmsModel()->newSourceState(Constants::Query);
    first->getAlarmsModel()->newSourceCounts(7, 5);
    QCOMPARE(states.count(), 1);
    QCOMPARE(states.at(0).at(0).value<Constants::SourceState>(), Constants::Query);
    QCOMPARE(counts.at(0), (QVariantList{7u, 5u}));
}

void ProxyModelTest::viewsShareSystemsWithoutCuttingEachOtherOff()
{
    const auto first = proxy();
    const auto second = proxy();
    const QSharedPointer<AlarmsModel> alarms = first->getAlarmsModel();
    QVERIFY(connectSys(*second));
    feed(*first, {alarm(AlarmSpec().at(100)), alarm(AlarmSpec().of("pump.b").at(110))});
    QCOMPARE(rows(*second), (QStringList{"pump.a@100", "pump.b@110"}));

    // The model told the first view of the system, but it never asked for it.
    QVERIFY(first->isSystemConnected(QStringLiteral("Sys")));
    QCOMPARE(first->getAutoConnection(QStringLiteral("Sys")), SystemConnectionsControl::NotSet);
    QVERIFY(rows(*first).isEmpty());
    QCOMPARE(first->getTotalAlarmsCount(), 0);

    // Asking for it now makes it wanted, without a new connection.
    const int queries = sim::queryTexts().size();
    QVERIFY(connectSys(*first));
    QCOMPARE(sim::queryTexts().size(), queries);
    QCOMPARE(first->getAutoConnection(QStringLiteral("Sys")), SystemConnectionsControl::Connect);
    QCOMPARE(rows(*first), (QStringList{"pump.a@100", "pump.b@110"}));
    QCOMPARE(first->getTotalAlarmsCount(), 2);
    QVERIFY(first->connectToSystem(QStringLiteral("Sys")));

    // The first view lets it go while the second still wants it: the model keeps the
    // alarms and only the first view hides them.
    QSignalSpy changed(first.get(), &AlarmsProxyModel::connectedSystemsChanged);
    QVERIFY(first->disconnectFromSystem(QStringLiteral("Sys")));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!first->isSystemConnected(QStringLiteral("Sys")));
    QVERIFY(rows(*first).isEmpty());
    QCOMPARE(alarms->rowCount(), 2);
    QCOMPARE(rows(*second).size(), 2);
    QVERIFY(m_log.messages().contains(QStringLiteral("2|invalidating filter because of system disconnect")));

    // The last view lets it go: the model drops it and closes the connection.
    QVERIFY(second->disconnectFromSystem(QStringLiteral("Sys")));
    QCOMPARE(alarms->rowCount(), 0);
    QVERIFY(second->getConnectedSystems().isEmpty());
    QCOMPARE(sim::queryConnectionCount(), 0);
}

void ProxyModelTest::pauseHidesAlarmsThatCameAfterwards_data()
{
    // The time zone of the row; the process's own where empty.
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("own zone") << QByteArray();
    // A zone whose clocks were set back with no daylight saving (2014-10-26, +4 to +3):
    // a pause that began in the repeated hour must not read back as the other one.
    QTest::newRow("Europe/Moscow") << QByteArrayLiteral("Europe/Moscow");
}

void ProxyModelTest::pauseHidesAlarmsThatCameAfterwards()
{
    QFETCH(QByteArray, zone);
    const ZoneScope zoneOfRow(zone);
    const auto view = proxy();
    QVERIFY(connectSys(*view));
    const int now = static_cast<int>(QDateTime::currentSecsSinceEpoch());
    feed(*view, {alarm(AlarmSpec().at(now - 100).partner(now + 100))});
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    view->setPauseMode(true);
    // The pause holds its instant with the zone's offset at it, not a clock time that
    // a repeated hour makes ambiguous.
    const QDateTime pause = view->getPauseTime();
    QVERIFY(pause.timeSpec() != Qt::LocalTime);
    QVERIFY(pause.toMSecsSinceEpoch() >= before);
    QVERIFY(pause.toMSecsSinceEpoch() <= QDateTime::currentMSecsSinceEpoch());
    QCOMPARE(pause.offsetFromUtc(), localZone::offsetAt(pause.toMSecsSinceEpoch()));
    QSignalSpy announced(view.get(), &AlarmsProxyModel::newAlarmAppended);

    // Alarms that come after the pause began stay hidden; the went half of an alarm
    // that came before it passes.
    feed(*view, {alarm(AlarmSpec().of("pump.b").at(now + 50)),
                 alarm(AlarmSpec().at(now + 100).went().partner(now - 100))});
    QCOMPARE(rows(*view), (QStringList{"pump.a@" + QString::number(now - 100), "pump.a@" + QString::number(now + 100)}));
    QVERIFY(view->getAlarmAtRow(view->index(1, 0))->isAcceptedByFilters());

    // After the pause everything shows, but the alarms that came meanwhile are not announced.
    view->setPauseMode(false);
    QCOMPARE(view->rowCount(), 3);
    QCOMPARE(announced.count(), 0);
    QCOMPARE(view->pendingAppended(), 0);
}

void ProxyModelTest::pairModeHidesOnlyCameHalvesWhosePartnerIsHeld()
{
    const auto view = proxy();
    QVERIFY(connectSys(*view));
    feed(*view, {alarm(AlarmSpec().at(100).partner(120)), alarm(AlarmSpec().at(120).went().partner(100)),
                 alarm(AlarmSpec().of("pump.b").at(130).partner(200))});
    QCOMPARE(view->getTotalAlarmsCount(), 3);

    view->setSingleRowPerPair(true);
    QVERIFY(view->isSingleRowPerPair());
    // The came half of a pair whose went half the model holds is hidden; a came alarm
    // whose partner the model does not hold stays the pair's only row.
    QCOMPARE(rows(*view), (QStringList{"pump.a@120", "pump.b@130"}));
    QCOMPARE(view->getTotalAlarmsCount(), 2);

    view->setSingleRowPerPair(false);
    QCOMPARE(view->rowCount(), 3);
    QCOMPARE(view->getTotalAlarmsCount(), 3);
}

void ProxyModelTest::pairModeShowsTheCameHalfOnceItsWentHalfHasNoRow_data()
{
    QTest::addColumn<QString>("modelJson");
    QTest::addColumn<AlarmSpec>("wentAgain");
    QTest::addColumn<bool>("grouped");
    const QString waitingOnly = QStringLiteral(
        R"("embeddedFilters": {"filterRulesSets": [{"include": true, "filters": [)"
        R"({"filter": {"valueId": "AckState", "pattern": "No"}}]}]})");
    const AlarmSpec went = AlarmSpec().at(120).went().partner(100);
    AlarmSpec obsolete = went;
    obsolete.obsolete = true;
    for (const bool grouped : {false, true}) {
        const char* const kind = grouped ? "grouped" : "flat";
        // The came half waits alone: the model drops the obsolete went half.
        QTest::addRow("%s, went half obsolete", kind) << QStringLiteral("{}") << obsolete << grouped;
        // The acknowledged went half fails the embedded filter and leaves the model.
        QTest::addRow("%s, went half acknowledged and filtered out", kind)
            << QStringLiteral("{%1}").arg(waitingOnly) << AlarmSpec(went).acknowledged() << grouped;
        // With "keepUnmatched" the model holds the went half without a row: it stands
        // for nothing, so the came half keeps its row.
        QTest::addRow("%s, went half acknowledged and kept without a row", kind)
            << QStringLiteral(R"({"keepUnmatched": true, %1})").arg(waitingOnly) << AlarmSpec(went).acknowledged()
            << grouped;
    }
}

void ProxyModelTest::pairModeShowsTheCameHalfOnceItsWentHalfHasNoRow()
{
    QFETCH(QString, modelJson);
    QFETCH(AlarmSpec, wentAgain);
    QFETCH(bool, grouped);
    ProxyModelConfiguration config = standardConfiguration(&m_log);
    QVERIFY(config.m_modelConfig.parse(QStringList(), QJsonDocument::fromJson(modelJson.toUtf8()).object()));
    const auto ackText = [](const AlarmSpec& spec) {
        return QVariantMap{{PropertyId::AckState, spec.ackState > 0 ? "Yes" : "No"}};
    };
    QObject owner;
    ChainProxy* view = new ChainProxy(config, &owner);
    new QAbstractItemModelTester(view, ModelCheck::reporting(), view);
    QVERIFY(connectSys(*view));
    const SentCounts sent(view);
    QString error;
    QVERIFY(view->applyUserSettings(
        GroupingTestSupport::groupedSettings(&m_log, grouped ? QStringList{"Priority"} : QStringList(), true), error));
    const AlarmSpec came = AlarmSpec().at(100).partner(120);
    const AlarmSpec went = AlarmSpec().at(120).went().partner(100);
    feed(*view, {alarm(came, ackText(came)), alarm(went, ackText(went))});
    // The counts of the groups follow from the event loop.
    QCoreApplication::processEvents();
    QCOMPARE(GroupingTestSupport::tree(*view, true), grouped ? QStringLiteral("0: 1[pump.a@120]") : "pump.a@120");
    QCOMPARE(GroupingTestSupport::differencesFromFreshView(*view, &sent).join(QStringLiteral("; ")), QString());

    // The went half alone changes: the came half waits for its acknowledgement, and
    // the view shows and counts it as a view made now does.
    feed(*view, {alarm(wentAgain, ackText(wentAgain))});
    QCoreApplication::processEvents();
    QCOMPARE(GroupingTestSupport::tree(*view, true), grouped ? QStringLiteral("0: 1[pump.a@100]") : "pump.a@100");
    QCOMPARE(view->getTotalAlarmsCount(), 1);
    QCOMPARE(view->getUnacknowledgedAlarmsCount(), 1);
    QCOMPARE(sent.m_footer.value(SentCounts::footerNames().at(0)), QVariant(1));
    QCOMPARE(GroupingTestSupport::differencesFromFreshView(*view, &sent).join(QStringLiteral("; ")), QString());
    QVERIFY(view->disconnectFromSystem(QStringLiteral("Sys")));
}

void ProxyModelTest::quickFilterSearchesWhatTheCellsShow()
{
    const QList<QSharedPointer<AlarmsModelColumn>> columns{
        column(&m_log, QStringLiteral("Text"), QStringLiteral("Text")),
        column(&m_log, QStringLiteral("Text"), QStringLiteral("Partner text"), Constants::Partner),
        column(&m_log, QStringLiteral("Abbreviation"), QStringLiteral("Hidden"), Constants::This,
               Constants::VisibleNever)};
    const auto view = proxy(configuration(&m_log, columns));
    QVERIFY(connectSys(*view));
    feed(*view, {alarm(AlarmSpec().at(100).partner(120), {{PropertyId::Text, "alpha"}}),
                 alarm(AlarmSpec().at(120).went().partner(100), {{PropertyId::Text, "omega"}}),
                 alarm(AlarmSpec().of("pump.b").at(130), {{PropertyId::Text, "beta"}, {PropertyId::Abbreviation, "secret"}})});

    // The partner column of the came half shows the went half's text.
    view->setQuickFilter(quick(QStringLiteral("omega")));
    QCOMPARE(rows(*view), (QStringList{"pump.a@100", "pump.a@120"}));
    QVERIFY(!view->quickFilterAcceptsAlarm(view->getAlarmsModel()->getAlarmAtRow(2)));

    // A hidden column is not searched.
    view->setQuickFilter(quick(QStringLiteral("secret")));
    QVERIFY(rows(*view).isEmpty());
    view->modifyColumnVisibility(2, true);
    view->setQuickFilter(quick(QStringLiteral("sec")));
    QCOMPARE(rows(*view), QStringList{"pump.b@130"});

    view->setQuickFilter(quick(QString()));
    QCOMPARE(view->rowCount(), 3);
}

void ProxyModelTest::quickFilterThatGrowsTestsOnlyShownRows_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("partnerColumn");
    QTest::addColumn<bool>("pairMode");
    QTest::addColumn<bool>("onlyShownTested");

    QTest::newRow("grown at the end") << "pump" << "pump h" << false << false << true;
    QTest::newRow("grown at the start") << "ump" << "pump" << false << false << true;
    QTest::newRow("other text") << "pump" << "valve" << false << false << false;
    QTest::newRow("shorter text") << "pump h" << "pump" << false << false << false;
    QTest::newRow("grown with a wildcard") << "pump" << "pump*h" << false << false << false;
    // The partner's text may have changed since its row was tested.
    QTest::newRow("a shown column of the partner") << "pump" << "pump h" << true << false << false;
    // Whether the partner is held may have changed since.
    QTest::newRow("one row per pair") << "pump" << "pump h" << false << true << false;
}

void ProxyModelTest::quickFilterThatGrowsTestsOnlyShownRows()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, partnerColumn);
    QFETCH(bool, pairMode);
    QFETCH(bool, onlyShownTested);
    QList<QSharedPointer<AlarmsModelColumn>> columns{column(&m_log, QStringLiteral("Text"), QStringLiteral("Text")),
                                                     column(&m_log, QStringLiteral("Priority"), QStringLiteral("Prio"))};
    if (partnerColumn)
        columns << column(&m_log, QStringLiteral("Text"), QStringLiteral("Partner text"), Constants::Partner);
    const auto view = proxy(configuration(&m_log, columns));
    QVERIFY(connectSys(*view));
    view->setSingleRowPerPair(pairMode);
    const QStringList texts{"pump high", "valve open", "pump low", "Pump High north", "pumping"};
    QList<QSharedPointer<AlarmInstance>> alarms;
    for (int number = 0; number < texts.size(); ++number)
        alarms << alarm(AlarmSpec().at(100 + number), {{PropertyId::Text, texts.at(number)}});
    feed(*view, alarms);
    view->setQuickFilter(quick(from));
    QVERIFY(!rows(*view).contains(QStringLiteral("pump.a@101")));
    // The hidden valve alarm now reads like a shown one, unseen by the view: only a
    // new test of its row shows it.
    alarms.at(1)->setProperty(PropertyId::Text, QStringLiteral("pump high south"), Qt::DisplayRole, false);

    // A fresh view with the new text shows what a test of every row gives.
    const auto fresh = proxy(configuration(&m_log, columns));
    QVERIFY(connectSys(*fresh));
    fresh->setSingleRowPerPair(pairMode);
    fresh->setQuickFilter(quick(to));
    view->setQuickFilter(quick(to));
    QStringList expected = rows(*fresh);
    if (onlyShownTested)
        expected.removeOne(QStringLiteral("pump.a@101"));
    QCOMPARE(rows(*view), expected);
    // Every row that is not shown has its alarm's verdict cleared.
    for (int row = 0; row < texts.size(); ++row) {
        const QSharedPointer<AlarmInstance> held = view->getAlarmsModel()->getAlarmAtRow(row);
        QCOMPARE(held->isAcceptedByFilters(), rows(*view).contains(ModelTestAlarms::name(held)));
    }
}

void ProxyModelTest::structuredFiltersAreAppliedAndCleared()
{
    const auto view = proxy();
    QVERIFY(connectSys(*view));
    feed(*view, {alarm(AlarmSpec().at(100).prio(3)), alarm(AlarmSpec().of("pump.b").at(110).prio(7))});
    const QString highJson =
        QStringLiteral(R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Priority", "numbers": ">5"}}]}]})");

    QVERIFY(view->validateFilter(filter(highJson)).isEmpty());
    QVERIFY(view->applyFilters(filter(highJson, QStringLiteral("high")), false).isEmpty());
    QCOMPARE(rows(*view), QStringList{"pump.b@110"});
    QCOMPARE(view->getStructuredFilter().name, QStringLiteral("high"));
    QVERIFY(view->filterAcceptsAlarm(view->getAlarmsModel()->getAlarmAtRow(1)));
    QVERIFY(!view->allFiltersAcceptAlarm(view->getAlarmsModel()->getAlarmAtRow(0)));

    // An equal filter in live mode only replaces the stored one: the rows are not
    // tested again (a silently changed priority shows it).
    view->getAlarmsModel()->getAlarmAtRow(0)->setProperty(PropertyId::Priority, 9, Qt::DisplayRole, false);
    QVERIFY(view->applyFilters(filter(highJson, QStringLiteral("renamed")), false).isEmpty());
    QCOMPARE(view->getStructuredFilter().name, QStringLiteral("renamed"));
    QCOMPARE(rows(*view), QStringList{"pump.b@110"});

    // Clearing drops the rules and keeps the source selection.
    view->clearFilters();
    QVERIFY(view->getStructuredFilter().isNull());
    QCOMPARE(view->getStructuredFilter().name, QStringLiteral("renamed"));
    QCOMPARE(view->rowCount(), 2);
}

void ProxyModelTest::activeFilterName_data()
{
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    const QString three = QStringLiteral(
        R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Priority", "numbers": ">5"}},)"
        R"({"filter": {"valueId": "Text", "pattern": "a*"}}]}, {"include": false, "filters": )"
        R"([{"filter": {"valueId": "Text", "pattern": "b*"}}]}]})");
    QTest::newRow("named") << "Shift" << three << "Shift";
    QTest::newRow("no filter") << "" << "" << "No Filter";
    QTest::newRow("empty container") << "" << R"({"filterRulesSets": []})" << "No Filter";
    QTest::newRow("three value filters") << "" << three << "Custom Filter";
}

void ProxyModelTest::activeFilterName()
{
    QFETCH(QString, active);
    QFETCH(QString, json);
    QFETCH(QString, expected);
    const auto view = proxy();
    if (!json.isEmpty())
        QVERIFY(view->applyFilters(filter(json), true).isEmpty());
    view->setActiveFilter(active);
    QCOMPARE(view->getActiveFilter(), active);
    QCOMPARE(view->getActiveFilterName(), expected);
}

void ProxyModelTest::countsAndFooter()
{
    const auto view = proxy();
    QSignalSpy footers(view.get(), &AlarmsProxyModel::footerDataChanged);
    const QStringList names{"total_alarms_count", "filtered_alarms_count", "unack_total_count", "filter_name",
                            "force_filtered_count", "nonsense"};
    view->viewFooterUpdated(names);
    QCOMPARE(footers.count(), 1);
    QVariantMap footer = footers.last().at(0).toMap();
    QCOMPARE(footer, (QVariantMap{{"total_alarms_count", 0}, {"filtered_alarms_count", 0}, {"unack_total_count", 0},
                                  {"filter_name", "No Filter"}, {"force_filtered_count", "invalid-parameter"},
                                  {"nonsense", "invalid-parameter"}}));
    QCOMPARE(m_log.messages().filter(QStringLiteral("2|")),
             (QStringList{"2|Invalid parameter: force_filtered_count", "2|Invalid parameter: nonsense"}));
    // The same list again still brings the footer.
    view->viewFooterUpdated(names);
    QCOMPARE(footers.count(), 2);

    // Inserted rows: the total counts what the statistics accept, the filtered count
    // what the view shows, the unacknowledged count what waits for acknowledgement.
    QVERIFY(connectSys(*view));
    view->setQuickFilter(quick(QStringLiteral("shown")));
    footers.clear();
    feed(*view, {alarm(AlarmSpec().at(100), {{PropertyId::Text, "shown"}}),
                 alarm(AlarmSpec().of("pump.b").at(110).acknowledged(), {{PropertyId::Text, "hidden"}}),
                 alarm(AlarmSpec().at(120), {{PropertyId::Text, "shown too"}})});
    QVERIFY(!footers.isEmpty());
    footer = footers.last().at(0).toMap();
    QCOMPARE(footer.value("total_alarms_count"), QVariant(3));
    QCOMPARE(footer.value("filtered_alarms_count"), QVariant(2));
    QCOMPARE(footer.value("unack_total_count"), QVariant(2));
    QCOMPARE(view->getAlarmsCount(), 2);

    // Removed rows.
    footers.clear();
    QVERIFY(view->disconnectFromSystem(QStringLiteral("Sys")));
    QVERIFY(!footers.isEmpty());
    footer = footers.last().at(0).toMap();
    QCOMPARE(footer.value("total_alarms_count"), QVariant(0));
    QCOMPARE(footer.value("filtered_alarms_count"), QVariant(0));
    QCOMPARE(view->getUnacknowledgedAlarmsCount(), 0);
}

void ProxyModelTest::newAlarmsAreAnnouncedOnce()
{
    const auto view = proxy();
    QVERIFY(connectSys(*view));
    auto ascending = QSharedPointer<SortingColumn>::create(&m_log, QStringLiteral("Prio"), true);
    view->setSort({ascending});
    feed(*view, {alarm(AlarmSpec().at(100).prio(1), {{PropertyId::Text, "keep"}}),
                 alarm(AlarmSpec().at(110).prio(3), {{PropertyId::Text, "keep"}}),
                 alarm(AlarmSpec().at(120).prio(5), {{PropertyId::Text, "keep"}})});
    view->setQuickFilter(quick(QStringLiteral("keep")));

    // One insertion of the model lands in two places of the sorted view, and one of
    // its alarms is rejected: both others are announced, nothing stays behind.
    QSignalSpy announced(view.get(), &AlarmsProxyModel::newAlarmAppended);
    QSignalSpy inserted(view.get(), &QAbstractItemModel::rowsInserted);
    // What each announcement points at when it is made.
    QStringList announcedRows;
    connect(view.get(), &AlarmsProxyModel::newAlarmAppended, this,
            [&view, &announcedRows](const QVariantMap& data, const QModelIndex& index) {
                const QSharedPointer<AlarmInstance> shown = view->getAlarmAtRow(index);
                QVERIFY(index.model() == view.get() && shown);
                QCOMPARE(data.value(PropertyId::Priority),
                         shown->getProperty(PropertyId::Priority, Qt::DisplayRole, false));
                QCOMPARE(data.value(PropertyId::Text), QVariant("keep"));
                announcedRows << ModelTestAlarms::name(shown);
            });
    feed(*view, {alarm(AlarmSpec().of("pump.b").at(130).prio(2), {{PropertyId::Text, "keep"}}),
                 alarm(AlarmSpec().of("pump.b").at(140).prio(4), {{PropertyId::Text, "keep"}}),
                 alarm(AlarmSpec().of("pump.b").at(150).prio(6), {{PropertyId::Text, "drop"}})});
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(announced.count(), 2);
    announcedRows.sort();
    QCOMPARE(announcedRows, (QStringList{"pump.b@130", "pump.b@140"}));
    QCOMPARE(rows(*view), (QStringList{"pump.a@100", "pump.b@130", "pump.a@110", "pump.b@140", "pump.a@120"}));
    QCOMPARE(view->pendingAppended(), 0);
    QCOMPARE(view->getAlarmsModel()->getAlarmAtRow(5)->getProperty(PropertyId::Text, Qt::DisplayRole, false),
             QVariant("drop"));

    // The alarm data: one entry per alarm property, display values.
    QStringList times;
    for (const QList<QVariant>& arguments : qAsConst(announced)) {
        const QVariantMap data = arguments.at(0).toMap();
        QVERIFY(data.contains(PropertyId::LiveDpeValue));
        times << data.value(PropertyId::AlarmTime).toString();
    }
    times.sort();
    QCOMPARE(times, (QStringList{ModelTestAlarms::ident("pump.b", 130).getTime(Qt::DisplayRole).toString(),
                                 ModelTestAlarms::ident("pump.b", 140).getTime(Qt::DisplayRole).toString()}));
}

void ProxyModelTest::sourceModeSwitchRebindsTheProxy()
{
    const auto view = proxy();
    QVERIFY(connectSys(*view));
    const QSharedPointer<AlarmsModel> live = view->getAlarmsModel();
    const QSharedPointer<ColorUsageCounter> engine(new ColorUsageCounter(&m_log));
    live->setColorEngine(engine);

    // Switching keeps the connected systems, the colour engine, the columns and the sort.
    view->setSort({QSharedPointer<SortingColumn>::create(&m_log, QStringLiteral("Time"), false)});
    QSignalSpy resets(view.get(), &QAbstractItemModel::modelReset);
    SourceAndFilter history = filter(
        QStringLiteral(R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Priority", "numbers": ">5"}}]}]})"),
        QStringLiteral("history"));
    history.sourceMode = Constants::ArchiveValarch;
    history.systems = QStringList{"Sys"};
    QSignalSpy footers(view.get(), &AlarmsProxyModel::footerDataChanged);
    view->viewFooterUpdated({QStringLiteral("filter_name")});
    QVERIFY(view->applyFilters(history, true).isEmpty());
    // The reset of the switch brought the footer.
    QVERIFY(footers.count() >= 2);
    QCOMPARE(view->getActiveFilterName(), QStringLiteral("Custom Filter"));
    // The query has an archive model of its own.
    const QSharedPointer<AlarmsModel> archived = view->getAlarmsModel();
    QVERIFY(archived != live);
    QCOMPARE(view->getSourceMode(), Constants::ArchiveValarch);
    // One reset for the switch, one for the new query's data.
    QCOMPARE(resets.count(), 2);
    QCOMPARE(archived->getColorEngine(), engine);
    QVERIFY(sim::queryTexts().last().contains(QStringLiteral("TIMERANGE")));
    QTRY_COMPARE_WITH_TIMEOUT(view->getSourceState(), Constants::QueryFinished, 30000);
    QCOMPARE(view->getConnectedSystems(), QStringList{"Sys"});
    QCOMPARE(view->getSort().size(), 1);
    QCOMPARE(view->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("\u2193 Time"));

    // The live model no longer reaches the view; it gave the system up.
    QSignalSpy states(view.get(), &AlarmsProxyModel::sourceStateChanged);
    live->newSourceState(Constants::Connected);
    QCOMPARE(states.count(), 0);
    QVERIFY(!live->isSystemConnected(QStringLiteral("Sys")));

    // Archive rows are shown whatever the systems' states.
    archived->updateAlarmsBypassAnalyze(batch({alarm(AlarmSpec().of("Sys2:pump2.a").at(100).prio(7))}));
    QCOMPARE(rows(*view), QStringList{"pump2.a@100"});

    // The same mode again changes nothing.
    view->setSourceMode(Constants::ArchiveValarch);
    QCOMPARE(view->getAlarmsModel(), archived);
    QCOMPARE(resets.count(), 2);
}

void ProxyModelTest::dataPointMode()
{
    const auto view = proxy();
    QVERIFY(connectSys(*view));
    QVERIFY(view->connectToDps({QStringLiteral("pump.a")}));
    // The view gives its systems up: the model serves it the list, not the system.
    QVERIFY(view->getConnectedSystems().isEmpty());
    QVERIFY(sim::waitForIdle());
    QVERIFY(!view->getAlarmsModel()->isSystemConnected(QStringLiteral("Sys")));
    QVERIFY(view->getStructuredFilter().useDpList);
    QCOMPARE(view->getStructuredFilter().dpNames, QStringList{"pump.a"});

    // On the list the view shows the alarms of its data points, and no other alarm the
    // model holds.
    feed(*view, {alarm(AlarmSpec().at(100)), alarm(AlarmSpec().of("Sys2:pump2.a").at(110))});
    QCOMPARE(rows(*view), QStringList{"pump.a@100"});

    QVERIFY(view->disconnectFromDps());
    QVERIFY(!view->getStructuredFilter().useDpList);
    QCOMPARE(view->rowCount(), 0);
}

void ProxyModelTest::innerProxyTakesTheFilteringState()
{
    const auto outer = proxy();
    QVERIFY(connectSys(*outer));
    feed(*outer, {alarm(AlarmSpec().at(100).prio(3), {{PropertyId::Text, "low"}}),
                  alarm(AlarmSpec().of("pump.b").at(110).prio(7), {{PropertyId::Text, "high"}})});
    outer->setActiveFilter(QStringLiteral("mine"));
    {
        // No filter container: the inner proxy starts without structured filter.
        AlarmsProxyModel inner(*outer);
        new QAbstractItemModelTester(&inner, ModelCheck::reporting(), &inner);
        QCOMPARE(inner.getAlarmsModel(), outer->getAlarmsModel());
        QCOMPARE(inner.getConnectedSystems(), QStringList{"Sys"});
        QCOMPARE(inner.getAutoConnection(QStringLiteral("Sys")), SystemConnectionsControl::Connect);
        QCOMPARE(inner.getActiveFilter(), QStringLiteral("mine"));
        QCOMPARE(inner.rowCount(), 2);
        QCOMPARE(inner.getTotalAlarmsCount(), 2);
        QCOMPARE(inner.columnCount(), outer->columnCount());
    }
    QVERIFY(outer->applyFilters(
        filter(QStringLiteral(R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Priority", "numbers": ">1"}}]}]})"),
               QStringLiteral("some")),
        false).isEmpty());
    outer->setQuickFilter(quick(QStringLiteral("high")));
    {
        AlarmsProxyModel inner(*outer);
        QCOMPARE(inner.getStructuredFilter().name, QStringLiteral("some"));
        QCOMPARE(rows(inner), QStringList{"pump.b@110"});
        // Its connection requests reach the model as those of a consumer of its own.
        QVERIFY(inner.disconnectFromSystem(QStringLiteral("Sys")));
        QCOMPARE(outer->getAlarmsModel()->rowCount(), 2);
    }
    // The outer proxy still wants the system.
    QCOMPARE(rows(*outer), QStringList{"pump.b@110"});
    QVERIFY(outer->disconnectFromSystem(QStringLiteral("Sys")));
}

QTEST_MAIN(ProxyModelTest)
#include "tst_proxymodel.moc"
