// Measures what the relational archive's read-on past its row limit costs: a History
// query over stored rows whose filter is left to memory (a text pattern the statement
// cannot hold), with the access settings' "maxAlarms" 1,000 and batches of 500. The
// first 1,001 rows pass, so the source passes its limit in the third batch; behind it
// the rows fail, and in the second scenario the last row of the queried range passes
// again. The two ranges differ by that one row, the store is the same.
//
// Each scenario runs the query twice per run, in the same process:
//   without  the query is aborted as soon as more alarms than the limit have passed,
//            which is where a source without a read-on would stop;
//   with     the query runs until it ends by itself, reading on behind the limit.
// The times run from applying the filter until the query has ended and its runnable has
// given up its connection: the CPU time of the whole process (the runnable reads on a
// pool thread) and the wall time. One line per scenario and variant, medians:
//   scenario=<name> rows=<queried> readon=<with|without> cpu_ms=… wall_ms=… rows_read=… cut=<0|1>
// then per scenario the cost of the read-on:
//   scenario=<name> readon_cpu_ratio=<with/without> readon_wall_ratio=<with/without>
//
// Each scenario starts with one query that is not measured.
//
//   bench_archive_readon [--rows <N>] [--runs <count>]

#include "AlarmModelConfiguration.h"
#include "AlarmsModel.h"
#include "BenchProcess.h"
#include "FilterRuleContainer.h"
#include "MsgLoggingOwner.h"
#include "OracleRdbSettings.h"
#include "Sim.h"
#include "SysOracleArchive.h"
#include "TimeRange.h"
#include "WildcardConfig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>
#include <time.h>

namespace
{
const int MaxAlarms = 1000;
const QString Secret = QStringLiteral("bench-pass");
const QDateTime Start(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC);

struct Scenario
{
    const char* name;
    // Whether the queried range ends with the last stored row, which passes.
    bool lastPasses;
};

const Scenario Scenarios[] = {{"rest-fails", false}, {"last-passes", true}};

struct Measure
{
    double cpuMs = 0.0;
    double wallMs = 0.0;
    uint rowsRead = 0;
    bool cut = false;
};

double processCpuMs()
{
    timespec now;
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0)
        return 0.0;
    return now.tv_sec * 1.0e3 + now.tv_nsec / 1.0e6;
}

// One system with one pump, the archive's schema table and its access settings.
bool buildPlant(const MsgLoggingProducer* log)
{
    sim::reset();
    if (!sim::addSystem(1, QStringLiteral("Sys"), true) || !sim::setConnectedSystems({1}))
        return false;
    if (sim::addType(QStringLiteral("Pump"), {{QStringLiteral("a"), FLOAT_VAR}}) == 0 ||
        sim::addDp(QStringLiteral("pump"), QStringLiteral("Pump")) == 0)
        return false;
    if (sim::addType(QStringLiteral("_RDBArchive"), {{QStringLiteral("schema"), DYNTEXT_VAR}}) == 0 ||
        sim::addDp(QStringLiteral("_RDBArchive"), QStringLiteral("_RDBArchive")) == 0 ||
        !sim::setValue(QStringLiteral("_RDBArchive.schema"), QVariant(QStringList{QStringLiteral("1:Sys:ARCH")})))
        return false;
    if (sim::addType(QStringLiteral("_TovuAdmin"), {{QStringLiteral("ArchiveAccess"), TEXT_VAR}}) == 0 ||
        sim::addDp(QStringLiteral("_TovuAdmin"), QStringLiteral("_TovuAdmin")) == 0)
        return false;
    SysOracleArchive::init(log);
    OracleRdbSettings::init(log);
    const QJsonObject access{{"connect", "archive-db"}, {"user", "reader"}, {"pass", "ENCODED"},
                             {"maxAlarms", MaxAlarms}, {"batchSize", 500}, {"maxBatches", 20}};
    if (!sim::setValue(QStringLiteral("_TovuAdmin.ArchiveAccess"),
                       QString::fromUtf8(QJsonDocument(access).toJson(QJsonDocument::Compact))) ||
        !sim::waitForIdle())
        return false;
    OracleRdbSettings::getInstance(log)->setPassWord(Secret);
    sim::setOracleAccount(QStringLiteral("reader"), Secret);
    return OracleRdbSettings::getInstance(log)->isFilled();
}

// The stored rows, a second apart: the first 1,001 pass, the rest fail but for the last.
bool storeRows(int count)
{
    QList<SimAlert> alerts;
    alerts.reserve(count);
    for (int row = 0; row < count; ++row) {
        const bool passes = row <= MaxAlarms || row == count - 1;
        alerts << SimAlert{QStringLiteral("pump.a"), Start.addSecs(row), 0,
                           QVariantMap{{"_direction", true},
                                       {"_prior", 10},
                                       {"_text", QStringLiteral("%1 %2").arg(passes ? "Pump" : "Valve").arg(row)}}};
    }
    if (!sim::archiveAlerts(alerts))
        return false;
    sim::serveOracleFromHistory(true);
    return true;
}

