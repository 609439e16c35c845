/*
 * Holds alarms as a flat Qt table and keeps it in step with an alarm source: m_alarms has them by
 * identity, m_rows the shown ones by position. Updates enter at updateAlarms(), wait in
 * m_updateBuffer if a blocking time is set, and are then judged together with their partners by
 * analyzeAlarm(). The verdicts are queued and carried out as removals, then insertions, then
 * change signals. An alarm held without a row has row number -1. Consumers register first and then
 * ask for whole systems or data point lists, which the model joins into requests to the source.
 */
#include "AlarmsModel.h"

#include "AbstractAlarmSource.h"
#include "FilterStatistics.h"
#include "LiveValuesSource.h"
#include "MsgLoggingMessage.h"
#include "PropertyId.h"

#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <functional>

namespace {
// Higher rows first.
bool compareAlarmRows(const QSharedPointer<AlarmInstance>& a, const QSharedPointer<AlarmInstance>& b)
{
    return a->getRow() > b->getRow();
}

bool isOfSystem(const AlarmIdent& ident, const QString& system)
{
    return ident.getSystemName(Qt::DisplayRole).toString() == system;
}

QString threadText()
{
    return QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()));
}

// Counts a change of the rows under way for as long as it lives, or until released.
class ApplyingChanges
{
public:
    explicit ApplyingChanges(int& depth) : m_depth(depth) { ++m_depth; }
    ~ApplyingChanges() { release(); }
    ApplyingChanges(const ApplyingChanges&) = delete;
    ApplyingChanges& operator=(const ApplyingChanges&) = delete;
    // Lowers the count once, however often it is called: m_held makes the destructor do nothing
    // after an early release.
    void release()
    {
        if (m_held) {
            --m_depth;
            m_held = false;
        }
    }

private:
    int& m_depth;
    bool m_held = true;
};
}

// ---- creation ----------------------------------------------------------------------------

QSharedPointer<AlarmsModel> AlarmsModel::getInstance(const AlarmModelConfiguration& configuration,
                                                     const QueryFilterParams& params, Constants::SourceMode mode)
{
    const QSharedPointer<AbstractAlarmSource> source = AbstractAlarmSource::getInstance(mode, configuration, params);
    if (source) {
        const QSharedPointer<AlarmsModel> shared = source->getTarget(configuration);
        if (shared)
            return shared;
    }
    QSharedPointer<AlarmsModel> model(new AlarmsModel(configuration, nullptr));
    // Without a source the model is still returned, empty: getSourceMode() then answers None,
    // getSourceState() Invalid, and connect requests fail.
    if (source) {
        source->addTarget(model);
        model->m_source = source;
    }
    return model;
}

AlarmsModel::AlarmsModel(const AlarmModelConfiguration& configuration, QObject* parent)
    : QAbstractTableModel(parent)
    , SystemConnectionsControl(&configuration)
    , m_configuration(configuration)
    , m_liveValuesSource(new LiveValuesSource(m_configuration, nullptr))
    , m_colorUsage(&m_configuration)
    , m_bufferedCount(0)
    , m_removeFirst(-1)
    , m_removeLast(-1)
    , m_liveValueColumn(-1)
    , m_liveUpdatedCount(0)
{
    // The configuration handed in may be a caller's temporary: log through the own copy.
    addLogProducer(&m_configuration);
    removeLogProducer(&configuration);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "[AlarmsModel::AlarmsModel] this " << MsgLoggingMessage::addressText(this);

    m_alarmProps = m_configuration.getAllAlarmProps();
    // Finds the first live value column. When there is none the index stays -1; no live values are
    // then requested for new rows, and arriving ones are dropped.
    for (int column = 0; column < m_alarmProps.size(); ++column) {
        if (m_alarmProps.at(column).m_id == PropertyId::LiveDpeValue) {
            m_liveValueColumn = column;
            break;
        }
    }
    // Far enough in the past that the first updateAlarms() finds the blocking time used up and
    // applies its alarms at once instead of leaving them to the timer.
    m_lastBatchTime = QDateTime::currentDateTime().addYears(-10);
    if (m_configuration.m_blockingTime != 0) {
        connect(&m_bufferTimer, &QTimer::timeout, this, &AlarmsModel::timerTick);
        m_bufferTimer.setSingleShot(false);
        m_bufferTimer.start(m_configuration.m_blockingTime);
    }
    // The slot is given as text, so a changed name or parameter list of applyExtendedProperties()
    // still compiles and shows only at run time, as a connection that fails.
    m_configuration.connectPluginSignals(this, SLOT(applyExtendedProperties(QList<AlarmIdent>, PropertiesSet)));
    connect(m_liveValuesSource.data(), &LiveValuesSource::updatePeriodGone, this, &AlarmsModel::updatePeriodGone);
    connect(m_liveValuesSource.data(), &LiveValuesSource::liveValueArrived, this, &AlarmsModel::newLiveDpeValue);
    connect(m_liveValuesSource.data(), &LiveValuesSource::updateBatchDone, this,
            &AlarmsModel::updateLiveValuesBatchDone);
}

AlarmsModel::~AlarmsModel()
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "[AlarmsModel::~AlarmsModel] this " << MsgLoggingMessage::addressText(this);
    dropNotices(this);
}

// ---- item model -------------------------------------------------------------------------

QModelIndex AlarmsModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int AlarmsModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children. Answering the row
    // count there would show the same rows again below each cell.
    const int count = parent.isValid() ? 0 : m_rows.size();
    MSG_LOG(this, MsgLoggerEnums::Debug) << "rowCount() returns " << count;
    return count;
}

int AlarmsModel::columnCount(const QModelIndex&) const
{
    return m_alarmProps.size();
}

QVariant AlarmsModel::data(const QModelIndex& index, int role) const
{
    const int column = index.column();
    const int row = index.row();
    if (column < 0 || column >= m_alarmProps.size() || row < 0 || row >= m_rows.size())
        return QVariant();
    const QSharedPointer<AlarmInstance>& alarm = m_rows.at(row);
    if (!alarm)
        return QVariant();
    const AlarmProp& prop = m_alarmProps.at(column);
    // The internal id of the index carries the value source. createIndexForMapping() puts it
    // there; an index from plain createIndex(row, column) has 0.
    return data(alarm, prop.m_id, static_cast<int>(index.internalId()), role, prop.m_isOld);
}

QVariant AlarmsModel::data(const QSharedPointer<AlarmInstance>& alarm, const QString& propertyId, int valueSource,
                           int role, bool old) const
{
    // This extra role is answered from the identity, whatever the property, and has to come before
    // the range check below, which turns away everything above Qt::UserRole. The alarm must not be
    // null; data(index, role) tests that before it calls.
    if (role == Qt::UserRole + 1)
        return alarm->getIdent().dpExists();
    // Alarms hold values of the item data roles only; any other number (views and
    // testers ask for -1) has none and is no valid Qt::ItemDataRole.
    if (role < 0 || role > Qt::UserRole)
        return QVariant();
    return alarm->getProperty(valueSource, propertyId, static_cast<Qt::ItemDataRole>(role), old);
}

QVariant AlarmsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section >= 0 && section < m_alarmProps.size())
        return m_alarmProps.at(section).m_id;
    return QStringLiteral("#%1").arg(section);
}

QModelIndex AlarmsModel::createIndexForMapping(int row, int column, Constants::ValueSource valueSource)
{
    return createIndex(row, column, static_cast<quintptr>(valueSource));
}

int AlarmsModel::getColumnIndex(const QSharedPointer<AlarmsModelColumn>& column) const
{
    if (!column)
        return -1;
    // Property id and old flag must both match, since one property can have two columns, one for
    // the current and one for the old value.
    for (int index = 0; index < m_alarmProps.size(); ++index) {
        const AlarmProp& prop = m_alarmProps.at(index);
        if (prop.m_id == column->m_id && prop.m_isOld == column->m_old)
            return index;
    }
    return -1;
}

QSharedPointer<AlarmInstance> AlarmsModel::getAlarmAtRow(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QSharedPointer<AlarmInstance>();
}

// Spares the copy of the shared pointer. The reference points into m_rows and must not be used
// after the rows change; getAlarmAtRow() serves callers that hold an alarm longer. Outside the
// rows it refers to a static null pointer, so the result needs a test.
const QSharedPointer<AlarmInstance>& AlarmsModel::alarmRefAtRow(int row) const
{
    static const QSharedPointer<AlarmInstance> none;
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : none;
}

