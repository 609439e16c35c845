/*
 * Supplies the MIRANT properties of alarms in two ways. getExtendedProperties computes name and
 * comment fields directly. queryExtendedProperties handles what depends on the device
 * configuration: it sorts alarms by the entry of their data point in m_deviceConfigs and lets
 * callDpGet request the entries that do not exist yet. DpGetResponse passes the answers to
 * parseCallbackData or processCallbackError, which settle the entry and emit
 * extendedPropertiesReady. An entry leaves the pending state as received or failed and is not
 * requested again.
 */
#include "AlarmExtendedPropertySourceMIRANT.h"

#include "MsgLoggingMessage.h"
#include "ParserMetaDataMIRANT.h"
#include "PropertyIdMIRANT.h"
#include "TextVar.h"
#include "converter.h"

#include <DpIdentList.h>
#include <DpMsgAnswer.h>
#include <ErrHdl.h>
#include <Manager.h>

namespace
{
// The data point of an identifier: system and data point number only.
DpIdentifier dataPointOf(const DpIdentifier& dpId)
{
    // With the last part at 0, the alarm's own element and the configuration element of the same
    // data point give the same map key. Queries and answers meet in m_deviceConfigs only because
    // both go through this function.
    return DpIdentifier(dpId.getSystem(), dpId.getDp(), 0);
}

// An address for the traces of the answer objects; "0" for none.
QString addressOf(const void* object)
{
    return object != nullptr ? QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(object), 0, 16)
                             : QStringLiteral("0");
}

QString textOf(const DpIdentifier& dpId)
{
    CharString text;
    dpId.convertToString(text);
    return text.toQString();
}
}

// ---- MirantDeviceConfig -------------------------------------------------------------

AlarmExtendedPropertySourceMIRANT::MirantDeviceConfig::MirantDeviceConfig(const MsgLoggingProducer* logger,
                                                                          int state)
    : state(state)
    , properties(logger, Constants::Online)
{
}

void AlarmExtendedPropertySourceMIRANT::MirantDeviceConfig::addWaiting(const AlarmIdent& alarm)
{
    // An alarm queried again while its data point is pending is thus not named twice in the
    // signal.
    if (!waiting.contains(alarm))
        waiting.append(alarm);
}

// ---- DpGetResponse ------------------------------------------------------------------

AlarmExtendedPropertySourceMIRANT::DpGetResponse::DpGetResponse(AlarmExtendedPropertySourceMIRANT* owner,
                                                                const QList<DpIdentifier>& dps)
    : MsgLoggingProducer(owner)
    , m_owner(owner)
    , m_pending(dps)
{
}

AlarmExtendedPropertySourceMIRANT::DpGetResponse::~DpGetResponse()
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "destroying DpGetResponse " << addressOf(this) << " for owner "
                                         << addressOf(m_owner.data());
}

