/*
 * Two lists hold the table: the names in m_systems, sorted after additions, and the records in
 * m_sources, in order of arrival. onlineSystemListChanged() adds the monitor's systems without a
 * connection text, while the two hotlink callbacks hand each received value to parseVarList(),
 * which replaces the connection texts and adds names the monitor has not reported. Both paths
 * match systems by name, and a name once added stays. init() must have subscribed successfully
 * before getConnectionInfo() returns any entries.
 */
#include "SysOracleArchive.h"

#include "DpIdentList.h"
#include "Manager.h"
#include "MsgLoggingMessage.h"
#include "SysConnectMonitor.h"
#include "TextVar.h"
#include "converter.h"

namespace
{
const QString schemaElement = QStringLiteral("_RDBArchive.schema");
}

SysOracleArchive::SysOracleArchive()
    : QObject(nullptr)
    , m_dpConnected(false)
{
}

SysOracleArchive::~SysOracleArchive() = default;

SysOracleArchive* SysOracleArchive::getInstance()
{
    // Built on the first call and destroyed at program end, so no caller may delete it.
    static SysOracleArchive theOnlyInstance;
    return &theOnlyInstance;
}

void SysOracleArchive::init(const MsgLoggingProducer* producer)
{
    SysOracleArchive* instance = getInstance();
    // The flag is set after a successful subscription, so a call that follows a failed attempt
    // tries again.
    if (instance->m_dpConnected)
        return;
    // The instance itself is the message producer in the callbacks and the slot, so it takes over
    // the caller's log buffer before any of them runs.
    instance->setLogBuffer(producer->getLogBuffer());
    QObject::connect(SysConnectMonitor::getInstance(producer), SIGNAL(systemListChanged()), instance,
                     SLOT(onlineSystemListChanged()));
    // The signal announces later changes; the systems the monitor knows already are fetched here.
    instance->onlineSystemListChanged();
    DpIdentList ids;
    QString errorText;
    // On failure the monitor's systems stay listed, but m_dpConnected stays false and
    // getConnectionInfo() returns an empty map.
    if (!converter::getDpIds(producer, QStringList{schemaElement}, ids, errorText))
        return;
    if (Manager::dpConnect(ids, Manager::eventId, instance, false))
        instance->m_dpConnected = true;
    else
        MSG_LOG(producer, MsgLoggerEnums::Warning) << "Connection failed for DPE " << schemaElement;
}

QStringList SysOracleArchive::getSystems()
{
    return getInstance()->m_systems;
}

const QMap<QString, QStringList> SysOracleArchive::getConnectionInfo(const MsgLoggingProducer* producer)
{
    QMap<QString, QStringList> result;
    const SysOracleArchive* instance = getInstance();
    if (!instance->m_dpConnected) {
        MSG_LOG(producer, MsgLoggerEnums::Warning) << "Not connected to DPE " << schemaElement;
        return result;
    }
    for (const SysArchiveSource& source : instance->m_sources) {
        if (source.sysName.isEmpty())
            continue;
        // Systems with the same text share one key: two systems with "ARCH@LINK" give one entry
        // with two names. Systems without a connection text are collected under the empty key,
        // which the caller has to expect.
        QStringList& names = result[source.connectionInfo];
        if (!names.contains(source.sysName))
            names.append(source.sysName);
    }
    return result;
}

bool SysOracleArchive::addSystemInfo(unsigned int sysId, const QString& sysName)
{
    // A known name keeps its number and connection text, so a report from the monitor cannot wipe
    // what an archive entry has set.
    if (m_systems.contains(sysName))
        return false;
    m_systems.append(sysName);
    m_sources.append(SysArchiveSource{sysName, QString(), sysId});
    return true;
}

bool SysOracleArchive::addSystemInfo(unsigned int sysId, const QString& sysName, const QString& connectionInfo)
{
    // When one value names a system twice, the later entry wins. The result is false even if the
    // connection text changed, because it reports new names and not updates.
    if (m_systems.contains(sysName)) {
        for (SysArchiveSource& source : m_sources) {
            if (source.sysName == sysName) {
                source.sysId = sysId;
                source.connectionInfo = connectionInfo;
                break;
            }
        }
        return false;
    }
    m_systems.append(sysName);
    m_sources.append(SysArchiveSource{sysName, connectionInfo, sysId});
    return true;
}

bool SysOracleArchive::clearSchemaInfo()
{
    bool cleared = false;
    // The records stay in the list; just their texts are emptied.
    for (SysArchiveSource& source : m_sources) {
        if (!source.connectionInfo.isEmpty()) {
            source.connectionInfo.clear();
            cleared = true;
        }
    }
    return cleared;
}