QSharedPointer<AlarmInstance> AlarmsModel::getAlarmByIdent(const AlarmIdent& ident) const
{
    return m_alarms.value(ident);
}

bool AlarmsModel::isHiddenPartOfPair(const QSharedPointer<AlarmInstance>& alarm) const
{
    if (!alarm->isHiddenPartOfPair())
        return false;
    // Only a went half that has a row stands for the pair: one held without a row
    // ("keepUnmatched") shows nothing, so the came half keeps its own row.
    const auto partner = m_alarms.constFind(alarm->getPartnerIdent());
    return partner != m_alarms.constEnd() && partner.value() && partner.value()->getRow() >= 0;
}

QVector<AlarmProp> AlarmsModel::getAlarmProperties() const
{
    return m_alarmProps;
}

QString AlarmsModel::instanceTypeName() const
{
    return QStringLiteral("AlarmsModel");
}

void AlarmsModel::setColorEngine(QSharedPointer<ColorUsageCounter> engine)
{
    m_colorUsage.setFinalTarget(engine);
}

// ---- source access ----------------------------------------------------------------------

Constants::SourceMode AlarmsModel::getSourceMode() const
{
    return m_source ? m_source->getSourceMode() : Constants::None;
}

Constants::SourceState AlarmsModel::getSourceState() const
{
    return m_source ? m_source->getState() : Constants::Invalid;
}

QMap<QString, QVariant> AlarmsModel::getSourceStatistics() const
{
    return m_source ? m_source->getStatistics() : QMap<QString, QVariant>();
}

void AlarmsModel::abortSourceQuery() const
{
    if (m_source)
        m_source->abortQuery();
}

QueryFilterParams AlarmsModel::getQueryFilterParams() const
{
    return m_source ? m_source->getQueryFilterParams() : QueryFilterParams();
}

void AlarmsModel::setQueryFilterParams(const QString& key, const QStringList& arguments)
{
    NoticeHold hold;
    if (m_source)
        m_source->setQueryFilterParams(key, arguments);
}

QString AlarmsModel::validateArchiveQueryParms(const QDateTime& start, const QDateTime& end) const
{
    if (!m_source)
        return QString();
    return m_source->validateArchiveQueryParms(start, end, m_configuration.m_sourceConfig.m_archiveSource);
}

bool AlarmsModel::isUseOldMetaData() const
{
    return m_source && m_source->getQueryBuilder() && m_source->getQueryBuilder()->m_useOldMetaData &&
           getSourceMode() == Constants::ArchiveOracle;
}

QMap<QString, bool> AlarmsModel::getOldColumnPropertyIds() const
{
    return getSourceMode() == Constants::ArchiveOracle ? m_oldValueColumns : QMap<QString, bool>();
}

void AlarmsModel::newSourceState(Constants::SourceState state)
{
    emit sourceStateChanged(state);
}

void AlarmsModel::newSourceCounts(unsigned nArrived, unsigned nProcessed)
{
    emit sourceCountsChanged(nArrived, nProcessed);
}

// Emits nothing itself: both callers enclose it in beginResetModel() and endResetModel(), and
// views would keep stale indexes without that. The colour counts have to be given back while
// m_alarms is still filled.
void AlarmsModel::clearAlarms()
{
    // The dropped alarms no longer use their colours, and alarms buffered before the
    // reset must not come back after it.
    for (const QSharedPointer<AlarmInstance>& alarm : qAsConst(m_alarms))
        modifyColorUsage(alarm);
    {
        QMutexLocker lock(&m_bufferMutex);
        m_updateBuffer.clear();
        m_bufferedCount = 0;
    }
    m_alarms.clear();
    m_rows.clear();
    m_keptEntries.clear();
    m_rowsToNotify.clear();
    m_rowsToRemove.clear();
    m_rowsToAppend.clear();
    m_liveUpdatedCount = 0;
    m_liveChangedAlarms.clear();
    m_systemsAwaitingState.clear();
}

// Candidates are the old-value columns for which no alarm has yet been found whose old value
// matters. processAlarmsToAppend() moves them to m_oldValueColumns as alarms prove them, so the
// caller clears both sets before this refill.
void AlarmsModel::fillOldValueCandidates()
{
    if (!m_source || !m_source->getQueryBuilder() || !m_source->getQueryBuilder()->m_useOldMetaData)
        return;
    for (const AlarmProp& prop : qAsConst(m_alarmProps)) {
        if (prop.m_isOld)
            m_oldValueCandidates.insert(prop.m_id, true);
    }
}

void AlarmsModel::applySourceAndFilter(const SourceAndFilter& filter)
{
    if (!m_source)
        return;
    if (m_source->newFilterWillResetData(filter)) {
        ApplyingChanges applying(m_applyingChanges);
        beginResetModel();
        clearAlarms();
        const bool hadOldColumns = !m_oldValueColumns.isEmpty();
        m_oldValueColumns.clear();
        m_oldValueCandidates.clear();
        fillOldValueCandidates();
        endResetModel();
        if (hadOldColumns)
            emit oldColumnSetHasChanged();
    }
    // Comes after the reset, so that alarms delivered during this call land in the emptied model
    // and are not cleared again.
    m_source->applyFilter(filter);
}

// Changing the mode exchanges the source and drops what the model holds; the same mode does
// nothing. self has to be the shared pointer that owns this model, because the source takes a
// shared pointer as target and a second, independent one made from this would delete the model
// twice.
void AlarmsModel::setSourceMode(Constants::SourceMode mode, const QueryFilterParams& params,
                                QSharedPointer<AlarmsModel>& self)
{
    if (mode == getSourceMode())
        return;
    ApplyingChanges applying(m_applyingChanges);
    beginResetModel();
    // Keeps the old source alive until the function returns, so that assigning m_source cannot
    // destroy it in the middle of the reset.
    const QSharedPointer<AbstractAlarmSource> previous = m_source;
    m_source = AbstractAlarmSource::getInstance(mode, m_configuration, params);
    if (m_source)
        m_source->addTarget(self);
    clearAlarms();
    m_oldValueCandidates.clear();
    const bool hadOldColumns = !m_oldValueColumns.isEmpty();
    m_oldValueColumns.clear();
    // The qualified call bypasses the model's own removeConnectedSystem(), which would also pass
    // the loss on to the consumers.
    for (const QString& system : getConnectedSystems())
        SystemConnectionsControl::removeConnectedSystem(system);
    endResetModel();
    if (hadOldColumns)
        emit oldColumnSetHasChanged();
}

// ---- update processing -------------------------------------------------------------------

void AlarmsModel::updateAlarms(const AlarmMap& alarms, bool copy)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "AlarmsModel::updateAlarms(): start from " << threadText();
    // With a blocking time of 500, a call 200 ms after the last batch leaves its alarms in the
    // buffer for the timer, while one 600 ms after it applies the whole buffer at once, older
    // waiting alarms included. Copies are made on the way into the buffer, so the buffered path
    // asks for none later.
    if (m_configuration.m_blockingTime == 0) {
        updateAlarmsImmediately(alarms, copy);
    } else {
        addAlarmsToBuffer(alarms, copy);
        if (m_lastBatchTime.msecsTo(QDateTime::currentDateTime()) >= m_configuration.m_blockingTime)
            updateAlarmsImmediately(takeUpdateBuffer(), false);
    }
    // The request covers the alarms just handed in, whether applied or still buffered;
    // applyExtendedProperties() looks in both places for them. pending is not read afterwards.
    AlarmMap pending;
    m_configuration.queryExtendedProperties(getSourceMode(), alarms, pending);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "AlarmsModel::updateAlarms(): finish from " << threadText();
}

// A newer alarm replaces a waiting one of the same identity, so only its last state within a
// period is applied. m_bufferedCount counts arrivals instead: three alarms sent twice add 6 there
// and leave 3 in the map.
void AlarmsModel::addAlarmsToBuffer(const AlarmMap& alarms, bool copy)
{
    QMutexLocker lock(&m_bufferMutex);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "AlarmsModel::addAlarmsToBuffer(): start from " << threadText();
    m_bufferedCount += alarms.size();
    for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it)
        m_updateBuffer.insert(it.key(), copy ? QSharedPointer<AlarmInstance>(new AlarmInstance(*it.value())) : it.value());
    MSG_LOG(this, MsgLoggerEnums::Debug) << "AlarmsModel::addAlarmsToBuffer(): finish from " << threadText();
}

