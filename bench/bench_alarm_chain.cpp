// Measures the alarm model chain against what a developer would write without it
// (a QStandardItemModel under a QSortFilterProxyModel: the plain baseline), against
// the same table doing the rest of the chain's work as well (counting proxies for the
// structured and the saved filters, one filter proxy per system standing in for
// grouping: the fair baseline) and against the floor (the same map inserts with one
// model signal per batch, sorting pre-extracted keys), in the same run. The times are
// the CPU time of the thread that runs the tables (the machine is shared); the wall
// time of the chain is printed beside. One line per scenario and size, medians:
//   scenario=<name> n=<N> ours_ms=… baseline_ms=… fair_ms=… floor_ms=… speedup=<baseline/ours>
//   fair_speedup=<fair/ours> wall_ours_ms=…
// then the memory the chain needs per alarm at the largest size.
//
//   bench_alarm_chain [--quick] [--scenario <name>] [--size <N>] [--runs <count>] [--ours-only]
//
// --quick runs the sizes 5,000 and 20,000 with 3 runs each; --scenario runs one
// scenario only (load, new, went, ack, values, resort, quickfilter). For profiling:
// --size runs one size only, --runs sets the number of runs, --ours-only measures the
// chain alone (baselines and floor print as 0, no memory line).

#include "AlarmsModel.h"
#include "BaselineAlarmTable.h"
#include "BenchAlarms.h"
#include "BenchProcess.h"
#include "BenchColumns.h"
#include "FloorAlarmModel.h"
#include "MsgLoggingOwner.h"
#include "OursAlarmChain.h"
#include "ProxyModelConfiguration.h"
#include "Sim.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <memory>
#include <time.h>
#include <unistd.h>

namespace
{
enum class Scenario
{
    Load,
    New,
    Went,
    Ack,
    Values,
    Resort,
    QuickFilter
};

struct ScenarioInfo
{
    Scenario scenario;
    const char* name;
};

const ScenarioInfo Scenarios[] = {{Scenario::Load, "load"},     {Scenario::New, "new"},
                                  {Scenario::Went, "went"},     {Scenario::Ack, "ack"},
                                  {Scenario::Values, "values"}, {Scenario::Resort, "resort"},
                                  {Scenario::QuickFilter, "quickfilter"}};

const QString ChangedQuickFilter = QStringLiteral("level");

// Profiling aid: with BENCH_PERF_CONTROL naming the control fifo of a `perf record
// --control fifo:<path> --delay=-1` run, perf samples only the timed sections.
void perfControl(const char* command)
{
    static const QByteArray path = qgetenv("BENCH_PERF_CONTROL");
    if (path.isEmpty())
        return;
    if (FILE* control = std::fopen(path.constData(), "w")) {
        std::fputs(command, control);
        std::fclose(control);
    }
}

// The time one piece of work took: CPU time of this thread and wall time.
struct Timing
{
    double cpuMs = 0.0;
    double wallMs = 0.0;
};

double threadCpuMs()
{
    timespec now;
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return 0.0;
    return now.tv_sec * 1.0e3 + now.tv_nsec / 1.0e6;
}

Timing elapsed(const std::function<void()>& work)
{
    perfControl("enable\n");
    QElapsedTimer timer;
    const double cpuStart = threadCpuMs();
    timer.start();
    work();
    Timing timing;
    timing.wallMs = timer.nsecsElapsed() / 1.0e6;
    timing.cpuMs = threadCpuMs() - cpuStart;
    perfControl("disable\n");
    return timing;
}

long residentBytes()
{
    malloc_trim(0);
    long pages = 0;
    long resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(statm);
    return resident * sysconf(_SC_PAGESIZE);
}

ProxyModelConfiguration chainConfiguration(const MsgLoggingProducer* log)
{
    ProxyModelConfiguration configuration(log);
    for (const QPair<QString, QString>& column : BenchColumns::all()) {
        QSharedPointer<AlarmsModelColumn> definition(new AlarmsModelColumn(log, false));
        definition->m_id = column.first;
        definition->m_title = column.second;
        definition->m_source = Constants::This;
        definition->m_visibility = Constants::VisibleAlways;
        configuration.m_columns.append(definition);
    }
    return configuration;
}

const AlarmMap* batchOf(Scenario scenario, const BenchAlarms::Data& data)
{
    switch (scenario) {
    case Scenario::New:
        return &data.fresh;
    case Scenario::Went:
        return &data.went;
    case Scenario::Ack:
        return &data.acknowledged;
    case Scenario::Values:
        return &data.changedValues;
    default:
        return nullptr;
    }
}

class Runner
{
public:
    Runner(const MsgLoggingProducer* log, const BenchAlarms::Data& data)
        : m_log(log)
        , m_data(data)
        , m_configuration(chainConfiguration(log))
    {
    }