void SysOracleArchive::parseVarList(const QList<Variable*>& values)
{
    static const QChar separator = QLatin1Char(':');
    static const QChar linkSeparator = QLatin1Char('@');
    if (values.size() != 1) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "[SysOracleArchive]: list of variables contains " << values.size()
                                                << ", while 1 item is expected";
        return;
    }
    // A value of the wrong kind ends the method here, before anything is cleared, so the previous
    // connection texts survive.
    const QVariant value = converter::dynVariableToVariant<TextVar, QStringList, QString>(this, values.first());
    if (!value.canConvert<QVariantList>())
        return;
    const QVariantList entries = value.value<QVariantList>();
    // A value replaces the previous one as a whole: a system that no valid entry names any more
    // must end up without a connection text.
    clearSchemaInfo();
    bool listChanged = false;
    for (const QVariant& entry : entries) {
        const QString text = entry.toString();
        // "3:dist_3:ARCH@LINK" gives number 3, name "dist_3" and connection text "ARCH@LINK".
        // "3:dist_3:" also has three parts and is accepted with an empty text. A malformed entry
        // is skipped and the others still count.
        const QStringList parts = text.split(separator);
        if (parts.size() != 3) {
            MSG_LOG(this, MsgLoggerEnums::Warning)
                << "unexpected syntax of value in: not 3 parts separated by : " << text;
            continue;
        }
        bool isNumber = false;
        const unsigned int sysId = parts.at(0).toUInt(&isNumber, 10);
        if (!isNumber) {
            MSG_LOG(this, MsgLoggerEnums::Warning) << "unexpected syntax of value in: first part is not uint " << text;
            continue;
        }
        // A system without name cannot be queried, nor a link without schema.
        if (parts.at(1).isEmpty()) {
            MSG_LOG(this, MsgLoggerEnums::Warning) << "unexpected syntax of value in: empty system name " << text;
            continue;
        }
        if (parts.at(2).startsWith(linkSeparator)) {
            MSG_LOG(this, MsgLoggerEnums::Warning)
                << "unexpected syntax of value in: database link without schema " << text;
            continue;
        }
        // The call stands left of the || so that it runs for each entry; the other way round, the
        // first new name would stop all later updates.
        listChanged = addSystemInfo(sysId, parts.at(1), parts.at(2)) || listChanged;
    }
    if (listChanged) {
        m_systems.sort(Qt::CaseSensitive);
        emit contentChanged();
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "[SysOracleArchive]: got " << m_sources.size() << " source(s) from "
                                         << entries.size() << " DPE value, listChanged: " << (listChanged ? 1 : 0);
}

void SysOracleArchive::hotLinkCallBack(DpMsgAnswer& answer)
{
    MSG_LOG(this, MsgLoggerEnums::Info) << "[SysOracleArchive] Receiving DpMsgAnswer";
    // Each group is applied as a complete value. An error ends the loop, but groups handled before
    // it remain in effect.
    for (AnswerGroup* group = answer.getFirstGroup(); group != nullptr; group = answer.getNextGroup()) {
        if (const ErrClass* error = group->getError()) {
            MSG_LOG(this, MsgLoggerEnums::Critical)
                << "[SysOracleArchive] Receiving DpMsgAnswer error: " << error->toString(0).toQString();
            return;
        }
        parseVarList(converter::groupValues(*group));
    }
}

void SysOracleArchive::hotLinkCallBack(DpHLGroup& group)
{
    MSG_LOG(this, MsgLoggerEnums::Info) << "[SysOracleArchive] Receiving  DpHLGroup";
    if (const ErrClass* error = group.getError()) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "[SysOracleArchive] error arrived: " << error->getErrorText(-1).toQString();
        return;
    }
    parseVarList(converter::groupValues(group));
}

void SysOracleArchive::onlineSystemListChanged()
{
    const QMap<unsigned int, SystemInfo> systems = SysConnectMonitor::getInstance(this)->m_systems;
    bool added = false;
    // Systems are added here and not removed, so one that leaves the monitor's list can still be
    // queried. The call stands left of the || for the same reason as in parseVarList().
    for (auto it = systems.constBegin(); it != systems.constEnd(); ++it)
        added = addSystemInfo(it.key(), it.value().name) || added;
    if (added) {
        m_systems.sort(Qt::CaseSensitive);
        emit contentChanged();
    }
}
