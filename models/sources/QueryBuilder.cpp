#include "QueryBuilder.h"

#include "CharString.h"
#include "DpIdentification.h"
#include "DpIdentifier.h"
#include "Manager.h"
#include "MsgLoggingMessage.h"

#include <QMutexLocker>

QueryBuilder::QueryBuilder(const AlarmSourceConfiguration& configuration, const QueryFilterParams& params,
                           Constants::SourceMode mode)
    : AlarmSourceConfiguration(configuration)
    , m_sourceMode(mode)
    , m_queryFilterParams(params)
    , m_clientLimit(0)
    , m_queryFilterCount(0)
    , m_delayedPostFiltering(false)
    , m_rowsRead(0)
    , m_running(false)
    , m_abort(false)
    , m_finished(false)
    , m_failed(false)
    , m_queryId(0)
{
    MSG_LOG(this, MsgLoggerEnums::Debug)
        << "[QueryBuilder::QueryBuilder] this "
        << QStringLiteral("%1").arg(reinterpret_cast<quintptr>(this), 16, 16, QLatin1Char('0'));
}

QueryBuilder::~QueryBuilder() = default;

void QueryBuilder::setQueryFilterParams(const QString& key, const QStringList& params)
{
    m_queryFilterParams.insert(key, params);
}

QStringList QueryBuilder::getQueryFilterParams(const QString& key) const
{
    return m_queryFilterParams.value(key);
}

bool QueryBuilder::prepareQuery(const SourceAndFilter& filter, const QString& system, QStringList& warnings)
{
    Q_UNUSED(filter)
    Q_UNUSED(system)
    warnings.clear();
    m_queryFilterCount = 0;
    QMutexLocker locker(&m_queueMutex);
    m_queryText.clear();
    m_bindParams.clear();
    m_running = false;
    m_abort = false;
    m_finished = false;
    m_failed = false;
    m_batchQueue.clear();
    return true;
}

QMap<QString, QVariant> QueryBuilder::getBindParams() const
{
    return m_bindParams;
}

int QueryBuilder::getQueueSize()
{
    QMutexLocker locker(&m_queueMutex);
    return m_batchQueue.size();
}

void QueryBuilder::addToQueue(const QList<QSharedPointer<AlarmInstance>>& batch)
{
    QMutexLocker locker(&m_queueMutex);
    if (m_abort) {
        m_batchQueue.clear();
        return;
    }
    m_batchQueue.append(batch);
}

QList<QSharedPointer<AlarmInstance>> QueryBuilder::takeFromQueue()
{
    QMutexLocker locker(&m_queueMutex);
    if (m_batchQueue.isEmpty())
        return QList<QSharedPointer<AlarmInstance>>();
    return m_batchQueue.takeFirst();
}

QMap<QString, QStringList> QueryBuilder::findSystemsForDps(const QStringList& dpNames) const
{
    QMap<QString, QStringList> result;
    DpIdentification* identification = Manager::dpIdentificationPtr();
    for (const QString& name : dpNames) {
        DpIdentifier id;
        if (!Manager::getId(CharString(name.toLatin1().constData()), id)) {
            MSG_LOG(this, MsgLoggerEnums::Warning) << "unknown DP name: " << name;
            continue;
        }
        CharString systemName;
        if (identification->getSystemName(id.getSystem(), systemName) != 0) {
            MSG_LOG(this, MsgLoggerEnums::Warning)
                << "unknown system ID " << id.getSystem() << " for DP name: " << name;
            continue;
        }
        CharString pureName;
        if (identification->getDpName(id.getDp(), pureName, id.getSystem()) != 0) {
            MSG_LOG(this, MsgLoggerEnums::Warning) << "failed to find 'pure' DP name for input DP name: " << name;
            continue;
        }
        QStringList& names = result[systemName.toQString()];
        const QString dpName = pureName.toQString();
        if (!names.contains(dpName))
            names.append(dpName);
    }
    return result;
}

QString QueryBuilder::fillQueryFilterTemplate(const QString& key) const
{
    QString text = m_queryFilter.value(key);
    if (text.isEmpty())
        return text;
    for (const QString& argument : getQueryFilterParams(key))
        text = text.arg(argument);
    return text;
}

QString QueryBuilder::makeFromClause() const
{
    static const QString defaultFrom = QStringLiteral("FROM '*'");
    // The test is made on the template before filling.
    if (m_queryFilter.value(onlineFrom()).isEmpty())
        return defaultFrom;
    return fillQueryFilterTemplate(onlineFrom());
}

QString QueryBuilder::makeSelectText(const QList<AlarmProp>& props, const QString& fromClause)
{
    QStringList attributes;
    for (const AlarmProp& prop : props)
        attributes << prop.m_alertAttribute;
    return QStringLiteral("SELECT ALERT '%1' %2 ").arg(attributes.join(QStringLiteral("', '"))).arg(fromClause);
}

QString QueryBuilder::makeDpCondition(const QStringList& dpNames)
{
    static const QString dpPattern = QStringLiteral("\"%1\"");
    static const QString dpCondition = QStringLiteral(" (_DP IN (%1)) ");
    QStringList quoted;
    for (const QString& name : dpNames)
        quoted << dpPattern.arg(name);
    return dpCondition.arg(quoted.join(QLatin1Char(',')));
}
