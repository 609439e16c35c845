/*
 * Turns raw alert values into finished alarms for tests and gives access to the stored log texts.
 * decodeAlert() walks the property descriptors, sets the values for display and editing, and links
 * the partner before post-processing; hold() then puts such an alarm into a test model.
 */
#include "AlarmTestSupport.h"

#include "AlarmProp.h"
#include "MsgLoggerModel.h"
#include "MsgLoggingProducer.h"
#include "PropertyId.h"

#include <ExtTimeVar.h>
#include <Variable.h>

// Alarms are keyed by their identity, so holding a second one with an equal identity replaces the
// first.
void TestAlarmsModel::hold(const QSharedPointer<AlarmInstance>& alarm)
{
    m_alarms.insert(alarm->getIdent(), alarm);
    alarm->setModel(this);
}

QSharedPointer<AlarmInstance> decodeAlert(const MsgLoggingProducer* producer, const ExtTimeVar& alertTime,
                                          QMap<QString, Variable*> values)
{
    QSharedPointer<AlarmInstance> alarm(
        new AlarmInstance(producer, AlarmIdent::create(alertTime), Constants::Online));
    // Collected during the loop and used after it, because time and index are separate properties
    // and the identity needs both.
    QDateTime partnerTime;
    int partnerIndex = 0;
    for (const AlarmProp& prop : AlarmProp::getAll()) {
        if (prop.m_alertAttribute.isEmpty() || !values.contains(prop.m_id)) {
            continue;
        }
        const QVariant v = prop.fromVariable(producer, values.value(prop.m_id));
        if (!v.isValid()) {
            continue;
        }
        if (prop.m_id == PropertyId::PartnerTime) {
            partnerTime = v.toDateTime();
        } else if (prop.m_id == PropertyId::PartnerTimeIdx) {
            partnerIndex = v.toInt();
        }
        if (v.type() == QVariant::DateTime) {
            const QDateTime time = v.toDateTime();
            // A time of 0 ms since the epoch is displayed as empty text, while the edit role below
            // still gets the date itself.
            alarm->setProperty(prop.m_id,
                               time.toMSecsSinceEpoch() == 0 ? QString()
                                                             : time.toString(AlarmProp::getDateTimeFormat()),
                               Qt::DisplayRole, false);
            alarm->setProperty(prop.m_id, v, Qt::EditRole, false);
        } else if (prop.m_id == PropertyId::Direction) {
            alarm->setProperty(prop.m_id, v.toBool() ? "CAME" : "WENT", Qt::DisplayRole, false);
            alarm->setProperty(prop.m_id, v, Qt::EditRole, false);
        } else if (prop.m_id == PropertyId::AckState) {
            // 0 gives "No"; 1 and above give "Yes".
            alarm->setProperty(prop.m_id, v.toInt() > 0 ? "Yes" : "No", Qt::DisplayRole, false);
            alarm->setProperty(prop.m_id, v, Qt::EditRole, false);
        } else {
            alarm->setProperty(prop.m_id, v, Qt::DisplayRole, false);
        }
    }
    // Times within the first second of the epoch count as no partner: 999 ms is left out, 1000 ms
    // is used.
    if (partnerTime.isValid() && partnerTime.toMSecsSinceEpoch() >= 1000) {
        alarm->setPartnerIdent(AlarmIdent::create(alarm->getIdent(), partnerTime, partnerIndex));
    }
    // Comes last because derived properties can only build on values that are already set.
    alarm->postProcess(Constants::Online);
    qDeleteAll(values);
    return alarm;
}

QStringList storedMessages(const MsgLoggingProducer& producer)
{
    QStringList texts;
    const QSharedPointer<MsgLoggerModel> buffer = producer.getLogBuffer();
    for (int row = 0; row < buffer->rowCount(); ++row) {
        texts << buffer->index(row, 2).data().toString();
    }
    return texts;
}
