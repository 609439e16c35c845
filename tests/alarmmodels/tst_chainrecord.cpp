/*
 * Drives a filtered, grouped and sorted alarm view through a scripted series of steps and compares
 * the text this yields, line by line, with a stored file. Helpers turn indexes, roles, maps and
 * times into strings, and recorder objects connected to the models collect such strings as signals
 * arrive. step() runs one action and then moves the collected lines, the log messages and the
 * view's rows into m_record. The recorders are attached after the view has been connected,
 * filtered and sorted, so signals of that preparation are not recorded. The models are torn down
 * before the comparison, which works on text alone.
 */
#include "EmptyPluginProject.h"
#include "GroupingTestSupport.h"
#include "ModelCheck.h"
#include "ModelTestAlarms.h"
#include "ProxyTestSupport.h"
#include "TestPlant.h"

#include "../core/LogCapture.h"

#include "AlarmsModel.h"
#include "FilterRuleContainer.h"
#include "FilterStatistics.h"
#include "PropertyId.h"
#include "Sim.h"
#include "WildcardConfig.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

using namespace ProxyTestSupport;
using namespace GroupingTestSupport;

namespace {
// Walks up to the invisible root and writes row and column of each level on the way back. The cell
// in row 1, column 2 under the top-level row 3 gives "root/3:0/1:2", so a signal with a wrong
// parent or column shows in the record.
QString indexPath(const QModelIndex& index)
{
    if (!index.isValid())
        return QStringLiteral("root");
    return indexPath(index.parent()) + QStringLiteral("/%1:%2").arg(index.row()).arg(index.column());
}

// Keeps the roles in the order the model sent them, for example {0,8}. An empty list gives "{}",
// which in Qt means that all roles may have changed, so it differs from a list naming a single
// role.
QString roleList(const QVector<int>& roles)
{
    QStringList numbers;
    for (int role : roles)
        numbers << QString::number(role);
    return QLatin1Char('{') + numbers.join(QLatin1Char(',')) + QLatin1Char('}');
}

// QVariantMap iterates by ascending key, so the text does not depend on the order in which a model
// filled the map. A value that QVariant cannot convert to a string appears as an empty text after
// the equals sign.
QString mapText(const QVariantMap& map)
{
    QStringList entries;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        entries << it.key() + QLatin1Char('=') + it.value().toString();
    return entries.join(QLatin1Char(';'));
}

// The fixed pattern keeps the milliseconds and does not depend on the locale. An invalid time
// becomes "-", so a statistic without a last time still fills its place in the line.
QString timeText(const QDateTime& time)
{
    return time.isValid() ? time.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz")) : QStringLiteral("-");
}

// Everything a display of the statistics reads.
QString statisticsText(const FilterStatistics& statistics)
{
    QStringList parts{statistics.m_name};
    // Walks the enum by number, which needs Total to New to be contiguous and in ascending order.
    // A type placed outside this range would not be recorded.
    for (int type = FilterStatistics::Total; type <= FilterStatistics::New; ++type) {
        const auto statisticsType = static_cast<FilterStatistics::StatisticsType>(type);
        // The colours and the time go in through one arg() call, which replaces its placeholders
        // in a single pass. A percent sign in one of these texts is therefore not taken for a
        // placeholder.
        parts << QStringLiteral("%1:%2 %3/%4 %5")
                     .arg(type)
                     .arg(statistics.getAlarmCount(statisticsType))
                     .arg(statistics.getAlarmBackColor(statisticsType), statistics.getAlarmForeColor(statisticsType),
                          timeText(statistics.getLastTime(statisticsType)));
    }
    return parts.join(QStringLiteral(" | "));
}

// Lines of what one object emitted, in the order it came.
class LineLog : public QObject
{
public:
    QStringList m_lines;
};

// The signals of one item model, one line each.
class SignalRecord : public LineLog
{
public:
    explicit SignalRecord(QAbstractItemModel* model)
    {
        // Makes one slot per signal name, shared by the row and column signals because they have
        // the same parameters. The lambda keeps only the pointer in kind, so the names passed in
        // must be string literals or otherwise outlive the connection.
        auto rows = [this](const char* kind) {
            return [this, kind](const QModelIndex& parent, int first, int last) {
                // The index is turned into text while the signal is being handled. A stored
                // QModelIndex could be stale after the next structural change.
                m_lines << QStringLiteral("%1 %2 %3..%4").arg(QLatin1String(kind), indexPath(parent)).arg(first).arg(last);
            };
        };
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, rows("about to insert rows"));
        connect(model, &QAbstractItemModel::rowsInserted, this, rows("insert rows"));
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, rows("about to remove rows"));
        connect(model, &QAbstractItemModel::rowsRemoved, this, rows("remove rows"));
        connect(model, &QAbstractItemModel::columnsAboutToBeInserted, this, rows("about to insert columns"));
        connect(model, &QAbstractItemModel::columnsInserted, this, rows("insert columns"));
        connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, this, rows("about to remove columns"));
        connect(model, &QAbstractItemModel::columnsRemoved, this, rows("remove columns"));
        auto moved = [this](const char* kind) {
            return [this, kind](const QModelIndex& from, int first, int last, const QModelIndex& to, int row) {
                // The target row is written as the signal carries it. By Qt's convention it counts
                // rows before the move, so moving row 1 below row 3 under the same parent reads
                // "1..1 to root 4".
                m_lines << QStringLiteral("%1 %2 %3..%4 to %5 %6")
                               .arg(QLatin1String(kind), indexPath(from))
                               .arg(first)
                               .arg(last)
                               .arg(indexPath(to))
                               .arg(row);
            };
        };
        connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, moved("about to move rows"));
        connect(model, &QAbstractItemModel::rowsMoved, this, moved("move rows"));
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to, const QVector<int>& roles) {
                    m_lines << QStringLiteral("change %1 %2 %3").arg(indexPath(from), indexPath(to), roleList(roles));
                });
        connect(model, &QAbstractItemModel::headerDataChanged, this,
                [this](Qt::Orientation orientation, int first, int last) {
                    m_lines << QStringLiteral("header %1 %2..%3").arg(int(orientation)).arg(first).arg(last);
                });
        // An empty parent list means that the layout of the whole model may change and is written
        // as "[]", while the root given as an explicit parent is written as "[root]". The hint
        // follows as its enum number.
        auto layout = [this](const char* kind) {
            return [this, kind](const QList<QPersistentModelIndex>& parents,
                                QAbstractItemModel::LayoutChangeHint hint) {
                QStringList paths;
                for (const QPersistentModelIndex& parent : parents)
                    paths << indexPath(parent);
                m_lines << QStringLiteral("%1 [%2] %3").arg(QLatin1String(kind), paths.join(QLatin1Char(','))).arg(int(hint));
            };
        };
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, layout("about to change layout"));
        connect(model, &QAbstractItemModel::layoutChanged, this, layout("change layout"));
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_lines << QStringLiteral("about to reset"); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { m_lines << QStringLiteral("reset"); });
    }
};