// Swaps the buffer out under the lock and leaves it empty. The batch is then worked through
// without the lock, so new alarms can be buffered meanwhile.
AlarmMap AlarmsModel::takeUpdateBuffer()
{
    QMutexLocker lock(&m_bufferMutex);
    AlarmMap buffered;
    buffered.swap(m_updateBuffer);
    return buffered;
}

int AlarmsModel::updateBufferSize()
{
    QMutexLocker lock(&m_bufferMutex);
    return m_updateBuffer.size();
}

void AlarmsModel::timerTick()
{
    const int size = updateBufferSize();
    MSG_LOG(this, MsgLoggerEnums::Debug) << "AlarmsModel::timerTick(" << size << "): start from " << threadText();
    if (size > 0) {
        const QDateTime start = QDateTime::currentDateTime();
        MSG_LOG(this, MsgLoggerEnums::Debug) << "timerTick: " << size << ", total " << m_bufferedCount << ", time "
                                             << m_lastBatchTime.msecsTo(start);
        m_bufferedCount = 0;
        MSG_LOG(this, MsgLoggerEnums::Debug) << "AlarmsModel::timerTick(" << size << "): process from "
                                             << threadText();
        updateAlarmsImmediately(takeUpdateBuffer(), false);
        MSG_LOG(this, MsgLoggerEnums::Debug) << "Finish alarms from buffer: " << size << ", spent "
                                             << start.msecsTo(m_lastBatchTime);
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "AlarmsModel::timerTick(" << size << "): finish from " << threadText();
}

// Judges each alarm together with its partner and queues the row removals, insertions and
// notifications; the three process functions then carry them out in contiguous ranges.
// Replacements in place and alarms without a row are changed in m_alarms and m_rows right away.
// With copy false the instances passed in become the model's own.
void AlarmsModel::updateAlarmsImmediately(const AlarmMap& alarms, bool copy)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "AlarmsModel::updateAlarmsImmediately(): start from " << threadText();
    ApplyingChanges applying(m_applyingChanges);
    AlarmMap processed;
    // Every alarm's result is applied once per batch, also when it is met again as
    // the partner of a later alarm.
    QMap<AlarmIdent, bool> applied;
    for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it) {
        const QSharedPointer<AlarmInstance>& alarm = it.value();
        MSG_LOG(this, MsgLoggerEnums::Debug) << alarm->toString();
        if (processed.contains(it.key())) {
            MSG_LOG(this, MsgLoggerEnums::Debug) << "skip as already processed";
            continue;
        }
        bool partnerHeld = false;
        // A partner found in the same batch is also marked as processed, so that the pair is
        // judged once and the test above skips the partner when the loop reaches it.
        const QSharedPointer<AlarmInstance> partner =
            findPartner(alarm->getPartnerIdent(), alarms, processed, partnerHeld);
        bool keepAlarm = false;
        bool keepPartner = false;
        analyzeAlarm(alarm, partner, keepAlarm, keepPartner);
        const QSharedPointer<AlarmInstance> existing = m_alarms.value(it.key());
        MSG_LOG(this, MsgLoggerEnums::Debug)
            << "Applying result for alarm: addAlarm " << (keepAlarm ? 1 : 0)
            << (existing ? " exists in model" : " does not exist in model");
        applyAnalysisResult(alarm, existing, keepAlarm, copy);
        applied.insert(it.key(), true);
        if (!partner)
            continue;
        MSG_LOG(this, MsgLoggerEnums::Debug) << "Applying result for partner: addPartner " << (keepPartner ? 1 : 0);
        const AlarmIdent& partnerIdent = partner->getIdent();
        // A partner from the batch is new data and is applied like the alarm itself. One the model
        // holds already needs a step only when it has to go: it is then passed as the existing
        // alarm, with no new one. A held partner that stays is left as it is, apart from a
        // notification addPartnerToNotify() may have queued.
        if (applied.contains(partnerIdent)) {
            MSG_LOG(this, MsgLoggerEnums::Debug) << "partner already applied in this batch";
        } else if (!partnerHeld) {
            applyAnalysisResult(partner, m_alarms.value(partnerIdent), keepPartner, copy);
            applied.insert(partnerIdent, true);
        } else if (!keepPartner) {
            applyAnalysisResult(QSharedPointer<AlarmInstance>(), partner, false, copy);
            applied.insert(partnerIdent, true);
        }
    }
    // The order matters. Queued removals name rows by their present numbers, so they come before
    // anything is appended; appended rows start at the size left over; changes come last because
    // they look up the rows alarms have after both steps.
    processAlarmsToRemove();
    processAlarmsToAppend();
    processAlarmsToModify();
    // Released before the signal, so that a directly connected receiver does not find this batch
    // still counted as under way.
    applying.release();
    emit updateBatchCompleted();
    m_lastBatchTime = QDateTime::currentDateTime();
    MSG_LOG(this, MsgLoggerEnums::Debug) << "AlarmsModel::updateAlarmsImmediately(): finish from " << threadText();
}

// The batch is searched before m_alarms, since a partner there is newer than the one held.
// partnerHeld is written only when a partner is found, so the caller presets it to false. An
// invalid partner identity means there is no partner.
QSharedPointer<AlarmInstance> AlarmsModel::findPartner(const AlarmIdent& partnerIdent, const AlarmMap& batch,
                                                       AlarmMap& processed, bool& partnerHeld) const
{
    if (!partnerIdent.isValid())
        return QSharedPointer<AlarmInstance>();
    const auto inBatch = batch.constFind(partnerIdent);
    if (inBatch != batch.constEnd()) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "partner found in new data";
        partnerHeld = false;
        processed.insert(partnerIdent, inBatch.value());
        return inBatch.value();
    }
    const QSharedPointer<AlarmInstance> held = m_alarms.value(partnerIdent);
    if (held) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "partner found in old data";
        partnerHeld = true;
    }
    return held;
}

// Decides which halves of a pair stay. Direction true is the came half, false the went half, as
// the log texts show. An ordinary pair, neither half obsolete, goes once neither needs
// acknowledgement: a came alarm and its went partner, both without need, end with keepAlarm and
// keepPartner false. If either still needs it, both stay true.
void AlarmsModel::analyzeAlarm(const QSharedPointer<AlarmInstance>& alarm,
                               const QSharedPointer<AlarmInstance>& partner, bool& keepAlarm,
                               bool& keepPartner) const
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "analyzing alarm " << alarm->toString();
    MSG_LOG(this, MsgLoggerEnums::Debug) << "     partner is "
                                         << (partner ? partner->toString() : QStringLiteral("NULL"));
    keepAlarm = !alarm->getObsolete();
    keepPartner = partner && !partner->getObsolete();
    if (!keepAlarm) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "Skipping obsolete alarm";
        if (!keepPartner)
            return;
        MSG_LOG(this, MsgLoggerEnums::Debug) << "analysing partner...";
        // With the alarm out, the partner is judged as if it were alone. The nested call has no
        // partner of its own, so the recursion ends after one level.
        bool keepAlone = false;
        bool unused = false;
        analyzeAlarm(partner, QSharedPointer<AlarmInstance>(), keepAlone, unused);
        keepPartner = keepAlone;
        return;
    }
    // Sum alarms are judged without looking at acknowledgement: a went half with destination 0, on
    // either side, takes both with it.
    if (alarm->getProperty(PropertyId::Sum, Qt::DisplayRole, false).toBool()) {
        if (!alarm->getDirection() && alarm->getDestination() == 0) {
            MSG_LOG(this, MsgLoggerEnums::Debug) << "Sum alarm: WENT with zero _dest";
            keepAlarm = keepPartner = false;
        } else if (partner && !partner->getDirection() && partner->getDestination() == 0) {
            MSG_LOG(this, MsgLoggerEnums::Debug) << "Partner of sum alarm: WENT with zero _dest";
            keepAlarm = keepPartner = false;
        }
        return;
    }
    // A came alarm with no kept went partner: the partner is missing, obsolete or itself a came
    // alarm. Such an alarm goes only with acknowledgement type 0 and nothing left to acknowledge;
    // with any other type it stays even when nothing is left. The verdict for the partner is not
    // changed here.
    if (alarm->getDirection() && (!keepPartner || partner->getDirection())) {
        if (alarm->getProperty(PropertyId::AckType, Qt::DisplayRole, false).toInt() == 0 && alarm->isAckNotNeeded()) {
            MSG_LOG(this, MsgLoggerEnums::Debug)
                << "CAME alarm with (_ack_type == ACKNOWLEDGEMENT_DELETES) already acknowledged";
            keepAlarm = false;
            if (partner) {
                MSG_LOG(this, MsgLoggerEnums::Critical)
                    << "partner for acknowledged alarm with (_ack_type == ACKNOWLEDGEMENT_DELETES) found, alarm"
                    << alarm->toString() << ", partner " << partner->toString();
            }
        }
        return;
    }
    // From here the alarm is a went alarm, or a came alarm whose went partner is kept. While the
    // alarm itself needs acknowledgement, the earlier verdict for both stands.
    if (!alarm->isAckNotNeeded())
        return;
    if (!partner) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "Alarm doesn't need acknowledgement, no partner";
        keepAlarm = false;
        return;
    }
    // The partner of a went alarm may be obsolete here. keepPartner is then false already, yet a
    // need for acknowledgement on that partner still keeps the alarm.
    if (!partner->isAckNotNeeded())
        return;
    MSG_LOG(this, MsgLoggerEnums::Debug) << "Both alarm and partner don't need acknowledgement";
    keepAlarm = keepPartner = false;
}