// The History request over the first rows stored, with the text pattern left to memory.
SourceAndFilter request(const MsgLoggingProducer* log, int rows)
{
    const QString json = QStringLiteral(
        R"({"Version": 1, "matchCase": true, "filterRulesSets": [{"include": true, "filters": [{"filter":
            {"valueId": "Text", "textRules": [{"text": "Pump*", "method": "wildcard"}]}}]}]})");
    QString error;
    SourceAndFilter filter =
        FilterRuleContainer::createFromJson(WildcardConfig(log), json, QStringLiteral("bench"), error);
    filter.sourceMode = Constants::ArchiveOracle;
    filter.systems = QStringList{QStringLiteral("Sys")};
    TimeRange range(log, Qt::UTC);
    range.setType(TimeRange::Arbitrary);
    range.setStartTime(Start);
    range.setEndTime(Start.addSecs(rows));
    filter.timeRange = range;
    return filter;
}

bool isFinal(Constants::SourceState state)
{
    return state == Constants::QueryFinished || state == Constants::QueryFailed || state == Constants::QueryAborted;
}

// One query; without the read-on it is aborted once more than the limit have passed.
Measure runQuery(const MsgLoggingProducer* log, const SourceAndFilter& filter, bool readOn)
{
    const QSharedPointer<AlarmsModel> model =
        AlarmsModel::getInstance(AlarmModelConfiguration(log), QueryFilterParams(), Constants::ArchiveOracle);
    Measure measure;
    bool aborted = false;
    QObject::connect(model.data(), &AlarmsModel::sourceCountsChanged, model.data(),
                     [&](uint arrived, uint processed) {
                         measure.rowsRead = arrived;
                         if (!readOn && !aborted && processed > uint(MaxAlarms)) {
                             aborted = true;
                             model->abortSourceQuery();
                         }
                     });
    QElapsedTimer wall;
    const double cpuStart = processCpuMs();
    wall.start();
    model->applySourceAndFilter(filter);
    while (!isFinal(model->getSourceState()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QThreadPool::globalInstance()->waitForDone();
    measure.wallMs = wall.nsecsElapsed() / 1.0e6;
    measure.cpuMs = processCpuMs() - cpuStart;
    measure.cut = model->getSourceStatistics().value(QStringLiteral("limitReached")).toBool();
    return measure;
}
}

int main(int argc, char** argv)
{
    BenchProcess::prepareEnvironment();
    QGuiApplication application(argc, argv);

    int rows = 200000;
    int runs = 3;
    const QStringList arguments = application.arguments();
    for (int index = 1; index < arguments.size(); ++index) {
        if (arguments.at(index) == QLatin1String("--rows") && index + 1 < arguments.size()) {
            rows = arguments.at(++index).toInt();
        } else if (arguments.at(index) == QLatin1String("--runs") && index + 1 < arguments.size()) {
            runs = arguments.at(++index).toInt();
        } else {
            std::fprintf(stderr, "usage: bench_archive_readon [--rows <N>] [--runs <count>]\n");
            return 2;
        }
    }
    if (rows <= MaxAlarms + 1 || runs < 1) {
        std::fprintf(stderr, "bench_archive_readon: more than %d rows and at least one run are needed\n",
                     MaxAlarms + 1);
        return 2;
    }

    MsgLoggingOwner log;
    log.setLogThreshold(MsgLoggerEnums::Critical);
    QTemporaryDir project;
    if (!project.isValid() || !QDir(project.path()).mkpath(QStringLiteral("bin/plugins")))
        return 1;
    QElapsedTimer preparation;
    preparation.start();
    if (!buildPlant(&log) || !storeRows(rows)) {
        std::fprintf(stderr, "bench_archive_readon: the simulated archive could not be built\n");
        return 1;
    }
    sim::setProjectPaths(QStringList{project.path()}, project.path());
    std::fprintf(stderr, "%d rows stored in %.1f s\n", rows, preparation.elapsed() / 1000.0);
    for (const Scenario& scenario : Scenarios) {
        const int queried = scenario.lastPasses ? rows : rows - 1;
        const SourceAndFilter filter = request(&log, queried);
        // The first statement over the store costs more than the next ones: not measured.
        runQuery(&log, filter, true);
        QVector<double> cpu[2];
        QVector<double> wallTimes[2];
        Measure last[2];
        for (int run = 0; run < runs; ++run) {
            for (int readOn = 0; readOn < 2; ++readOn) {
                last[readOn] = runQuery(&log, filter, readOn == 1);
                cpu[readOn] << last[readOn].cpuMs;
                wallTimes[readOn] << last[readOn].wallMs;
            }
        }
        for (int readOn = 0; readOn < 2; ++readOn) {
            std::printf("scenario=%s rows=%d readon=%s cpu_ms=%.1f wall_ms=%.1f rows_read=%u cut=%d\n", scenario.name,
                        queried, readOn ? "with" : "without", BenchProcess::median(cpu[readOn]),
                        BenchProcess::median(wallTimes[readOn]), last[readOn].rowsRead, last[readOn].cut ? 1 : 0);
        }
        std::printf("scenario=%s readon_cpu_ratio=%.2f readon_wall_ratio=%.2f\n", scenario.name,
                    BenchProcess::median(cpu[1]) / BenchProcess::median(cpu[0]),
                    BenchProcess::median(wallTimes[1]) / BenchProcess::median(wallTimes[0]));
        std::fflush(stdout);
    }
    return 0;
}