// Hands each usable text list to the owner and strikes its data point off m_pending; what remains
// is reported as failed. With three data points requested, the first answered and then an error
// group, the other two go to processCallbackError. So no alarm is left waiting while the owner
// exists.
void AlarmExtendedPropertySourceMIRANT::DpGetResponse::callBack(DpMsgAnswer& answer)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "callBack() of DpGetResponse " << addressOf(this) << " for owner "
                                         << addressOf(m_owner.data());
    if (m_owner.isNull())
        return;
    for (AnswerGroup* group = answer.getFirstGroup(); group != nullptr; group = answer.getNextGroup()) {
        // An error ends the walk: what is still pending fails below.
        if (group->getError() != nullptr) {
            ErrHdl::error(*group->getError());
            break;
        }
        for (AnswerItem* item = group->getFirstItem(); item != nullptr; item = group->getNextItem()) {
            // Items that the platform flags as carrying no result are no answer.
            if (item->getMarker() != 0)
                continue;
            const DpIdentifier dp = dataPointOf(item->getDpIdentifier());
            // Skipping an item here or below leaves its data point in m_pending, which makes it
            // fail after the walk.
            if (item->getValue() == nullptr) {
                MSG_LOG(this, MsgLoggerEnums::Warning) << "NULL value pointer in callback data for " << textOf(dp);
                continue;
            }
            const QVariant texts =
                converter::dynVariableToVariant<TextVar, QStringList, QString>(this, item->getValue());
            if (texts.type() != QVariant::StringList) {
                MSG_LOG(this, MsgLoggerEnums::Warning) << "the result is not dyn_string for " << textOf(dp);
                continue;
            }
            m_owner->parseCallbackData(dp, texts.toStringList());
            m_pending.removeOne(dp);
            // The owner's receivers may have destroyed it.
            if (m_owner.isNull())
                return;
        }
    }
    // What was not answered with a usable value has failed.
    const QList<DpIdentifier> unanswered = m_pending;
    m_pending.clear();
    for (const DpIdentifier& dp : unanswered) {
        // Each reported failure can emit the owner's signal, so the owner may disappear between
        // two data points.
        if (m_owner.isNull())
            return;
        m_owner->processCallbackError(dp);
    }
}

// ---- the property source ------------------------------------------------------------

AlarmExtendedPropertySourceMIRANT::AlarmExtendedPropertySourceMIRANT(const MsgLoggingProducer* parent)
    : AlarmExtendedPropertySource(parent)
{
}

// Requests under way need no cancelling: the QPointer in their answer object turns null and
// callBack returns early.
AlarmExtendedPropertySourceMIRANT::~AlarmExtendedPropertySourceMIRANT() = default;

// The flag true marks the archive descriptor. Twelve properties, nine of them listed twice, make
// 21 entries; TimeUtc, Master and AlarmLevel have no archive form. The table is built on the first
// call and shared afterwards.
QVector<AlarmProp> AlarmExtendedPropertySourceMIRANT::getAllAlarmProperties()
{
    // Nine properties also have a descriptor of the value the archive held at the alert time.
    static const QVector<AlarmProp> properties{
        AlarmProp(PropertyIdMIRANT::TimeUtc, false),     AlarmProp(PropertyIdMIRANT::Application, true),
        AlarmProp(PropertyIdMIRANT::Application, false), AlarmProp(PropertyIdMIRANT::DeviceType, true),
        AlarmProp(PropertyIdMIRANT::DeviceType, false),  AlarmProp(PropertyIdMIRANT::Alias, true),
        AlarmProp(PropertyIdMIRANT::Alias, false),       AlarmProp(PropertyIdMIRANT::Domain, true),
        AlarmProp(PropertyIdMIRANT::Domain, false),      AlarmProp(PropertyIdMIRANT::Nature, true),
        AlarmProp(PropertyIdMIRANT::Nature, false),      AlarmProp(PropertyIdMIRANT::Description, true),
        AlarmProp(PropertyIdMIRANT::Description, false), AlarmProp(PropertyIdMIRANT::AlarmType, true),
        AlarmProp(PropertyIdMIRANT::AlarmType, false),   AlarmProp(PropertyIdMIRANT::Master, false),
        AlarmProp(PropertyIdMIRANT::AlarmLevel, false),  AlarmProp(PropertyIdMIRANT::OvPanel, true),
        AlarmProp(PropertyIdMIRANT::OvPanel, false),     AlarmProp(PropertyIdMIRANT::S, true),
        AlarmProp(PropertyIdMIRANT::S, false)};
    return properties;
}