// Turns a verdict into queue entries and map changes. alarm may be null when keep is false,
// because then only existing is touched; existing is null when the model does not hold the
// identity. A discarded alarm that was not held leaves no trace.
void AlarmsModel::applyAnalysisResult(const QSharedPointer<AlarmInstance>& alarm,
                                      const QSharedPointer<AlarmInstance>& existing, bool keep, bool copy)
{
    if (keep) {
        // An alarm stores its model and row number, so an instance another model goes on using has
        // to be copied: otherwise both would write their own row into it.
        const QSharedPointer<AlarmInstance> taken = copy ? QSharedPointer<AlarmInstance>(new AlarmInstance(*alarm)) : alarm;
        taken->setModel(this);
        // The replacement would otherwise lose the live value already read for this identity.
        if (existing)
            taken->takeLiveValueOf(*existing);
        if (m_configuration.alarmMatchesEmbeddedFilters(taken))
            addAlarmMatchingFilter(taken, existing);
        else
            addAlarmNotMatchingFilter(taken, existing);
        return;
    }
    if (!existing)
        return;
    // The colours are given back here, at the decision. removeRowRange() does not touch the
    // counts, so each route into m_rowsToRemove has to settle them itself.
    modifyColorUsage(existing);
    const bool hadRow = existing->getRow() >= 0;
    // Without a row there is nothing to announce to views, so the entry goes at once. With a row
    // it stays in m_alarms until processAlarmsToRemove() takes the row out.
    if (!hadRow) {
        m_alarms.remove(existing->getIdent());
        MSG_LOG(this, MsgLoggerEnums::Debug) << "Remove existing without row number";
    } else {
        m_rowsToRemove.append(existing);
        MSG_LOG(this, MsgLoggerEnums::Debug) << "Remove existing with row number";
    }
    addPartnerToNotify(existing, hadRow);
}

void AlarmsModel::addAlarmMatchingFilter(const QSharedPointer<AlarmInstance>& alarm,
                                         const QSharedPointer<AlarmInstance>& existing)
{
    modifyColorUsage(alarm, existing);
    // A row comes when the identity is new or was held without one. Otherwise the alarm takes over
    // the existing row number and place in m_rows, so views see a changed row instead of a removal
    // and an insertion.
    const bool rowComes = !existing || existing->getRow() < 0;
    if (!rowComes) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "Replacing existing alarm";
        const int row = existing->getRow();
        alarm->setRow(row);
        alarm->takeTimeTextOf(*existing);
        m_alarms.insert(alarm->getIdent(), alarm);
        m_rows[row] = alarm;
        m_rowsToNotify.insert(alarm->getIdent(), true);
    } else {
        if (existing) {
            MSG_LOG(this, MsgLoggerEnums::Debug) << "New alarm matches filter, existing does not";
        } else {
            MSG_LOG(this, MsgLoggerEnums::Debug) << "Adding new alarm matching filter";
        }
        // Not entered in m_alarms yet: processAlarmsToAppend() does that together with the row,
        // between the signals views need.
        m_rowsToAppend.append(alarm);
    }
    addPartnerToNotify(alarm, rowComes);
}

void AlarmsModel::addAlarmNotMatchingFilter(const QSharedPointer<AlarmInstance>& alarm,
                                            const QSharedPointer<AlarmInstance>& existing)
{
    // Unmatched alarms stay in m_alarms with row -1, so that a later update or a partner can still
    // find them.
    if (m_configuration.m_keepUnmatched) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "Adding new alarm not matching filter";
        modifyColorUsage(alarm, existing);
        const bool rowGoes = existing && existing->getRow() >= 0;
        if (rowGoes) {
            // The new instance goes into m_alarms below under the same identity. This entry tells
            // removeRowRange() to take out the old row and leave the map entry alone.
            m_keptEntries.insert(existing->getIdent(), true);
            m_rowsToRemove.append(existing);
        }
        alarm->setRow(-1);
        m_alarms.insert(alarm->getIdent(), alarm);
        addPartnerToNotify(alarm, rowGoes);
        return;
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "Alarm doesn't match filter, not keeping unmatched";
    if (!existing)
        return;
    modifyColorUsage(existing);
    const bool rowGoes = existing->getRow() >= 0;
    if (!rowGoes)
        m_alarms.remove(existing->getIdent());
    else
        m_rowsToRemove.append(existing);
    addPartnerToNotify(existing, rowGoes);
}

// The identity queued need not be held: processAlarmsToModify() passes over one without a row.
void AlarmsModel::addPartnerToNotify(const QSharedPointer<AlarmInstance>& alarm, bool rowComesOrGoes)
{
    // Whether one-row-per-pair views hide the partner depends on this alarm's row:
    // when the row comes or goes, the partner's row is tested again by every view
    // and count, whatever "notifyPartner" says.
    if ((m_configuration.m_notifyPartner || rowComesOrGoes) && alarm->getPartnerIdent().isValid())
        m_rowsToNotify.insert(alarm->getPartnerIdent(), true);
}

// Moves one colour property from the replaced alarm to its replacement. Equal names need no step,
// since one user leaves and one comes.
void AlarmsModel::modifyColorUsage(const QSharedPointer<AlarmInstance>& alarm,
                                   const QSharedPointer<AlarmInstance>& existing, const QString& propertyId)
{
    const QString oldColor = existing->getProperty(propertyId, Qt::DisplayRole, false).toString();
    const QString newColor = alarm->getProperty(propertyId, Qt::DisplayRole, false).toString();
    if (oldColor == newColor)
        return;
    m_colorUsage.decrementColorUsage(oldColor);
    m_colorUsage.incrementColorUsage(newColor);
}

void AlarmsModel::modifyColorUsage(const QSharedPointer<AlarmInstance>& alarm,
                                   const QSharedPointer<AlarmInstance>& existing)
{
    if (existing) {
        modifyColorUsage(alarm, existing, PropertyId::AlertColor);
        modifyColorUsage(alarm, existing, PropertyId::AlertForeColor);
        return;
    }
    m_colorUsage.incrementColorUsage(alarm->getProperty(PropertyId::AlertColor, Qt::DisplayRole, false).toString());
    m_colorUsage.incrementColorUsage(
        alarm->getProperty(PropertyId::AlertForeColor, Qt::DisplayRole, false).toString());
}

// The overloads differ in direction: this one gives up both colours of an alarm that goes, while
// the two-argument one takes colours for an alarm that comes, or exchanges them when it replaces
// another. The counts stay right only if an alarm leaving the model passes here once.
void AlarmsModel::modifyColorUsage(const QSharedPointer<AlarmInstance>& alarm)
{
    m_colorUsage.decrementColorUsage(alarm->getProperty(PropertyId::AlertColor, Qt::DisplayRole, false).toString());
    m_colorUsage.decrementColorUsage(
        alarm->getProperty(PropertyId::AlertForeColor, Qt::DisplayRole, false).toString());
}