// The record of one view's proxy: its item model signals and its own.
class ProxyRecord : public SignalRecord
{
public:
    // The signals of the item model and of the proxy go into the same m_lines, so the record also
    // fixes how they interleave, for instance whether the footer is announced before or after a
    // row insertion.
    explicit ProxyRecord(AlarmsProxyModel* proxy) : SignalRecord(proxy)
    {
        // The statistics object is read inside the slot, so the line holds the counts as they were
        // when the signal was emitted and not those at the end of the step.
        connect(proxy, &AlarmsProxyModel::statsChanged, this, [this](const FilterStatistics* statistics) {
            m_lines << QStringLiteral("stats ") + statisticsText(*statistics);
        });
        connect(proxy, &AlarmsProxyModel::footerDataChanged, this,
                [this](const QVariantMap& footer) { m_lines << QStringLiteral("footer ") + mapText(footer); });
        connect(proxy, &AlarmsProxyModel::connectedSystemsChanged, this,
                [this] { m_lines << QStringLiteral("connected systems"); });
        connect(proxy, &AlarmsProxyModel::newAlarmAppended, this,
                [this](const QVariantMap& data, const QModelIndex& index) {
                    m_lines << QStringLiteral("new alarm %1 %2").arg(indexPath(index), mapText(data));
                });
    }
};
}

// The output of the whole alarm model chain (alarm model, filtering proxy, grouping
// model, sorting proxy, the proxy's statistics and saved filter statistics) over a
// scripted scenario: every signal of every model and the final rows and counts are
// compared line by line with a record kept in data/chainrecord.txt, so that work on
// the chain's speed cannot change what it shows or emits. Nothing of it may depend on
// the build, the heap or the hash seed: the record allows no reordering.
// CHAINRECORD_WRITE=1 writes the record anew from the code under test and fails the
// run, so that a new record is only ever taken after its changes have been reviewed.
class ChainRecordTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void chainOutputIsUnchanged();