// Works from the alarm alone and does not look into m_deviceConfigs; values from a device
// configuration reach the receivers only through the signal.
PropertiesSet AlarmExtendedPropertySourceMIRANT::getExtendedProperties(const SpecificOptions& options,
                                                                       const AlarmInstance& alarm)
{
    Q_UNUSED(options)
    PropertiesSet result(this, alarm.getSourceMode());
    const AlarmIdent& ident = alarm.getIdent();
    // Converted before it is formatted, so that the display text shows UTC as well and not local
    // time.
    const QDateTime utc = ident.getTime(Qt::EditRole).toDateTime().toUTC();
    result.setProperty(PropertyIdMIRANT::TimeUtc, utc, Qt::EditRole, false);
    result.setProperty(PropertyIdMIRANT::TimeUtc, utc.toString(AlarmProp::getDateTimeFormat()), Qt::DisplayRole,
                       false);
    const QString name = ident.getDataPointName(Qt::DisplayRole).toString();
    const QString fullName = ident.getFullName(Qt::DisplayRole).toString();
    if (name.startsWith(QLatin1String("ov-")) || name.startsWith(QLatin1String("su-"))) {
        ParserMetaDataMIRANT::parseDpName(this, fullName, result, false);
        // The name can still be parsed for a deleted element, but alias and comment are read only
        // while the element exists.
        if (!ident.isDeleted(Qt::DisplayRole).toBool()) {
            const QString alias = ident.getAlias();
            if (!alias.isEmpty())
                result.setProperty(PropertyIdMIRANT::Alias, alias, Qt::DisplayRole, false);
            // A comment of six fields replaces the alias.
            ParserMetaDataMIRANT::parseDpeComment(this, ident.getComment(), ParserMetaDataMIRANT::isBrevoAlarm(alarm),
                                                  result, false);
        }
        return result;
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "Skipping MIRANT processing for DP '" << name
                                         << "'. Name is not prefixed 'ov-' or 'su-'." << " Full name is " << fullName;
    // Without the prefix the comment is not split into fields: the whole text becomes the
    // description.
    const QString comment = ident.getComment();
    if (!comment.isEmpty())
        result.setProperty(PropertyIdMIRANT::Description, comment, Qt::DisplayRole, false);
    return result;
}

// Every alarm takes one of four ways: ready at once, waiting for an answer, delivered from the
// cache, or released as unreadable. Signals are emitted only after the loop, because a receiver
// may call back into this source and change m_deviceConfigs while an iterator into it is in use.
bool AlarmExtendedPropertySourceMIRANT::queryExtendedProperties(
    Constants::SourceMode mode, const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& alarms,
    QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& readyAlarms)
{
    QMap<QString, QMap<DpIdentifier, MirantDeviceConfig>> requests;
    QMap<DpIdentifier, MirantDeviceConfig> deliveries;
    QList<AlarmIdent> unreadable;
    for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it) {
        const AlarmInstance& alarm = *it.value();
        const AlarmIdent& ident = it.key();
        // These alarms need no device configuration. Obsolete ones are exempt only in mode Online;
        // in another mode they are still looked up.
        if (ident.isDeleted(Qt::DisplayRole).toBool() || !ParserMetaDataMIRANT::isBrevoAlarm(alarm) ||
            (mode == Constants::Online && alarm.getObsolete())) {
            readyAlarms.insert(ident, it.value());
            continue;
        }
        const DpIdentifier dp = dataPointOf(alarm.getIdent().getDpIdentifier());
        const auto cached = m_deviceConfigs.find(dp);
        if (cached == m_deviceConfigs.end()) {
            const QString system = alarm.getIdent().getSystemName(Qt::DisplayRole).toString();
            // On failure the data point is already cached as failed, so a second alarm of it in
            // the same call takes the default branch below.
            if (!addDpToQueryDeviceInfo(dp, ident, requests[system]))
                unreadable.append(ident);
            continue;
        }
        switch (cached->state) {
        case MirantDeviceConfig::Pending:
            cached->addWaiting(ident);
            break;
        case MirantDeviceConfig::Received: {
            auto delivery = deliveries.find(dp);
            // The copy starts with no waiting alarms, since parseCallbackData cleared them. It
            // gathers all alarms of this call for the data point: three alarms lead to one signal,
            // and the cached entry stays unchanged.
            if (delivery == deliveries.end())
                delivery = deliveries.insert(dp, *cached);
            delivery->addWaiting(ident);
            break;
        }
        default:
            // Known to fail: nothing is to be waited for.
            unreadable.append(ident);
            break;
        }
    }
    if (!requests.isEmpty())
        callDpGet(requests);
    for (const MirantDeviceConfig& delivery : qAsConst(deliveries))
        emit extendedPropertiesReady(delivery.waiting, delivery.properties);
    releaseWithoutProperties(unreadable);
    return true;
}

