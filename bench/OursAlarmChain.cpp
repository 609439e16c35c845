/*
 * Sets up one complete alarm chain for a benchmark run and then drives it through the operations
 * being timed. build() has to succeed before anything else is called, since the other methods use
 * the proxy it creates without checking it. Batches enter at the alarm model beneath the proxy,
 * while sort orders and quick filters are set on the proxy itself. settle() then asks for the
 * resulting rows, so a timed section ends with it.
 */
#include "OursAlarmChain.h"

#include "AlarmsModel.h"
#include "BenchAlarms.h"
#include "FilterRuleContainer.h"
#include "GroupingConfiguration.h"
#include "Sim.h"
#include "UserSettings.h"
#include "WildcardConfig.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

namespace
{
// Wraps the rule sets, given as a JSON array, in the document the filter parser reads. A failure
// is only printed here, so callers have to test the result with isNull().
SourceAndFilter filterFromSets(const MsgLoggingProducer* log, const QString& name, const QString& sets)
{
    const QString json =
        QStringLiteral(R"({"Version": 1, "matchCase": true, "filterRulesSets": %1})").arg(sets);
    QString error;
    SourceAndFilter filter = FilterRuleContainer::createFromJson(WildcardConfig(log), json, name, error);
    if (!error.isEmpty() || filter.isNull())
        std::fprintf(stderr, "bench_alarm_chain: filter %s not read: %s\n", qPrintable(name), qPrintable(error));
    return filter;
}

QSharedPointer<SortingColumn> sorting(const MsgLoggingProducer* log, const QString& title, bool ascending)
{
    return QSharedPointer<SortingColumn>::create(log, title, ascending);
}
}

// A false return can leave the proxy and some statistics in place; the destructor releases
// whatever was created up to then.
bool OursAlarmChain::build(const MsgLoggingProducer* log, const ProxyModelConfiguration& configuration)
{
    // Has to come first, because quickFilter() reads m_log further down in this method.
    m_log = log;
    m_proxy.reset(new AlarmsProxyModel(configuration, nullptr));
    for (const QString& system : BenchAlarms::systemNames())
        m_proxy->connectToSystem(system);
    sim::waitForIdle();
    QCoreApplication::processEvents();

    // Priorities above 30, but no maintenance alarms.
    const SourceAndFilter filter = filterFromSets(
        log, QStringLiteral("view"),
        QStringLiteral(R"([{"include": true, "filters": [{"filter": {"valueId": "Priority", "numbers": ">30"}}]},
                           {"include": false, "filters": [{"filter": {"valueId": "Text", "pattern": "*maintenance*"}}]}])"));
    if (filter.isNull())
        return false;
    m_proxy->applyFilters(filter, true);
    // Differs from the "level" that the quickfilter scenario sets later, so that scenario measures
    // a real change of text.
    m_proxy->setQuickFilter(quickFilter(QStringLiteral("pump")));

    // One rule gives one level, systems on top and alarms below, which is exactly the depth
    // settle() walks.
    GroupingConfiguration grouping(log, QString());
    grouping.parse(QStringList(), QJsonObject{{"groupHeader", "System"},
                                              {"columnWidth", 120},
                                              {"groupingRules", QJsonArray{QJsonObject{{"alarmPropId", "SystemName"}}}}});
    UserSettings settings(log);
    settings.m_groupingConfig = grouping;
    QString error;
    if (!m_proxy->applyUserSettings(settings, error)) {
        std::fprintf(stderr, "bench_alarm_chain: user settings refused: %s\n", qPrintable(error));
        return false;
    }
    m_proxy->setSort({sorting(log, QStringLiteral("Prio"), false), sorting(log, QStringLiteral("Time"), true)});

    // Three saved filters counted on the same model.
    const QStringList saved{
        QStringLiteral(R"([{"include": true, "filters": [{"filter": {"valueId": "Priority", "numbers": ">60"}}]}])"),
        QStringLiteral(R"([{"include": true, "filters": [{"filter": {"valueId": "Text", "pattern": "Pressure*"}}]}])"),
        QStringLiteral(R"([{"include": true, "filters": [{"filter": {"valueId": "Abbreviation", "pattern": "H*"}}]},
                           {"include": false, "filters": [{"filter": {"valueId": "Text", "pattern": "*station*"}}]}])")};
    for (int index = 0; index < saved.size(); ++index) {
        const QString name = QStringLiteral("saved %1").arg(index + 1);
        const SourceAndFilter savedFilter = filterFromSets(log, name, saved.at(index));
        if (savedFilter.isNull())
            return false;
        FilterStatistics* statistics = new FilterStatistics(log, name, savedFilter, false);
        // The mirror is a raw pointer into m_proxy, so it must not be used once the proxy is gone.
        statistics->setMirror(m_proxy.get());
        statistics->setModel(m_proxy->getAlarmsModel());
        m_statistics.append(statistics);
    }
    return true;
}

// The statistics go first, while the proxy they point to still exists. Draining the events at the
// end keeps work queued by the teardown out of the next timed run.
OursAlarmChain::~OursAlarmChain()
{
    for (FilterStatistics* statistics : qAsConst(m_statistics)) {
        statistics->setModel(QSharedPointer<AlarmsModel>());
        delete statistics;
    }
    m_proxy.reset();
    sim::waitForIdle();
    QCoreApplication::processEvents();
}

QuickCellFilter OursAlarmChain::quickFilter(const QString& text) const
{
    QuickCellFilter filter(m_log);
    filter.setMode(QuickCellFilter::String);
    filter.setString(text);
    filter.prepare();
    return filter;
}

void OursAlarmChain::apply(const AlarmMap& alarms)
{
    m_proxy->getAlarmsModel()->updateAlarms(alarms, false);
}

// Reverses the time direction set by build() and replaces priority with text, so the rows really
// need a new order.
void OursAlarmChain::sortByText()
{
    m_proxy->setSort({QSharedPointer<SortingColumn>::create(m_log, QStringLiteral("Text"), true),
                      QSharedPointer<SortingColumn>::create(m_log, QStringLiteral("Time"), false)});
}

void OursAlarmChain::setQuickFilter(const QString& text)
{
    m_proxy->setQuickFilter(quickFilter(text));
}

// Adds up the children of each top-level row without counting the group rows: groups of 3 and 2
// alarms give 5, no groups give 0.
int OursAlarmChain::settle() const
{
    int rows = 0;
    const int groups = m_proxy->rowCount();
    for (int row = 0; row < groups; ++row)
        rows += m_proxy->rowCount(m_proxy->index(row, 0));
    return rows;
}

// The caller shares ownership, so a kept pointer holds the model alive beyond this chain.
QSharedPointer<AlarmsModel> OursAlarmChain::model() const
{
    return m_proxy->getAlarmsModel();
}