private:
    QSharedPointer<AlarmsModelColumn> column(const QString& id, const QString& title,
                                             Constants::ValueSource source = Constants::This)
    {
        // The member function hides the namespace function of the same name, so the qualification
        // is needed. Without it the call would look only at this class.
        return ProxyTestSupport::column(&m_log, id, title, source);
    }
    ProxyModelConfiguration chainConfiguration();
    // The argument sets is the JSON array of rule sets alone; the version and the case setting
    // around it are added here. A read error is only printed, and whatever createFromJson()
    // returned goes back to the caller, so a wrong filter then shows up as a difference in the
    // record.
    SourceAndFilter filter(const QString& name, const QString& sets)
    {
        const QString json = QStringLiteral(R"({"Version": 1, "matchCase": true, "filterRulesSets": %1})").arg(sets);
        QString error;
        const SourceAndFilter result = FilterRuleContainer::createFromJson(WildcardConfig(&m_log), json, name, error);
        if (!error.isEmpty())
            qWarning() << "filter" << name << "not read:" << error;
        return result;
    }
    // Mode and text are set before prepare(), so a further setting belongs above that call. The
    // filter is returned by value and may be passed straight to setQuickFilter().
    QuickCellFilter quickFilter(const QString& text)
    {
        QuickCellFilter result(&m_log);
        result.setMode(QuickCellFilter::String);
        result.setString(text);
        result.prepare();
        return result;
    }
    QSharedPointer<AlarmInstance> alarm(const AlarmSpec& spec, const QVariantMap& values);
    AlarmSpec randomSpec(int second);
    QVariantMap randomValues();

    // Runs a step and adds what every model did to the record.
    void step(const QString& name, const std::function<void()>& action);
    void dumpState(bool full);
    void dumpTree(const QAbstractItemModel& model, const QModelIndex& parent, const QString& indent, bool full);
    QString cells(const QAbstractItemModel& model, const QModelIndex& rowIndex, bool full) const;

    // Columns, filters, alarms and statistics are given the address of this log. Being the first
    // member, it is destroyed after the other members, among them the model pointer.
    LogCapture m_log;
    EmptyPluginProject m_project;
    QRandomGenerator m_random;
    QStringList m_record;

    // Set only while the test function runs. The view belongs to a local owner object there, and
    // the function deletes it and resets this pointer before it compares the record.
    ChainProxy* m_view = nullptr;
    QSharedPointer<AlarmsModel> m_model;
    // Not owning: the statistics belong to a vector in the test function, and this list lets
    // dumpState() reach them. It must be emptied before that vector is.
    QList<FilterStatistics*> m_saved;
    // Pairs a heading with a recorder, also without owning it. The order of the list is the order
    // of the signal blocks within each step, so registering recorders in another order changes the
    // record.
    QList<QPair<QString, LineLog*>> m_signals;
};

void ChainRecordTest::initTestCase()
{
    QVERIFY(TestPlant::build());
    QVERIFY(m_project.install());
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    // The model testers read every cell after every change: no Debug texts for them.
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Info);
}

// Qt Test runs this after the test function, also when a check there has failed. The test function
// releases its statistics, model and view itself, because this check comes directly after it.
void ChainRecordTest::cleanup()
{
    QVERIFY(allSourcesGone());
}

// The titles given here are the names by which the test later builds its sort columns, for example
// "Prio" or "Came time", so a title changed here has to be changed there too. The same property
// may appear twice with different sources, as the text does for the alarm itself and for its
// partner.
ProxyModelConfiguration ChainRecordTest::chainConfiguration()
{
    const QSharedPointer<AlarmsModelColumn> text = column(PropertyId::Text, QStringLiteral("Text"));
    text->m_backColor = styling(&m_log, PropertyId::AlertColor);
    text->m_foreColor = styling(&m_log, PropertyId::AlertForeColor);
    const QSharedPointer<AlarmsModelColumn> ack = column(PropertyId::AckStateSummary, QStringLiteral("Ack"));
    ack->m_backColor = styling(&m_log, PropertyId::AlertColor, Constants::Came);
    return configuration(&m_log, {column(PropertyId::Priority, QStringLiteral("Prio")),
                                  column(PropertyId::AlarmTime, QStringLiteral("Time")),
                                  column(PropertyId::SystemName, QStringLiteral("System")),
                                  column(PropertyId::DpElement, QStringLiteral("Element")), text,
                                  column(PropertyId::Value, QStringLiteral("Value")),
                                  column(PropertyId::LiveDpeValue, QStringLiteral("Live")), ack,
                                  column(PropertyId::Text, QStringLiteral("Partner text"), Constants::Partner),
                                  column(PropertyId::AlarmTime, QStringLiteral("Came time"), Constants::Came),
                                  column(PropertyId::CommentsCount, QStringLiteral("Comments"))});
}

QSharedPointer<AlarmInstance> ChainRecordTest::alarm(const AlarmSpec& spec, const QVariantMap& values)
{
    // The spec helper of the namespace builds the alarm, and postProcess() runs on it before it is
    // handed out. Alarms for feed() should therefore be made through this method and not through
    // the namespace function directly.
    const QSharedPointer<AlarmInstance> result = ProxyTestSupport::alarm(&m_log, spec, values);
    result->postProcess(Constants::Online);
    return result;
}

// The second is chosen by the caller and not drawn, so each step can keep to its own range of
// times: 1000 to 1890 for the present alarms, 2000 to 2042 for the new ones. An extra draw in here
// would change all alarms drawn after it.
AlarmSpec ChainRecordTest::randomSpec(int second)
{
    static const QStringList elements{QStringLiteral("pump.a"), QStringLiteral("pump.b"), QStringLiteral("Sys2:pump2.a"),
                                      QStringLiteral("Sys2:pump2.b")};
    // Repeated entries act as weights: of seven equally likely positions one gives 20, two give
    // 40, three give 60 and one gives 80. The value 20 lies below the view filter's bound of 30,
    // and 60 and 80 lie above the bound of 50 used by the first saved filter.
    static const QList<int> priorities{20, 40, 40, 60, 60, 60, 80};
    static const QStringList backColors{QStringLiteral("red"), QStringLiteral("yellow"), QStringLiteral("blue")};
    AlarmSpec spec;
    spec.of(elements.at(m_random.bounded(elements.size())))
        .at(second)
        .prio(priorities.at(m_random.bounded(priorities.size())))
        .colors(backColors.at(m_random.bounded(backColors.size())),
                m_random.bounded(2) ? QStringLiteral("black") : QStringLiteral("white"));
    spec.index = m_random.bounded(3);
    if (m_random.bounded(6) == 0)
        spec.acknowledged();
    return spec;
}