    // One timed run of the scenario by the chain; a negative time when the chain cannot be built.
    Timing ours(Scenario scenario, int size)
    {
        OursAlarmChain chain;
        if (!chain.build(m_log, m_configuration))
            return Timing{-1.0, -1.0};
        AlarmMap initial = BenchAlarms::copies(m_data.present, size);
        if (scenario == Scenario::Load)
            return elapsed([&]() {
                chain.apply(initial);
                chain.settle();
            });
        chain.apply(initial);
        chain.settle();
        initial.clear();
        return timeAction(
            scenario, [&](const AlarmMap& batch) { chain.apply(batch); }, [&]() { chain.sortByText(); },
            [&]() { chain.setQuickFilter(ChangedQuickFilter); }, [&]() { chain.settle(); });
    }

    // The plain baseline, or with fair set the fair one.
    Timing baseline(Scenario scenario, int size, bool fair)
    {
        BaselineAlarmTable table(fair);
        AlarmMap initial = BenchAlarms::copies(m_data.present, size);
        if (scenario == Scenario::Load)
            return elapsed([&]() {
                table.load(initial);
                table.settle();
            });
        table.load(initial);
        table.settle();
        initial.clear();
        return timeAction(
            scenario, [&](const AlarmMap& batch) { table.apply(batch); }, [&]() { table.sortByText(); },
            [&]() { table.setQuickFilter(ChangedQuickFilter); }, [&]() { table.settle(); });
    }

    Timing floor(Scenario scenario, int size)
    {
        FloorAlarmModel model;
        AlarmMap initial = BenchAlarms::copies(m_data.present, size);
        if (scenario == Scenario::Load)
            return elapsed([&]() { model.apply(initial); });
        model.apply(initial);
        initial.clear();
        QuickCellFilter quick(m_log);
        quick.setMode(QuickCellFilter::String);
        quick.setString(ChangedQuickFilter);
        quick.prepare();
        return timeAction(
            scenario, [&](const AlarmMap& batch) { model.apply(batch); }, [&]() { model.sortByText(); },
            [&]() { model.applyQuickFilter(quick); }, []() {});
    }

    // Resident size growth per alarm of a chain holding size alarms.
    double oursBytesPerAlarm(int size)
    {
        OursAlarmChain chain;
        if (!chain.build(m_log, m_configuration))
            return -1.0;
        const long before = residentBytes();
        chain.apply(BenchAlarms::copies(m_data.present, size));
        chain.settle();
        return double(residentBytes() - before) / size;
    }

    double baselineBytesPerAlarm(int size)
    {
        const long before = residentBytes();
        BaselineAlarmTable table;
        table.load(BenchAlarms::copies(m_data.present, size));
        table.settle();
        return double(residentBytes() - before) / size;
    }

private:
    // The time of the scenario's action and of the settling that makes its work visible.
    Timing timeAction(Scenario scenario, const std::function<void(const AlarmMap&)>& apply,
                      const std::function<void()>& resort, const std::function<void()>& quickFilter,
                      const std::function<void()>& settle)
    {
        switch (scenario) {
        case Scenario::Resort:
            return elapsed([&]() {
                resort();
                settle();
            });
        case Scenario::QuickFilter:
            return elapsed([&]() {
                quickFilter();
                settle();
            });
        default: {
            const AlarmMap batch = BenchAlarms::copies(*batchOf(scenario, m_data));
            return elapsed([&]() {
                apply(batch);
                settle();
            });
        }
        }
    }

    const MsgLoggingProducer* m_log;
    const BenchAlarms::Data& m_data;
    ProxyModelConfiguration m_configuration;
};
}