// Works from the highest row down, so that taking rows out does not shift those still to go, and
// joins neighbours into one range. With rows 3, 6 and 7 queued of 10, the loop sees 7, 6, 3: 7
// opens a range, 6 extends it to 6...7, and 3 does not adjoin, so 6...7 is removed and 3 opens the
// next range, removed after the loop.
void AlarmsModel::processAlarmsToRemove()
{
    if (m_rowsToRemove.isEmpty())
        return;
    MSG_LOG(this, MsgLoggerEnums::Debug) << "Number of rows to remove " << m_rowsToRemove.size() << " out of "
                                         << m_rows.size();
    if (m_rowsToRemove.size() > 1)
        std::sort(m_rowsToRemove.begin(), m_rowsToRemove.end(), compareAlarmRows);
    m_removeFirst = m_removeLast = -1;
    int renumberFrom = -1;
    int previousRow = -1;
    for (const QSharedPointer<AlarmInstance>& alarm : qAsConst(m_rowsToRemove)) {
        const int row = alarm->getRow();
        // Each existing row goes once: an alarm queued twice, or one that names a row
        // it does not hold, is skipped.
        if (row == previousRow)
            continue;
        if (row < 0 || row >= m_rows.size()) {
            MSG_LOG(this, MsgLoggerEnums::Critical) << "Time to crash: last " << row << " of " << m_rows.size();
            continue;
        }
        if (m_rows.at(row) != alarm) {
            MSG_LOG(this, MsgLoggerEnums::Critical) << "INTERNAL: row " << row << " holds another alarm than "
                                                    << alarm->getIdent().toString();
            continue;
        }
        previousRow = row;
        m_rowsToNotify.remove(alarm->getIdent());
        if (m_removeFirst < 0) {
            m_removeFirst = m_removeLast = row;
        } else if (m_removeFirst == row + 1) {
            m_removeFirst = row;
        } else {
            removeRowRange();
            m_removeFirst = m_removeLast = row;
        }
        // Rows come in descending order, so the last value is the lowest row removed; only rows
        // from there on have moved. With 3, 6 and 7 gone from 10 rows, 3 to 6 get new numbers and
        // 0 to 2 keep theirs.
        renumberFrom = row;
    }
    if (m_removeFirst >= 0) {
        removeRowRange();
        MSG_LOG(this, MsgLoggerEnums::Debug) << "Renumbering rows " << renumberFrom << "..." << m_rows.size();
        for (int row = m_rows.size() - 1; row >= renumberFrom; --row)
            m_rows.at(row)->setRow(row);
    }
    m_removeFirst = m_removeLast = -1;
    m_rowsToRemove.clear();
    // Valid for one pass only: a leftover entry would keep an alarm in m_alarms after a later
    // removal of its row.
    m_keptEntries.clear();
}

// Expects m_removeFirst and m_removeLast to name existing rows, both ends included. Alarms behind
// the range keep their former numbers until the caller renumbers them after the last range.
void AlarmsModel::removeRowRange()
{
    const int first = m_removeFirst;
    const int last = m_removeLast;
    MSG_LOG(this, MsgLoggerEnums::Debug) << "Removing range " << first << "..." << last << ", total remaining "
                                         << m_rows.size();
    beginRemoveRows(QModelIndex(), first, last);
    for (int row = last; row >= first; --row) {
        const QSharedPointer<AlarmInstance>& alarm = m_rows.at(row);
        if (!m_keptEntries.contains(alarm->getIdent()))
            m_alarms.remove(alarm->getIdent());
        // Others may still hold this instance; -1 marks that it has no row any more, which the
        // tests of getRow() in this class rely on.
        alarm->setRow(-1);
    }
    m_rows.remove(first, last - first + 1);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "removeRowRange(" << first << ", " << last << "): result map "
                                         << m_alarms.size() << ", vector " << m_rows.size();
    endRemoveRows();
}

void AlarmsModel::processAlarmsToAppend()
{
    if (m_rowsToAppend.isEmpty())
        return;
    // A sorting view places the new rows among the others: values changed since the
    // last signal must be in their places first.
    signalLiveValueChanges();
    // New rows go to the end: with 5 rows held and 3 queued, first is 5 and last is 7. Qt requires
    // the range to be announced before m_rows grows, and the rows appended have to match it
    // exactly.
    const int first = m_rows.size();
    const int last = first + m_rowsToAppend.size() - 1;
    MSG_LOG(this, MsgLoggerEnums::Debug) << "before calling beginInsertRows: " << first << " - " << last;
    beginInsertRows(QModelIndex(), first, last);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "after calling beginInsertRows";
    const int oldColumnCount = m_oldValueColumns.size();
    // The mode test comes first because it also proves m_source: getSourceMode() answers None
    // without a source.
    bool checkOldValues = getSourceMode() == Constants::ArchiveOracle && m_source->getQueryBuilder() &&
                          m_source->getQueryBuilder()->m_useOldMetaData && !m_oldValueCandidates.isEmpty();
    const bool readLiveValues = m_liveValueColumn != -1 && m_configuration.m_liveValuesTriggerType != 0;
    int row = first;
    for (const QSharedPointer<AlarmInstance>& alarm : qAsConst(m_rowsToAppend)) {
        // The insertion itself makes views read the row, so a change signal queued for it is
        // dropped.
        m_rowsToNotify.remove(alarm->getIdent());
        alarm->setRow(row++);
        m_alarms.insert(alarm->getIdent(), alarm);
        m_rows.append(alarm);
        // An old-value column needs only one alarm for which it matters. Once found it moves from
        // the candidates to the columns, and when no candidate is left the rest of the batch is
        // not searched.
        if (checkOldValues) {
            QMap<QString, bool> found;
            if (alarm->checkIfOldValuesMatter(m_oldValueCandidates, found)) {
                for (auto id = found.constBegin(); id != found.constEnd(); ++id) {
                    m_oldValueCandidates.remove(id.key());
                    m_oldValueColumns.insert(id.key(), true);
                }
            }
            checkOldValues = !m_oldValueCandidates.isEmpty();
        }
        if (readLiveValues)
            m_liveValuesSource->addRequest(alarm->getIdent());
    }
    m_rowsToAppend.clear();
    MSG_LOG(this, MsgLoggerEnums::Debug) << "before calling endInsertRows";
    endInsertRows();
    MSG_LOG(this, MsgLoggerEnums::Debug) << "after calling endInsertRows: map " << m_alarms.size() << ", array "
                                         << m_rows.size();
    if (m_oldValueColumns.size() != oldColumnCount)
        emit oldColumnSetHasChanged();
}

// Turns the queued identities into one signal per run of neighbouring rows. Rows 9, 8, 7 and 3
// give two: 7 to 9, then 3 to 3. The run detection needs each row once, which holds because
// identities are unique keys and no two held alarms share a row.
void AlarmsModel::processAlarmsToModify()
{
    // A sorting view places the changed rows among the others: values changed since
    // the last signal must be in their places first.
    if (!m_rowsToNotify.isEmpty())
        signalLiveValueChanges();
    // The rows of the held alarms, highest first.
    QVector<int> changed;
    changed.reserve(m_rowsToNotify.size());
    for (auto it = m_rowsToNotify.constBegin(); it != m_rowsToNotify.constEnd(); ++it) {
        const auto held = m_alarms.constFind(it.key());
        if (held != m_alarms.constEnd() && held.value() && held.value()->getRow() >= 0)
            changed.append(held.value()->getRow());
    }
    m_rowsToNotify.clear();
    std::sort(changed.begin(), changed.end(), std::greater<int>());
    const int lastColumn = m_alarmProps.size() - 1;
    int index = 0;
    while (index < changed.size()) {
        const int highest = changed.at(index);
        int lowest = highest;
        while (++index < changed.size() && changed.at(index) == lowest - 1)
            --lowest;
        // An empty role list tells views that any role may have changed.
        emit dataChanged(createIndex(lowest, 0), createIndex(highest, lastColumn), QVector<int>());
    }
}

// Takes every alarm as kept, without looking for partners or at acknowledgement; the embedded
// filters still decide about the row. Nothing is copied, so the instances passed in become the
// model's own.
void AlarmsModel::updateAlarmsBypassAnalyze(const AlarmMap& alarms)
{
    // An identity held already replaces the held alarm (in its row, or by a removal
    // when it fails the embedded filters): it never gets a second row.
    ApplyingChanges applying(m_applyingChanges);
    for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it)
        applyAnalysisResult(it.value(), m_alarms.value(it.key()), true, false);
    processAlarmsToRemove();
    processAlarmsToAppend();
    processAlarmsToModify();
    applying.release();
    // With delayed post-filtering nothing is asked for here, matching applyExtendedProperties(),
    // which ignores answers in that case.
    if (!m_source || !m_source->isRequireDelayedPostFiltering()) {
        AlarmMap pending;
        m_configuration.queryExtendedProperties(getSourceMode(), alarms, pending);
    }
}