QVariantMap ChainRecordTest::randomValues()
{
    static const QStringList what{QStringLiteral("Pressure"), QStringLiteral("Level"), QStringLiteral("Flow"),
                                  QStringLiteral("Temperature")};
    static const QStringList state{QStringLiteral("high"), QStringLiteral("low"), QStringLiteral("maintenance"),
                                   QStringLiteral("fault")};
    static const QStringList where{QStringLiteral("north"), QStringLiteral("south"), QStringLiteral("inlet")};
    // The words are the ones the filters look for: "Pressure" and "north" occur in the saved
    // filters, "maintenance" in the view's filter and "Level" in a later quick filter. Removing a
    // word would leave its filter without matching alarms.
    QVariantMap values{{PropertyId::Text, QStringLiteral("%1 %2 %3")
                                              .arg(what.at(m_random.bounded(what.size())),
                                                   state.at(m_random.bounded(state.size())),
                                                   where.at(m_random.bounded(where.size())))},
                       {PropertyId::Value, m_random.bounded(100) / 4.0},
                       {PropertyId::Abbreviation, m_random.bounded(2) ? QStringLiteral("H") : QStringLiteral("L")}};
    if (m_random.bounded(3) == 0)
        values.insert(PropertyId::Comment, QStringLiteral("seen<>checked"));
    return values;
}

QString ChainRecordTest::cells(const QAbstractItemModel& model, const QModelIndex& rowIndex, bool full) const
{
    QStringList texts;
    for (int column = 0; column < model.columnCount(rowIndex.parent()); ++column) {
        const QModelIndex cell = rowIndex.sibling(rowIndex.row(), column);
        QString text = cell.data(Qt::DisplayRole).toString();
        if (full) {
            // A valid value is appended with its role number, so a cell showing "high" with the
            // background "red" reads "high{8:red}". Invalid values are left out, which keeps a
            // role without a value apart from one holding an empty text.
            for (int role : {int(Qt::EditRole), int(Qt::BackgroundRole), int(Qt::ForegroundRole), int(Qt::FontRole)}) {
                const QVariant value = cell.data(role);
                if (value.isValid())
                    text += QStringLiteral("{%1:%2}").arg(role).arg(value.toString());
            }
        }
        texts << text;
    }
    return texts.join(QLatin1Char('|'));
}

// Writes a row before its children and indents each level by two spaces, so the grouping can be
// read from the text. Children are looked up below column 0, the column Qt's tree models use as
// parent by convention.
void ChainRecordTest::dumpTree(const QAbstractItemModel& model, const QModelIndex& parent, const QString& indent,
                               bool full)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        m_record << indent + cells(model, index, full);
        if (model.hasChildren(index))
            dumpTree(model, index, indent + QStringLiteral("  "), full);
    }
}

// Called after every step with full set to false, which stops after the view, counts, footer and
// statistics. Only the final call also writes the inner proxy, the grouping model, the source rows
// and the acknowledgement lists, since doing so at each step would make the record far longer.
void ChainRecordTest::dumpState(bool full)
{
    AlarmsProxyModel* inner = m_view->inner();
    m_record << QStringLiteral("-- view");
    QStringList headers;
    for (int section = 0; section < m_view->columnCount(); ++section)
        headers << m_view->headerData(section, Qt::Horizontal).toString();
    m_record << headers.join(QLatin1Char('|'));
    dumpTree(*m_view, QModelIndex(), QString(), full);
    m_record << QStringLiteral("-- counts total %1 shown %2 not acknowledged %3 filter '%4'")
                    .arg(m_view->getTotalAlarmsCount())
                    .arg(m_view->getAlarmsCount())
                    .arg(m_view->getUnacknowledgedAlarmsCount())
                    .arg(m_view->getActiveFilterName());
    m_record << QStringLiteral("-- footer ") + mapText(m_view->composeFooterData());
    for (FilterStatistics* statistics : qAsConst(m_saved))
        m_record << QStringLiteral("-- statistics ") + statisticsText(*statistics);
    if (!full)
        return;
    // The inner proxy and the grouping model are written with all roles even if the view's rows
    // agree. This shows at which stage of the chain a difference arises.
    if (inner) {
        m_record << QStringLiteral("-- inner proxy");
        dumpTree(*inner, QModelIndex(), QString(), true);
    }
    m_record << QStringLiteral("-- grouping model");
    dumpTree(*m_view->groupingModel(), QModelIndex(), QString(), true);
    m_record << QStringLiteral("-- alarm model rows");
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_record << m_model->getAlarmAtRow(row)->toString();
    m_record << QStringLiteral("-- held alarms %1").arg(m_model->getAlarmMap().size());
    // Alarms are named by time and index in the order returned, so a changed order counts as a
    // difference. The second list below adds two more properties of each entry.
    QStringList acknowledged;
    for (const QVariant& data : m_view->getForAcknowledgement(AlarmsProxyModel::All, nullptr)) {
        const QVariantMap map = data.toMap();
        acknowledged << map.value(PropertyId::AlarmTime).toString() + QLatin1Char('/') +
                            map.value(PropertyId::Index).toString();
    }
    m_record << QStringLiteral("-- for acknowledgement ") + acknowledged.join(QLatin1Char(' '));
    QStringList gone;
    for (const QVariant& data : m_view->getForAcknowledgement(AlarmsProxyModel::AllGone, nullptr)) {
        const QVariantMap map = data.toMap();
        gone << map.value(PropertyId::AlarmTime).toString() + QLatin1Char('/') + map.value(PropertyId::Index).toString() +
                    QLatin1Char('/') + map.value(PropertyId::ThisToAck).toString() + QLatin1Char('/') +
                    map.value(PropertyId::NoPartnerData).toString();
    }
    m_record << QStringLiteral("-- gone for acknowledgement ") + gone.join(QLatin1Char(' '));
}