int main(int argc, char** argv)
{
    BenchProcess::prepareEnvironment();
    QGuiApplication application(argc, argv);

    bool quick = false;
    QString only;
    int onlySize = 0;
    int runCount = 0;
    bool oursOnly = false;
    const QStringList arguments = application.arguments();
    for (int index = 1; index < arguments.size(); ++index) {
        if (arguments.at(index) == QLatin1String("--quick")) {
            quick = true;
        } else if (arguments.at(index) == QLatin1String("--scenario") && index + 1 < arguments.size()) {
            only = arguments.at(++index);
        } else if (arguments.at(index) == QLatin1String("--size") && index + 1 < arguments.size()) {
            onlySize = arguments.at(++index).toInt();
        } else if (arguments.at(index) == QLatin1String("--runs") && index + 1 < arguments.size()) {
            runCount = arguments.at(++index).toInt();
        } else if (arguments.at(index) == QLatin1String("--ours-only")) {
            oursOnly = true;
        } else {
            std::fprintf(stderr, "usage: bench_alarm_chain [--quick] [--scenario <name>] [--size <N>] [--runs <count>] "
                                 "[--ours-only]\n");
            return 2;
        }
    }
    QVector<int> sizes = quick ? QVector<int>{5000, 20000} : QVector<int>{5000, 20000, 50000, 100000};
    if (onlySize > 0)
        sizes = QVector<int>{onlySize};
    const int runs = runCount > 0 ? runCount : quick ? 3 : 5;

    MsgLoggingOwner log;
    log.setLogThreshold(MsgLoggerEnums::Critical);
    QTemporaryDir project;
    if (!project.isValid() || !QDir(project.path()).mkpath(QStringLiteral("bin/plugins")))
        return 1;
    if (!BenchAlarms::buildPlant())
        return 1;
    sim::setProjectPaths(QStringList{project.path()}, project.path());

    const ProxyModelConfiguration configuration = chainConfiguration(&log);
    BenchAlarms::Data data;
    QElapsedTimer preparation;
    preparation.start();
    if (!BenchAlarms::capture(&log, configuration, sizes.last(), data))
        return 1;
    std::fprintf(stderr,
                 "alarms prepared through the live source in %.1f s: %d present, batches of %d new, %d went "
                 "(with their came halves), %d acknowledged, %d changed values\n",
                 preparation.elapsed() / 1000.0, data.present.size(), data.fresh.size(), data.went.size(),
                 data.acknowledged.size(), data.changedValues.size());

    Runner runner(&log, data);
    for (const int size : sizes) {
        for (const ScenarioInfo& info : Scenarios) {
            if (!only.isEmpty() && only != QLatin1String(info.name))
                continue;
            QVector<double> ours;
            QVector<double> oursWall;
            QVector<double> baseline;
            QVector<double> fair;
            QVector<double> floor;
            for (int run = 0; run < runs; ++run) {
                const Timing chain = runner.ours(info.scenario, size);
                if (chain.cpuMs < 0)
                    return 1;
                ours.append(chain.cpuMs);
                oursWall.append(chain.wallMs);
                baseline.append(oursOnly ? 0.0 : runner.baseline(info.scenario, size, false).cpuMs);
                fair.append(oursOnly ? 0.0 : runner.baseline(info.scenario, size, true).cpuMs);
                floor.append(oursOnly ? 0.0 : runner.floor(info.scenario, size).cpuMs);
            }
            const double oursMs = BenchProcess::median(ours);
            const double baselineMs = BenchProcess::median(baseline);
            const double fairMs = BenchProcess::median(fair);
            std::printf("scenario=%s n=%d ours_ms=%.2f baseline_ms=%.2f fair_ms=%.2f floor_ms=%.2f speedup=%.2f "
                        "fair_speedup=%.2f wall_ours_ms=%.2f\n",
                        info.name, size, oursMs, baselineMs, fairMs, BenchProcess::median(floor),
                        oursMs > 0 ? baselineMs / oursMs : 0.0, oursMs > 0 ? fairMs / oursMs : 0.0,
                        BenchProcess::median(oursWall));
            std::fflush(stdout);
        }
    }
    if (oursOnly)
        return 0;
    const int largest = sizes.last();
    std::printf("memory n=%d ours_bytes_per_alarm=%.0f baseline_bytes_per_alarm=%.0f\n", largest,
                runner.oursBytesPerAlarm(largest), runner.baselineBytesPerAlarm(largest));
    return 0;
}