void AlarmsModel::applyExtendedProperties(const QList<AlarmIdent>& alarmIds, const PropertiesSet& alarmValues)
{
    if (m_source && m_source->isRequireDelayedPostFiltering())
        return;
    signalLiveValueChanges();
    for (const AlarmIdent& ident : alarmIds) {
        {
            // The buffered instance is looked at first, because it is due to replace the held one
            // when its batch comes; it is not shown yet, so it needs no signal. The block ends the
            // lock before dataChanged is emitted, so receivers do not run under it.
            QMutexLocker lock(&m_bufferMutex);
            const QSharedPointer<AlarmInstance> buffered = m_updateBuffer.value(ident);
            if (buffered) {
                buffered->copyProperties(alarmValues);
                continue;
            }
        }
        const QSharedPointer<AlarmInstance> held = m_alarms.value(ident);
        if (!held)
            continue;
        held->copyProperties(alarmValues);
        if (held->getRow() >= 0)
            emit dataChanged(createIndex(held->getRow(), 0), createIndex(held->getRow(), m_alarmProps.size() - 1),
                             QVector<int>());
    }
}

// The first answer for an awaited system counts as its full state and replaces what is held. The
// wait ends with it, and later answers for the system are merged as ordinary updates.
void AlarmsModel::updateSystemState(const QString& system, const AlarmMap& alarms, bool copy)
{
    if (!m_systemsAwaitingState.remove(system)) {
        updateAlarms(alarms, copy);
        return;
    }
    replaceSystemState(system, alarms, AlarmMap(), copy);
}

void AlarmsModel::awaitSystemState(const QString& system)
{
    m_systemsAwaitingState.insert(system);
}

// Puts a system's state in place of what the model holds of it. Alarms missing from both maps go
// first, then the given ones are taken over: with alarms 1 and 2 shown and a state of 2 and 3,
// alarm 1 loses its row, 2 is updated in its row and 3 is appended, as far as analysis and filters
// keep them.
void AlarmsModel::replaceSystemState(const QString& system, const AlarmMap& held, const AlarmMap& buffered,
                                     bool copy)
{
    ApplyingChanges applying(m_applyingChanges);
    m_systemsAwaitingState.remove(system);
    // What waits of the system is older than its state.
    dropBufferedAlarmsOf(system);
    // What the model holds of the system and the state does not hold goes; what both
    // hold stays in its row and takes the state's values.
    const AlarmMap current = m_alarms;
    // Runs over a copy, since applyAnalysisResult() takes alarms without a row out of m_alarms at
    // once, which would upset an iteration over the map itself.
    for (auto it = current.constBegin(); it != current.constEnd(); ++it) {
        if (!held.contains(it.key()) && !buffered.contains(it.key()) && isOfSystem(it.key(), system))
            applyAnalysisResult(QSharedPointer<AlarmInstance>(), it.value(), false, false);
    }
    // Done here because takeAlarms() may have nothing to apply at once, and the queued removals
    // would then wait for some later batch.
    processAlarmsToRemove();
    processAlarmsToModify();
    takeAlarms(held, buffered, copy);
    // A batch applied inside takeAlarms() sends its own signal while this change is still counted,
    // so the signal is sent again once the count is lowered.
    applying.release();
    emit updateBatchCompleted();
}

void AlarmsModel::dropBufferedAlarmsOf(const QString& system)
{
    QMutexLocker lock(&m_bufferMutex);
    for (auto it = m_updateBuffer.begin(); it != m_updateBuffer.end();) {
        if (isOfSystem(it.key(), system))
            it = m_updateBuffer.erase(it);
        else
            ++it;
    }
}

void AlarmsModel::removeSystem(const QString& system, bool dropConnection)
{
    ApplyingChanges applying(m_applyingChanges);
    m_systemsAwaitingState.remove(system);
    // Alarms without a row are erased on the spot. The others are only queued and stay in the map
    // until removeRowRange() takes them out, so the iterator just moves on.
    for (auto it = m_alarms.begin(); it != m_alarms.end();) {
        const QSharedPointer<AlarmInstance> alarm = it.value();
        if (!isOfSystem(alarm->getIdent(), system)) {
            ++it;
            continue;
        }
        modifyColorUsage(alarm);
        if (alarm->getRow() < 0) {
            it = m_alarms.erase(it);
        } else {
            m_rowsToRemove.append(alarm);
            ++it;
        }
    }
    // Alarms of the system still waiting for the update period go as well.
    dropBufferedAlarmsOf(system);
    processAlarmsToRemove();
    applying.release();
    if (dropConnection)
        removeConnectedSystem(system);
}

void AlarmsModel::connectionEnded(const QString& system, bool whole)
{
    removeSystem(system, whole);
    announceServedLists();
}

void AlarmsModel::connectionRenewed(const QString& system, bool whole)
{
    if (whole)
        addConnectedSystem(system);
    announceServedLists();
}

void AlarmsModel::announceServedLists()
{
    // Works on a copy of the keys, because a consumer may change its own list while it is being
    // told.
    const QList<SystemConnectionsControl*> consumers = m_consumerLists.keys();
    for (SystemConnectionsControl* consumer : consumers)
        consumer->servedListChanged();
}

QMap<SystemConnectionsControl*, QStringList> AlarmsModel::servedLists() const
{
    QMap<SystemConnectionsControl*, QStringList> served;
    for (auto it = m_consumerLists.constBegin(); it != m_consumerLists.constEnd(); ++it)
        served.insert(it.key(), getServedDpNames(it.key()));
    return served;
}

// Records which data points each consumer is served, for comparison in the destructor, so it must
// be declared before the change it is to watch. Where a NoticeHold is declared earlier, the
// comparison runs while that hold still exists, as locals are destroyed in reverse order.
AlarmsModel::ServedListsWatch::ServedListsWatch(AlarmsModel& model)
    : m_model(model), m_before(model.servedLists())
{
}

AlarmsModel::ServedListsWatch::~ServedListsWatch()
{
    const QMap<SystemConnectionsControl*, QStringList> now = m_model.servedLists();
    // A consumer without an earlier entry is compared against an empty list, so it hears only if
    // something is served to it now. The second test skips a consumer whose list was dropped while
    // another was being told.
    for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
        if (m_before.value(it.key()) != it.value() && m_model.m_consumerLists.contains(it.key()))
            it.key()->servedListChanged();
    }
}

QStringList AlarmsModel::getServedDpNames(const SystemConnectionsControl* consumer) const
{
    const auto list = m_consumerLists.constFind(const_cast<SystemConnectionsControl*>(consumer));
    if (list == m_consumerLists.constEnd() || !m_source)
        return QStringList();
    return m_source->servedDataPoints(this, list.value());
}

bool AlarmsModel::isServedWhole(const QString& system) const
{
    return m_source && m_source->servesSystemWhole(this, system);
}

void AlarmsModel::awaitReturnOf(SystemConnectionsControl* consumer, const QString& system)
{
    if (m_source && m_consumers.contains(consumer))
        m_source->awaitReturnOf(this, system);
}

void AlarmsModel::copyAlarmsOfSystemFromOther(const AlarmsModel& other, const QString& system)
{
    addConnectedSystem(system);
    takeSystemStateOf(other, system);
}

void AlarmsModel::takeSystemStateOf(const AlarmsModel& other, const QString& system)
{
    // The other model's alarms of the system are the system's state: they replace what
    // this model holds of it. Alarms of other systems stay out, since this model may not
    // hold those.
    const auto ofSystem = [&system](const AlarmMap& alarms) {
        AlarmMap selected;
        for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it) {
            if (isOfSystem(it.key(), system))
                selected.insert(it.key(), it.value());
        }
        return selected;
    };
    const AlarmMap held = ofSystem(other.m_alarms);
    AlarmMap buffered;
    {
        // Only the selection runs under the other model's lock, which is released before
        // replaceSystemState() locks this model's buffer.
        QMutexLocker lock(&other.m_bufferMutex);
        buffered = ofSystem(other.m_updateBuffer);
    }
    replaceSystemState(system, held, buffered, true);
}

void AlarmsModel::takeAlarms(const AlarmMap& held, const AlarmMap& buffered, bool copy)
{
    // What the other model shows is shown here at once, not after an update period; what
    // waits there for its period waits here, and is announced when it comes.
    if (!held.isEmpty()) {
        updateAlarmsImmediately(held, copy);
        AlarmMap pending;
        m_configuration.queryExtendedProperties(getSourceMode(), held, pending);
    }
    // Without a blocking time there is no timer to empty the buffer, so alarms that wait in the
    // other model have to be applied directly here.
    if (m_configuration.m_blockingTime == 0)
        updateAlarms(buffered, copy);
    else if (!buffered.isEmpty())
        addAlarmsToBuffer(buffered, copy);
}