bool AlarmExtendedPropertySourceMIRANT::addDpToQueryDeviceInfo(const DpIdentifier& dp, const AlarmIdent& alarm,
                                                               QMap<DpIdentifier, MirantDeviceConfig>& toQuery)
{
    // Data points queued during this call are not in m_deviceConfigs until callDpGet stores them,
    // so the caller cannot find them there. Without this check the second alarm would replace the
    // first one's entry.
    const auto queued = toQuery.find(dp);
    if (queued != toQuery.end()) {
        queued->addWaiting(alarm);
        return true;
    }
    const QString element = QStringLiteral("%1.statusInformation.configuration.deviceConfiguration").arg(textOf(dp));
    DpIdentList ids;
    QString error;
    if (!converter::getDpIds(this, QStringList{element}, ids, error)) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << error;
        // Stored without the alarm, because the caller releases it itself.
        m_deviceConfigs.insert(dp, MirantDeviceConfig(this, MirantDeviceConfig::Failed));
        return false;
    }
    MirantDeviceConfig config(this, MirantDeviceConfig::Pending);
    config.dpeId = ids.getAt(0);
    config.addWaiting(alarm);
    toQuery.insert(dp, config);
    return true;
}

void AlarmExtendedPropertySourceMIRANT::callDpGet(QMap<QString, QMap<DpIdentifier, MirantDeviceConfig>>& perSystem)
{
    QList<AlarmIdent> refused;
    for (auto system = perSystem.begin(); system != perSystem.end(); ++system) {
        QMap<DpIdentifier, MirantDeviceConfig>& configs = system.value();
        // The caller creates the system's map before the element name is resolved, so it stays
        // empty when no name could be.
        if (configs.isEmpty())
            continue;
        DpIdentList elements;
        QList<DpIdentifier> dps;
        for (auto it = configs.constBegin(); it != configs.constEnd(); ++it) {
            elements.append(it->dpeId);
            dps.append(it.key());
        }
        // The platform takes over the answer object, also when it refuses the request.
        if (!Manager::dpGet(elements, new DpGetResponse(this, dps), true)) {
            MSG_LOG(this, MsgLoggerEnums::Critical)
                << "dpGet() failed for " << elements.getNumberOfItems() << " DPE(s)";
            for (MirantDeviceConfig& config : configs) {
                // A refused request is settled here. The entries are kept as failed without
                // waiting alarms, and later queries for these data points release their alarms
                // without asking again.
                config.state = MirantDeviceConfig::Failed;
                refused.append(config.waiting);
                config.waiting.clear();
            }
        }
        // Refused entries are stored too. Pending ones must be in the map when the answer comes,
        // or parseCallbackData drops the value as unknown.
        for (auto it = configs.constBegin(); it != configs.constEnd(); ++it)
            m_deviceConfigs.insert(it.key(), it.value());
    }
    perSystem.clear();
    // Last, because it emits: a receiver that queries again then finds every entry stored.
    releaseWithoutProperties(refused);
}