// The log is cleared before the action and the signal lines after they have been copied, so each
// block belongs to one step. A signal emitted between two steps stays in its recorder and appears
// in the next block, so work that changes the models belongs inside the action.
void ChainRecordTest::step(const QString& name, const std::function<void()>& action)
{
    m_log.clear();
    action();
    m_record << QStringLiteral("== ") + name;
    for (const auto& entry : qAsConst(m_signals)) {
        m_record << QStringLiteral("-- signals of ") + entry.first;
        m_record << entry.second->m_lines;
        entry.second->m_lines.clear();
    }
    // Messages are fetched by severity, so all warnings come before the critical ones whatever
    // their order in time. Messages logged by the dumpState() call below are dropped by the next
    // step's clear().
    for (int severity : {int(MsgLoggerEnums::Warning), int(MsgLoggerEnums::Critical)}) {
        for (const QString& message : m_log.messages(static_cast<MsgLoggerEnums::LogSeverity>(severity)))
            m_record << QStringLiteral("-- log %1 ").arg(severity) + message;
    }
    dumpState(false);
}

void ChainRecordTest::chainOutputIsUnchanged()
{
    // With a fixed seed the generator yields the same numbers in each run. A draw added or removed
    // anywhere in the script shifts all later ones and so changes the rest of the record.
    m_random.seed(37);
    // Owns the view if a failed check leaves the function early. Declared before the statistics
    // and recorders, it is destroyed after them, so they are gone before the view is.
    QObject owner;
    m_view = new ChainProxy(chainConfiguration(), &owner);
    m_model = m_view->getAlarmsModel();
    QVERIFY(m_view->connectToSystem(QStringLiteral("Sys")));
    QVERIFY(m_view->connectToSystem(QStringLiteral("Sys2")));
    QVERIFY(sim::waitForIdle());
    // Delivers events still queued from connecting the systems, so that they do not turn up later
    // in the middle of a recorded step.
    QCoreApplication::processEvents();

    // Saved filters counted on the same model, for the systems of the view.
    const QStringList saved{
        QStringLiteral(R"([{"include": true, "filters": [{"filter": {"valueId": "Priority", "numbers": ">50"}}]}])"),
        QStringLiteral(R"([{"include": true, "filters": [{"filter": {"valueId": "Text", "pattern": "Pressure*"}}]}])"),
        QStringLiteral(R"([{"include": true, "filters": [{"filter": {"valueId": "Abbreviation", "pattern": "H*"}}]},
                           {"include": false, "filters": [{"filter": {"valueId": "Text", "pattern": "*north*"}}]}])")};
    std::vector<std::unique_ptr<FilterStatistics>> statistics;
    for (int index = 0; index < saved.size(); ++index) {
        const QString name = QStringLiteral("saved %1").arg(index + 1);
        statistics.emplace_back(new FilterStatistics(&m_log, name, filter(name, saved.at(index)), false));
        statistics.back()->setMirror(m_view);
        statistics.back()->setModel(m_model);
        m_saved << statistics.back().get();
    }

    QVERIFY(m_view->applyFilters(
                      filter(QStringLiteral("view"),
                             QStringLiteral(R"([{"include": true, "filters": [{"filter": {"valueId": "Priority", "numbers": ">30"}}]},
                           {"include": false, "filters": [{"filter": {"valueId": "Text", "pattern": "*maintenance*"}}]}])")),
                      true)
                .isEmpty());
    m_view->setQuickFilter(quickFilter(QStringLiteral("pump")));
    QString error;
    QVERIFY2(m_view->applyUserSettings(groupedSettings(&m_log, {QStringLiteral("Priority")}), error), qPrintable(error));
    m_view->setSort({QSharedPointer<SortingColumn>::create(&m_log, QStringLiteral("Prio"), false),
                     QSharedPointer<SortingColumn>::create(&m_log, QStringLiteral("Time"), true)});
    m_view->viewFooterUpdated(Constants::getFilterStatisticsMap().keys());

    AlarmsProxyModel* inner = m_view->inner();
    GroupingAlarmsProxyModel* grouping = m_view->groupingModel();
    QVERIFY(inner && grouping);
    std::vector<std::unique_ptr<LineLog>> records;
    // Takes ownership of the recorder, registers it under its heading and returns it, so that the
    // caller can connect further signals to the same log.
    auto record = [&](const QString& name, LineLog* log) {
        records.emplace_back(log);
        m_signals << qMakePair(name, log);
        return log;
    };
    LineLog* modelRecord = record(QStringLiteral("alarm model"), new SignalRecord(m_model.data()));
    connect(m_model.data(), &AlarmsModel::updateBatchCompleted, modelRecord,
            [modelRecord] { modelRecord->m_lines << QStringLiteral("batch completed"); });
    connect(m_model.data(), &AlarmsModel::oldColumnSetHasChanged, modelRecord,
            [modelRecord] { modelRecord->m_lines << QStringLiteral("old columns"); });
    record(QStringLiteral("inner proxy"), new ProxyRecord(inner));
    LineLog* groupingRecord = record(QStringLiteral("grouping model"), new SignalRecord(grouping));
    connect(grouping, &GroupingAlarmsProxyModel::newAlarmAppended, groupingRecord,
            [groupingRecord](const QVariantMap& data, const QModelIndex& index) {
                groupingRecord->m_lines << QStringLiteral("new alarm %1 %2").arg(indexPath(index), mapText(data));
            });
    record(QStringLiteral("view"), new ProxyRecord(m_view));
    for (FilterStatistics* counted : qAsConst(m_saved)) {
        LineLog* statisticsRecord = record(counted->m_name, new LineLog);
        connect(counted, &FilterStatistics::changed, statisticsRecord,
                [statisticsRecord](const FilterStatistics* source) {
                    statisticsRecord->m_lines << QStringLiteral("changed ") + statisticsText(*source);
                });
    }
    // Each tester is a child of the model it watches and goes away with it, so no pointer is kept.
    // They are created after the recorders and so are connected after them.
    for (QAbstractItemModel* checked : QList<QAbstractItemModel*>{m_model.data(), inner, grouping, m_view})
        new QAbstractItemModelTester(checked, ModelCheck::reporting(), checked);

    // The empty action writes the state before any alarm is fed, which gives the later steps a
    // starting point.
    step(QStringLiteral("set up"), [] {});

    // The present alarms, a quarter of them with comments, some acknowledged.
    QList<QSharedPointer<AlarmInstance>> present;
    QList<AlarmSpec> presentSpecs;
    for (int number = 0; number < 90; ++number) {
        const AlarmSpec spec = randomSpec(1000 + number * 10);
        // Kept because later steps build updates of the same alarms from these specs. They stay as
        // first drawn: a later step copies a spec and does not store its changes here.
        presentSpecs << spec;
        present << alarm(spec, randomValues());
    }
    step(QStringLiteral("load"), [&] { feed(*m_view, present); });

    step(QStringLiteral("new alarms"), [&] {
        QList<QSharedPointer<AlarmInstance>> fresh;
        for (int number = 0; number < 15; ++number)
            fresh << alarm(randomSpec(2000 + number * 3), randomValues());
        feed(*m_view, fresh);
    });

    // Went halves with the came halves that now name them: a came alarm that is still
    // to be acknowledged stays with its went half, an acknowledged one goes with it.
    step(QStringLiteral("went alarms"), [&] {
        QList<QSharedPointer<AlarmInstance>> went;
        for (int number = 0; number < 12; ++number) {
            // Picks alarms 3, 10 and so on up to 80. The next two steps use offsets 1 and 5 with
            // the same stride of 7, so these three steps never touch the same alarm.
            AlarmSpec came = presentSpecs.at(number * 7 + 3);
            const int wentSecond = 3000 + number;
            came.partner(wentSecond);
            // The copy keeps element, priority and colours, and the line below replaces time and
            // partner so that the halves name each other. For number 0 the came half at second
            // 1030 names 3000, and the went half at 3000 names 1030 with the came half's index.
            AlarmSpec wentSpec = came;
            wentSpec.went().at(wentSecond).partner(came.second, came.index);
            wentSpec.index = 0;
            wentSpec.ackable = false;
            const QVariantMap values = randomValues();
            went << alarm(came, values) << alarm(wentSpec, values);
        }
        feed(*m_view, went);
    });

    step(QStringLiteral("acknowledgements"), [&] {
        QList<QSharedPointer<AlarmInstance>> acknowledged;
        for (int number = 0; number < 12; ++number) {
            AlarmSpec spec = presentSpecs.at(number * 7 + 1);
            spec.acknowledged();
            // Holds for numbers 0, 3, 6 and 9, so four of the twelve acknowledged alarms take this
            // variant and eight do not.
            if (number % 3 == 0)
                spec.deletedWhenAcknowledged();
            acknowledged << alarm(spec, randomValues());
        }
        feed(*m_view, acknowledged);
    });

    step(QStringLiteral("changed values"), [&] {
        QList<QSharedPointer<AlarmInstance>> changed;
        for (int number = 0; number < 12; ++number) {
            AlarmSpec spec = presentSpecs.at(number * 7 + 5);
            // Odd numbers change the priority as well: 20 becomes 40, 40 becomes 60, 60 becomes
            // 80, and 80 goes back to 40. As the view is grouped by priority, these alarms also
            // change their group, while even numbers only get new values.
            if (number % 2)
                spec.prio(spec.priority == 80 ? 40 : spec.priority + 20);
            changed << alarm(spec, randomValues());
        }
        feed(*m_view, changed);
    });

    // Values that extension plug-ins deliver later change held alarms in place.
    step(QStringLiteral("extended properties"), [&] {
        for (int number = 0; number < 6; ++number) {
            // Counts rows of the alarm model, not entries of presentSpecs: rows 2, 11, 20, 29, 38
            // and 47, so at least 48 rows must be present here.
            const QSharedPointer<AlarmInstance> held = m_model->getAlarmAtRow(number * 9 + 2);
            QVERIFY(held);
            PropertiesSet values(&m_log, Constants::Online);
            values.setProperty(PropertyId::Priority, number % 2 ? 80 : 40, Qt::DisplayRole, false);
            values.setProperty(PropertyId::Text, QStringLiteral("Pressure extended %1").arg(number), Qt::DisplayRole,
                               false);
            values.setProperty(PropertyId::AlertColor, QStringLiteral("green"), Qt::DisplayRole, false);
            // The slot is called by name and returns before the step goes on, so its signals fall
            // into this block. invokeMethod() returns false if no such method takes these argument
            // types. A failed QVERIFY leaves only this lambda; the test function runs on with the
            // failure noted.
            QVERIFY(QMetaObject::invokeMethod(m_model.data(), "applyExtendedProperties", Qt::DirectConnection,
                                              Q_ARG(QList<AlarmIdent>, QList<AlarmIdent>{held->getIdent()}),
                                              Q_ARG(PropertiesSet, values)));
        }
    });

    // Live values of the elements, each shared by every alarm of its element.
    auto liveValues = [&](int round) {
        const AlarmMap held = m_model->getAlarmMap();
        // Sorted by element name, so the running number of an element below comes from its name
        // and not from the order of its alarms.
        QMap<QString, QList<AlarmIdent>> byElement;
        for (auto it = held.constBegin(); it != held.constEnd(); ++it)
            byElement[it.key().getFullName(Qt::DisplayRole).toString()] << it.key();
        int number = 0;
        for (auto it = byElement.constBegin(); it != byElement.constEnd(); ++it, ++number) {
            // The values are chosen so that the order changes between rounds. Elements 0 to 3 get
            // 3.5, 0.5, 7.5 and 4.5 in round 1, and 6.5, 3.5, 0.5 and 7.5 in round 2. As 7 and 10
            // share no factor, up to ten elements get different values.
            const double value = (number * 7 + round * 3) % 10 + 0.5;
            QVERIFY(QMetaObject::invokeMethod(m_model.data(), "newLiveDpeValue", Qt::DirectConnection,
                                              Q_ARG(QList<AlarmIdent>, it.value()), Q_ARG(QVariant, value),
                                              Q_ARG(QString, QString::number(value, 'f', 2)),
                                              Q_ARG(QDateTime, QDateTime::fromSecsSinceEpoch(5000 + round))));
        }
        QVERIFY(QMetaObject::invokeMethod(m_model.data(), "updateLiveValuesBatchDone", Qt::DirectConnection));
    };
    step(QStringLiteral("live values"), [&] { liveValues(1); });

    step(QStringLiteral("sorted by live value"), [&] {
        m_view->setSort({QSharedPointer<SortingColumn>::create(&m_log, QStringLiteral("Live"), false),
                         QSharedPointer<SortingColumn>::create(&m_log, QStringLiteral("Text"), true)});
    });
    // The first round ran while the view was sorted by priority and time. This one runs while it
    // is sorted by the live value itself, so the new values affect the order of the rows.
    step(QStringLiteral("live values again"), [&] { liveValues(2); });
    step(QStringLiteral("sorted by text"), [&] {
        m_view->setSort({QSharedPointer<SortingColumn>::create(&m_log, QStringLiteral("Text"), true),
                         QSharedPointer<SortingColumn>::create(&m_log, QStringLiteral("Came time"), false)});
    });
    step(QStringLiteral("header click"), [&] { m_view->modifySort(2, true); });

    // "pump", "pump2" and "pump2.a" each extend the text before, while "Level" below does not. The
    // steps thus cover both a narrowed filter and one that has to bring back rows hidden before.
    step(QStringLiteral("quick filter grows"), [&] { m_view->setQuickFilter(quickFilter(QStringLiteral("pump2"))); });
    step(QStringLiteral("quick filter grows again"),
         [&] { m_view->setQuickFilter(quickFilter(QStringLiteral("pump2.a"))); });
    step(QStringLiteral("quick filter changes"), [&] { m_view->setQuickFilter(quickFilter(QStringLiteral("Level"))); });
    step(QStringLiteral("new alarms while filtered"), [&] {
        QList<QSharedPointer<AlarmInstance>> fresh;
        for (int number = 0; number < 8; ++number)
            fresh << alarm(randomSpec(4000 + number), randomValues());
        feed(*m_view, fresh);
    });
    step(QStringLiteral("quick filter cleared"), [&] { m_view->setQuickFilter(quickFilter(QString())); });

    step(QStringLiteral("one row per pair"), [&] { m_view->setSingleRowPerPair(true); });
    step(QStringLiteral("went alarms in pair mode"), [&] {
        QList<QSharedPointer<AlarmInstance>> went;
        for (int number = 0; number < 6; ++number) {
            // Picks alarms 4, 15, 26, 37, 48 and 59. Some were changed by earlier steps: 15 was
            // acknowledged, 26 got a new priority and 59 already has a went half, so pair mode
            // also meets such alarms again.
            AlarmSpec came = presentSpecs.at(number * 11 + 4);
            const int wentSecond = 6000 + number;
            came.partner(wentSecond);
            AlarmSpec wentSpec = came;
            wentSpec.went().at(wentSecond).partner(came.second, came.index);
            wentSpec.index = 0;
            went << alarm(came, randomValues()) << alarm(wentSpec, randomValues());
        }
        feed(*m_view, went);
    });
    step(QStringLiteral("all rows again"), [&] { m_view->setSingleRowPerPair(false); });

    step(QStringLiteral("other filter"), [&] {
        m_view->applyFilters(filter(QStringLiteral("other"),
                                    QStringLiteral(R"([{"include": true, "filters": [{"filter": {"valueId": "Priority", "numbers": ">50"}}]}])")),
                             true);
    });
    step(QStringLiteral("system disconnected"), [&] { m_view->disconnectFromSystem(QStringLiteral("Sys2")); });

    m_record << QStringLiteral("== final state");
    dumpState(true);

    // Everything is released before the comparison, because a failed check below returns at once.
    // The statistics let go of the model first; then each list of plain pointers is emptied before
    // the container owning the objects, and the recorders go before the view so that its
    // destruction reaches no slot of theirs.
    for (FilterStatistics* counted : qAsConst(m_saved))
        counted->setModel(QSharedPointer<AlarmsModel>());
    m_saved.clear();
    statistics.clear();
    m_signals.clear();
    records.clear();
    m_model.clear();
    delete m_view;
    m_view = nullptr;

    const QString recordPath = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/data/chainrecord.txt");
    // Unset, 0 or a text that is not a number all count as 0 and lead to the comparison, so "yes"
    // would not write the file.
    if (qEnvironmentVariableIntValue("CHAINRECORD_WRITE")) {
        QFile file(recordPath);
        QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text), qPrintable(recordPath));
        file.write(m_record.join(QLatin1Char('\n')).toUtf8() + '\n');
        // Writing the record is never a passed check.
        QFAIL(qPrintable(QStringLiteral("record written to %1: review its changes before it is committed, "
                                        "then run the test without CHAINRECORD_WRITE")
                             .arg(recordPath)));
    }
    QFile file(QFINDTESTDATA("data/chainrecord.txt"));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), "no record; CHAINRECORD_WRITE=1 writes one");
    const QStringList expected = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The lines are joined and split again because one entry, such as a log message, may itself
    // contain line breaks. Empty lines are dropped on both sides, which also removes the one after
    // the final line break of the file.
    const QStringList actual = m_record.join(QLatin1Char('\n')).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString section;
    // Stops at the end of the shorter text and reports just the first difference, since one
    // changed step usually alters much of what follows. The section heading comes from the
    // expected text and tells in which step the difference lies.
    for (int line = 0; line < qMin(expected.size(), actual.size()); ++line) {
        if (expected.at(line).startsWith(QLatin1String("== ")))
            section = expected.at(line);
        if (expected.at(line) != actual.at(line)) {
            const QString text = QStringLiteral("first difference at line %1 (%2):\nexpected: %3\nactual:   %4")
                                     .arg(line + 1)
                                     .arg(section, expected.at(line), actual.at(line));
            QFAIL(qPrintable(text));
        }
    }
    // Catches the case where one text is merely the beginning of the other, which the loop above
    // cannot see.
    QCOMPARE(actual.size(), expected.size());
}

int main(int argc, char** argv)
{
    // Alarm times are shown in local time: the record is made in one zone.
    qputenv("TZ", "UTC");
    QCoreApplication application(argc, argv);
    ChainRecordTest test;
    // QTEST_MAIN would normally do this. With a main() of its own the program has to set the
    // source path itself, which QFINDTESTDATA uses when it looks for the record.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chainrecord.moc"