// Bridges the time until the source first answers: a system's alarms are taken over only if its
// first answer is outstanding and this model holds nothing of it. If the other model has alarms of
// two systems and one of them is already answered here, only those of the second are copied.
void AlarmsModel::takeOverAlarmsOf(const AlarmsModel& other)
{
    if (&other == this || !m_source || getSourceMode() != Constants::Online ||
        other.getSourceMode() != Constants::Online)
        return;
    // The systems the source is still to serve this model, of which it holds nothing:
    // their first answers replace what is taken.
    QMap<QString, bool> systems;
    // Decides once per system, at its first alarm, and remembers the answer for the system's
    // remaining alarms, held and buffered alike.
    const auto take = [this, &systems](const AlarmIdent& ident) {
        const QString system = ident.getSystemName(Qt::DisplayRole).toString();
        auto known = systems.find(system);
        if (known == systems.end())
            known = systems.insert(system, m_source->awaitsFirstAnswer(this, system) && !holdsAlarmsOf(system));
        return known.value();
    };
    AlarmMap held;
    for (auto it = other.m_alarms.constBegin(); it != other.m_alarms.constEnd(); ++it) {
        if (take(it.key()))
            held.insert(it.key(), it.value());
    }
    AlarmMap buffered;
    {
        QMutexLocker lock(&other.m_bufferMutex);
        for (auto it = other.m_updateBuffer.constBegin(); it != other.m_updateBuffer.constEnd(); ++it) {
            if (take(it.key()))
                buffered.insert(it.key(), it.value());
        }
    }
    // Marks the taken systems, so that updateSystemState() replaces the borrowed alarms with the
    // first answer instead of merging the two, which could leave alarms behind that the answer no
    // longer contains.
    for (auto it = systems.constBegin(); it != systems.constEnd(); ++it) {
        if (it.value())
            m_systemsAwaitingState.insert(it.key());
    }
    takeAlarms(held, buffered, true);
}

bool AlarmsModel::holdsAlarmsOf(const QString& system) const
{
    const auto ofSystem = [&system](const AlarmMap& alarms) {
        return std::any_of(alarms.keyBegin(), alarms.keyEnd(),
                           [&system](const AlarmIdent& ident) { return isOfSystem(ident, system); });
    };
    if (ofSystem(m_alarms))
        return true;
    // Buffered alarms count as held, since they enter the model with the next batch; the lock is
    // taken only when m_alarms gave no answer.
    QMutexLocker lock(&m_bufferMutex);
    return ofSystem(m_updateBuffer);
}

void AlarmsModel::debugPrintCounts() const
{
    int attributes = 0;
    for (const QSharedPointer<AlarmInstance>& alarm : m_alarms)
        attributes += alarm->size();
    MSG_LOG(this, MsgLoggerEnums::Warning) << "model contains " << m_alarms.size() << " alarms with " << attributes
                                           << " attributes";
}

// Checks the rule the row handling rests on: the alarm at position n of m_rows carries row number
// n. Mismatches are logged, not repaired.
void AlarmsModel::checkRowNumbering()
{
    for (int row = m_rows.size() - 1; row >= 0; --row) {
        const int number = m_rows.at(row)->getRow();
        if (number != row) {
            MSG_LOG(this, MsgLoggerEnums::Critical) << "Row mismatch at " << row << ": alarm contains " << number;
        }
    }
}

// ---- consumers and connections -----------------------------------------------------------

void AlarmsModel::addConsumer(SystemConnectionsControl* consumer)
{
    if (m_consumers.contains(consumer)) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Adding already registered consumer for AlarmsModel";
    }
    addLogProducer(consumer);
    m_consumers.insert(consumer, true);
}

// Gives up the consumer's list and wishes before its registration, because disconnectFromDps()
// turns down unknown consumers. The last consumer to leave also takes the model off its source.
void AlarmsModel::removeConsumer(SystemConnectionsControl* consumer)
{
    if (!m_consumers.contains(consumer)) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Request to remove unregistered consumer for AlarmsModel";
        return;
    }
    NoticeHold hold;
    // The consumer gives up its data point list and what it wanted: nothing stays open
    // for a party that is gone. What it only counted is another party's (a view's
    // statistics go with a display setting, which gives nothing up).
    if (m_consumerLists.contains(consumer))
        disconnectFromDps(consumer);
    for (const QString& system : consumer->getWantedSystems())
        disconnectFromSystem(consumer, system);
    removeLogProducer(consumer);
    m_consumers.remove(consumer);
    // A source that no longer holds the model (it left it on the way to another mode)
    // has nothing to give up for it.
    if (m_consumers.isEmpty() && m_source && m_source->findTarget(this))
        m_source->removeTarget(this);
}

// Moves registration and data point list to another consumer without asking the source: the joined
// list stays the same as long as the receiving consumer has no list of its own, which would be
// overwritten.
void AlarmsModel::handOverConsumer(SystemConnectionsControl* from, SystemConnectionsControl* to)
{
    if (!m_consumers.contains(to))
        addConsumer(to);
    const auto list = m_consumerLists.find(from);
    if (list != m_consumerLists.end()) {
        m_consumerLists.insert(to, list.value());
        m_consumerLists.erase(list);
    }
    if (m_consumers.remove(from) > 0)
        removeLogProducer(from);
}

bool AlarmsModel::hasConsumer(const SystemConnectionsControl* consumer) const
{
    return m_consumers.contains(const_cast<SystemConnectionsControl*>(consumer));
}

bool AlarmsModel::connectToSystem(SystemConnectionsControl* consumer, const QString& system)
{
    if (!m_consumers.contains(consumer)) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Request for connection to system " << system
                                                << " from unknown consumer of AlarmsModel";
        return false;
    }
    NoticeHold hold;
    // The wish is noted before the source is asked and remains if the request fails;
    // disconnectFromSystem() clears it later.
    setAutoConnection(system, Connect);
    // The source serves a system it serves already without asking the platform; one
    // whose connection ended it asks for again. A new connection of the whole system may
    // serve a part of a list that was not served: its consumer hears of it.
    const ServedListsWatch watch(*this);
    if (!m_source || !m_source->connectToSystem(this, system))
        return false;
    // Taken while its system is down (or a renewal waits for its next try): counted once
    // the source's renewal serves it.
    if (!isServedWhole(system))
        return true;
    // Connected already: only this consumer hears of it.
    if (!addConnectedSystem(system) && isSystemConnected(system))
        consumer->addConnectedSystem(system);
    return true;
}

// One refused system does not stop the others: false means that at least one was refused or that
// there is no source, and consumers may still have been told of those that are served.
bool AlarmsModel::connectToSystems(SystemConnectionsControl* consumer, const QStringList& systems)
{
    if (!m_consumers.contains(consumer)) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Request for connection to systems "
                                                << systems.join(QLatin1Char(' '))
                                                << " from unknown consumer of AlarmsModel";
        return false;
    }
    NoticeHold hold;
    // The source decides for each system whether it serves it already or asks for it (a
    // connection that ended is renewed); each system it serves is counted, whatever it
    // answers for the others.
    bool connected = m_source != nullptr;
    const ServedListsWatch watch(*this);
    for (const QString& system : systems) {
        setAutoConnection(system, Connect);
        if (!m_source || !m_source->connectToSystem(this, system)) {
            connected = false;
            continue;
        }
        if (!isServedWhole(system))
            continue;
        // Connected already: only this consumer hears of it.
        if (!addConnectedSystem(system) && isSystemConnected(system))
            consumer->addConnectedSystem(system);
    }
    return connected;
}

// The source is given one list for the whole model, so the consumers' lists are joined without
// repeats: "a, b" and "b, c" give "a, b, c".
QStringList AlarmsModel::listOfConsumers() const
{
    QStringList names;
    for (auto it = m_consumerLists.constBegin(); it != m_consumerLists.constEnd(); ++it) {
        for (const QString& name : it.value()) {
            if (!names.contains(name))
                names.append(name);
        }
    }
    return names;
}