// Turns the configuration texts into properties and answers the waiting alarms. For example
// "TYPE:A:M1", "TYPE:B:M2" and "ALARM_LEVEL:2" give the alarm type "A,B", the master "M1,M2" and
// the level "Alarm". Texts of another form are ignored, and the entry counts as received even if
// none fits.
void AlarmExtendedPropertySourceMIRANT::parseCallbackData(const DpIdentifier& dp, const QStringList& texts)
{
    const auto entry = m_deviceConfigs.find(dp);
    if (entry == m_deviceConfigs.end()) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "dpGet() reported value for unknown DP " << textOf(dp);
        return;
    }
    // Set before the signal, so that a query made by a receiver is served from the cache and does
    // not wait for an answer that has already come.
    entry->state = MirantDeviceConfig::Received;
    QStringList types;
    QStringList masters;
    for (const QString& text : texts) {
        // Empty parts vanish before the count is checked: "TYPE::M1" has two parts and is ignored.
        // Types and masters therefore stay equal in number and order.
        const QStringList parts = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            continue;
        if (parts.at(0) == QLatin1String("TYPE") && parts.size() == 3) {
            types << parts.at(1);
            masters << parts.at(2);
        } else if (parts.at(0) == QLatin1String("ALARM_LEVEL") && parts.size() == 2) {
            static const QStringList levelNames{QStringLiteral("Info"), QStringLiteral("Warning"),
                                                QStringLiteral("Alarm"), QStringLiteral("Safety Alarm")};
            bool isNumber = false;
            const int level = parts.at(1).toInt(&isNumber, 10);
            // A later entry overwrites an earlier one, the edit value included.
            entry->properties.remove(PropertyKey(PropertyIdMIRANT::AlarmLevel, Qt::EditRole, false));
            // "2" is stored as edit value 2 and shown as "Alarm"; "7" has no name and is shown as
            // the number, without an edit value; text that is no int is shown as it is.
            if (!isNumber) {
                entry->properties.setProperty(PropertyIdMIRANT::AlarmLevel, parts.at(1), Qt::DisplayRole, false);
            } else if (level >= 0 && level < levelNames.size()) {
                entry->properties.setProperty(PropertyIdMIRANT::AlarmLevel, level, Qt::EditRole, false);
                entry->properties.setProperty(PropertyIdMIRANT::AlarmLevel, levelNames.at(level), Qt::DisplayRole,
                                              false);
            } else {
                entry->properties.setProperty(PropertyIdMIRANT::AlarmLevel, level, Qt::DisplayRole, false);
            }
        }
    }
    if (!types.isEmpty())
        entry->properties.setProperty(PropertyIdMIRANT::AlarmType, types.join(QLatin1Char(',')), Qt::DisplayRole,
                                      false);
    if (!masters.isEmpty())
        entry->properties.setProperty(PropertyIdMIRANT::Master, masters.join(QLatin1Char(',')), Qt::DisplayRole,
                                      false);
    // Copies: a receiver may come back into this source while the signal is delivered.
    const QList<AlarmIdent> waiting = entry->waiting;
    const PropertiesSet properties = entry->properties;
    // Emptied before the signal, so that a further answer for this data point does not release the
    // same alarms again.
    entry->waiting.clear();
    // Waiting alarms are answered even when the configuration gives no property.
    if (!properties.isEmpty() || !waiting.isEmpty())
        emit extendedPropertiesReady(waiting, properties);
}

void AlarmExtendedPropertySourceMIRANT::processCallbackError(const DpIdentifier& dp)
{
    const auto entry = m_deviceConfigs.find(dp);
    if (entry == m_deviceConfigs.end()) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "error reported to unknown DP " << textOf(dp);
        return;
    }
    // Final for the life of the source: later alarms of this data point are released by
    // queryExtendedProperties without a new request.
    entry->state = MirantDeviceConfig::Failed;
    const QList<AlarmIdent> waiting = entry->waiting;
    entry->waiting.clear();
    releaseWithoutProperties(waiting);
}

void AlarmExtendedPropertySourceMIRANT::releaseWithoutProperties(const QList<AlarmIdent>& alarms)
{
    // No signal for an empty list. The set carries mode Online whatever mode the query had.
    if (!alarms.isEmpty())
        emit extendedPropertiesReady(alarms, PropertiesSet(this, Constants::Online));
}