bool AlarmsModel::connectToDps(SystemConnectionsControl* consumer, const QStringList& dps)
{
    if (!m_consumers.contains(consumer)) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Request for connection to DPs from unknown consumer of AlarmsModel: "
                                                << dps.join(QLatin1Char(','));
        return false;
    }
    NoticeHold hold;
    // No list: the consumer leaves its own, and every other party keeps what it wants.
    if (dps.isEmpty())
        return disconnectFromDps(consumer);
    // The source serves the model the lists of all its consumers; one that the platform
    // refuses in part changes nothing.
    const ServedListsWatch watch(*this);
    // The new list must be stored before the source is asked, because listOfConsumers() reads it
    // from m_consumerLists. If the source refuses, the former state comes back; listed tells a
    // consumer that had a list from one that had none.
    const QStringList before = m_consumerLists.value(consumer);
    const bool listed = m_consumerLists.contains(consumer);
    m_consumerLists.insert(consumer, dps);
    if (!m_source || !m_source->connectToDps(this, listOfConsumers())) {
        if (listed)
            m_consumerLists.insert(consumer, before);
        else
            m_consumerLists.remove(consumer);
        return false;
    }
    // The consumer shows the list and no whole system from now on: a system that no
    // other party wants whole is given up (its connection stays while the list needs it).
    const QStringList wanted = getWantedSystems();
    // Runs over a list taken beforehand, since giveUpSystem() changes the model's wishes. The
    // consumer has a data point list by now, so isWantedWhole() no longer counts its wishes for
    // whole systems.
    for (const QString& system : wanted) {
        if (!isWantedWhole(system, nullptr))
            giveUpSystem(system);
    }
    return true;
}

bool AlarmsModel::disconnectFromSystem(SystemConnectionsControl* consumer, const QString& system)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "request to disconnect system " << system << " from consumer "
                                         << MsgLoggingMessage::addressText(consumer) << ", this "
                                         << MsgLoggingMessage::addressText(this);
    NoticeHold hold;
    // The system stays while another party wants it.
    if (isWantedWhole(system, consumer))
        return false;
    const ServedListsWatch watch(*this);
    // Read before giveUpSystem() changes it: the result says whether this call gave up a connected
    // system, so false does not mean an error.
    const bool connected = isSystemConnected(system);
    // A request that was refused leaves the model's wish behind without the system: the
    // wish goes with the last party that had it.
    if (!connected && getAutoConnection(system) != Connect)
        return false;
    if (connected) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "The system " << system << " is not needed anymore, disconnecting";
    }
    giveUpSystem(system);
    return connected;
}

// Expects the caller to have made sure, with isWantedWhole(), that no other consumer wants the
// system. The wish goes first, then what the model holds, and the source is told last.
void AlarmsModel::giveUpSystem(const QString& system)
{
    setAutoConnection(system, Disconnect);
    // The system's alarms go, unless a consumer's list needs the system: the source then
    // keeps serving the list from what it holds.
    if (!systemsOfLists().contains(system))
        removeSystem(system, true);
    else
        removeConnectedSystem(system);
    if (m_source)
        m_source->disconnectFromSystem(this, system);
}

QStringList AlarmsModel::systemsOfLists() const
{
    if (m_consumerLists.isEmpty() || !m_source || !m_source->getQueryBuilder())
        return QStringList();
    return m_source->getQueryBuilder()->findSystemsForDps(listOfConsumers()).keys();
}

// except leaves out the consumer that is asking; null leaves out nobody.
bool AlarmsModel::isWantedWhole(const QString& system, const SystemConnectionsControl* except) const
{
    // A party on a data point list wants no whole system.
    for (auto it = m_consumers.constBegin(); it != m_consumers.constEnd(); ++it) {
        if (it.key() != except && !m_consumerLists.contains(it.key()) && it.key()->getAutoConnection(system) == Connect)
            return true;
    }
    return false;
}

bool AlarmsModel::disconnectFromDps(SystemConnectionsControl* consumer)
{
    if (!m_consumers.contains(consumer)) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Request for disconnection DPs from unknown consumer of AlarmsModel";
        return false;
    }
    if (m_consumerLists.remove(consumer) == 0)
        return true;
    // What the list needed is given up once the request under way is served, before
    // anybody hears of it: a view that leaves its list for whole systems keeps the alarms
    // both show meanwhile, and a request made on a notice of it finds the list given up.
    if (!m_narrowingListSoon) {
        m_narrowingListSoon = true;
        finishRequest(this, [this] { narrowList(); });
    }
    return true;
}

// Several lists given up before this runs need only one narrowing, because listOfConsumers() is
// read here, when they are all gone. The flag is cleared first, so that a list given up during the
// call schedules another run.
void AlarmsModel::narrowList()
{
    m_narrowingListSoon = false;
    const ServedListsWatch watch(*this);
    if (m_source)
        m_source->narrowDataPointList(this, listOfConsumers());
}

// Passes a system on only when it is new to the model, so consumers are not told twice; one that
// asks for a system connected earlier is told by connectToSystem() itself. The loop runs over a
// copy of the keys, since consumers may come or go while being told.
bool AlarmsModel::addConnectedSystem(const QString& system)
{
    const bool changed = SystemConnectionsControl::addConnectedSystem(system);
    if (changed) {
        const QList<SystemConnectionsControl*> consumers = m_consumers.keys();
        for (SystemConnectionsControl* consumer : consumers)
            consumer->addConnectedSystem(system);
    }
    return changed;
}

bool AlarmsModel::removeConnectedSystem(const QString& system)
{
    const bool changed = SystemConnectionsControl::removeConnectedSystem(system);
    if (changed) {
        const QList<SystemConnectionsControl*> consumers = m_consumers.keys();
        for (SystemConnectionsControl* consumer : consumers)
            consumer->removeConnectedSystem(system);
    }
    return changed;
}

// ---- live values --------------------------------------------------------------------------

void AlarmsModel::updatePeriodGone()
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "period expired for live DPE values, processing";
    if (m_configuration.m_liveValuesTriggerType == 0) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "no live DPE values required";
        return;
    }
    // With a refresh period of 5000 the limit lies five seconds back. Trigger type 1 sets
    // onlyFiltered for the test below; the loop itself also visits alarms held without a row.
    const QDateTime limit = QDateTime::currentDateTime().addMSecs(-m_configuration.m_liveDpeRefreshPeriod);
    const bool onlyFiltered = m_configuration.m_liveValuesTriggerType == 1;
    int queued = 0;
    for (const QSharedPointer<AlarmInstance>& alarm : qAsConst(m_alarms)) {
        if (alarm->needRefreshLiveValue(onlyFiltered, limit)) {
            m_liveValuesSource->addRequest(alarm->getIdent());
            ++queued;
        }
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "add live requests for " << queued << " alarm(s)";
}

// Stores the values without a signal. Views hear of them through signalLiveValueChanges(), at the
// end of a live batch or before rows are added or changed, which spares them a signal for each
// value.
void AlarmsModel::newLiveDpeValue(const QList<AlarmIdent>& alarmIds, const QVariant& rawValue,
                                  const QString& fmtValue, const QDateTime& valueTime)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "new live value arrived for " << alarmIds.size() << " DPE(s)";
    if (m_liveValueColumn == -1) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "no live DPE value column";
        return;
    }
    for (const AlarmIdent& ident : alarmIds) {
        const QSharedPointer<AlarmInstance> alarm = m_alarms.value(ident);
        if (!alarm || !alarm->setLiveDpeValue(rawValue, fmtValue, valueTime))
            continue;
        ++m_liveUpdatedCount;
        m_liveChangedAlarms.insert(ident, true);
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "finish processing live DPE value, total alarms updated "
                                         << m_liveUpdatedCount;
}

void AlarmsModel::updateLiveValuesBatchDone()
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "live DPEs update batch done, total alarms updated " << m_liveUpdatedCount
                                         << " of " << m_alarms.size();
    signalLiveValueChanges();
    m_liveUpdatedCount = 0;
}

// Sends one signal over the span of all changed rows, so unchanged rows between them are included:
// rows 9 and 4 give 4 to 9. lowest starts at -1 and takes the first row as it is, since qMin()
// alone would leave it at -1.
void AlarmsModel::signalLiveValueChanges()
{
    // The rows the changed alarms hold now: rows removed or replaced since the values
    // arrived have moved them, and an alarm gone since needs no signal.
    int lowest = -1;
    int highest = -1;
    for (auto it = m_liveChangedAlarms.constBegin(); it != m_liveChangedAlarms.constEnd(); ++it) {
        const auto held = m_alarms.constFind(it.key());
        const int row = held != m_alarms.constEnd() ? held.value()->getRow() : -1;
        if (row < 0)
            continue;
        lowest = lowest < 0 ? row : qMin(lowest, row);
        highest = qMax(highest, row);
    }
    // Cleared before the signal, so that a receiver leading back here does not find the same
    // alarms again.
    m_liveChangedAlarms.clear();
    if (lowest >= 0)
        emit dataChanged(createIndex(lowest, 0), createIndex(highest, m_alarmProps.size() - 1),
                         QVector<int>{Qt::DisplayRole, Qt::EditRole});
}
