/*
 * Serves two alarm properties, one constant and one read asynchronously, together with a
 * translator that sorts filters by whether they must wait for them. queryExtendedProperties()
 * splits the alarms into those whose element value is cached and those that need a read. The
 * read's callback hands each answered item to valueRead(), which fills the cache and signals the
 * waiting alarms. getExtendedProperties() answers from the same cache and starts no read itself.
 */
#include "ValarchTestExt.h"

#include "ValueFilter.h"
#include "converter.h"

#include <DpMsgAnswer.h>
#include <Manager.h>
#include <WaitForAnswer.h>

#include <QPointer>

namespace
{
const QString origin = QStringLiteral("Origin");
const QString later = QStringLiteral("Later");

// The answer of the plug-in's read; it forgets its property source when that goes.
class LaterValuesRead : public WaitForAnswer
{
public:
    LaterValuesRead(ValarchTestProperties* owner, const QMap<DpIdentifier, QList<AlarmIdent>>& alarms,
                    Constants::SourceMode mode)
        : m_owner(owner), m_alarms(alarms), m_mode(mode)
    {
    }

    void callBack(DpMsgAnswer& answer) override
    {
        for (AnswerGroup* group = answer.getFirstGroup(); group; group = answer.getNextGroup()) {
            for (AnswerItem* item = group->getFirstItem(); item; item = group->getNextItem()) {
                // The owner is tested for every item because valueRead() emits a signal, and a
                // connected slot could delete the owner between two items.
                if (m_owner)
                    m_owner->valueRead(item->getDpIdentifier(),
                                       converter::anyVariableToVariant(m_owner.data(), item->getValue()),
                                       m_alarms.value(item->getDpIdentifier()), m_mode);
            }
        }
    }

private:
    QPointer<ValarchTestProperties> m_owner;
    QMap<DpIdentifier, QList<AlarmIdent>> m_alarms;
    Constants::SourceMode m_mode;
};

// The text form of the identifier is the cache key, so storing and looking up must both go through
// this function.
QString keyOf(const DpIdentifier& element)
{
    return QString::fromLatin1(element.toString().c_str());
}
}

AlarmExtendedPropertySource* ValarchTestExt::createAlarmExtendedPropertySource(const MsgLoggingProducer* parent)
{
    return new ValarchTestProperties(parent);
}

OracleValueFilter* ValarchTestExt::createOracleCriteriaBuilder(const OracleCriteriaData*)
{
    return nullptr;
}

ValarchValueFilter* ValarchTestExt::createValarchCriteriaBuilder(const ValarchCriteriaData* parent)
{
    return new ValarchTestTranslator(parent);
}

ValarchTestTranslator::ValarchTestTranslator(const ValarchCriteriaData* parent)
    : ValarchValueFilter(parent)
{
}

// The result tells the caller what is left to do: a "Later" filter adds no condition and waits, a
// numbers filter on "Value" adds a condition and is still applied afterwards, and any other filter
// is left to the caller as not handled.
QueryCriteriaData::ConversionResult ValarchTestTranslator::processValueFilter(const QSharedPointer<ValueFilter>& filter,
                                                                              bool positive, QStringList& warnings)
{
    Q_UNUSED(positive)
    if (filter->getValueId() == QLatin1String("Later")) {
        warnings << QStringLiteral("Later waits");
        return DelayedPostFilter;
    }
    if (filter->getValueId() == QLatin1String("Value") && filter->getJsonTypeName() == QLatin1String("numbers")) {
        warnings << QStringLiteral("Value widened");
        m_positiveParts << QStringLiteral("(value by plug-in)");
        return ConvertedDelayedPostFilter;
    }
    return NotHandled;
}

ValarchTestProperties::ValarchTestProperties(const MsgLoggingProducer* parent)
    : AlarmExtendedPropertySource(parent)
{
}

QVector<AlarmProp> ValarchTestProperties::getAllAlarmProperties()
{
    return QVector<AlarmProp>{AlarmProp(origin, false), AlarmProp(later, false)};
}

// Config, detail and attribute are overwritten with fixed values, so alarms that differ only in
// these parts share one identifier, and with it one read and one cache entry.
DpIdentifier ValarchTestProperties::elementOf(const AlarmIdent& alarm)
{
    DpIdentifier element = alarm.getDpIdentifier();
    element.setConfig(29);
    element.setDetail(0);
    element.setAttribute(0x20065);
    return element;
}

bool ValarchTestProperties::queryExtendedProperties(Constants::SourceMode mode,
                                                    const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& alarms,
                                                    QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& readyAlarms)
{
    // Alarms are grouped by element: three alarms on two uncached elements give two entries, so
    // two identifiers are requested and one answer item can complete two alarms.
    QMap<DpIdentifier, QList<AlarmIdent>> unknown;
    for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it) {
        const DpIdentifier element = elementOf(it.key());
        if (m_known.contains(keyOf(element)))
            readyAlarms.insert(it.key(), it.value());
        else
            unknown[element].append(it.key());
    }
    // False here means that no read was started, since every alarm passed in is already in
    // readyAlarms or there was none.
    if (unknown.isEmpty())
        return false;
    DpIdentList elements;
    for (auto it = unknown.constBegin(); it != unknown.constEnd(); ++it)
        elements.append(it.key());
    // The result of the request is passed on. If it is false the cache stays unchanged, so a later
    // query for the same elements tries the read again.
    return Manager::dpGet(elements, Manager::eventId, new LaterValuesRead(this, unknown, mode), true);
}

void ValarchTestProperties::valueRead(const DpIdentifier& element, const QVariant& value,
                                      const QList<AlarmIdent>& alarms, Constants::SourceMode mode)
{
    // The value is stored before the signal goes out, so a slot that calls getExtendedProperties()
    // in response already finds it. A later answer for the same element replaces the earlier
    // value.
    m_known.insert(keyOf(element), value);
    PropertiesSet values(this, mode);
    values.setProperty(later, value, Qt::DisplayRole, false);
    emit extendedPropertiesReady(alarms, values);
}

PropertiesSet ValarchTestProperties::getExtendedProperties(const SpecificOptions&, const AlarmInstance& alarm)
{
    PropertiesSet values(this, alarm.getSourceMode());
    values.setProperty(origin, QStringLiteral("valarch test"), Qt::DisplayRole, false);
    // Looking for the entry itself keeps an element not yet read apart from one read with an
    // invalid value: only the first leaves the property unset.
    const auto known = m_known.constFind(keyOf(elementOf(alarm.getIdent())));
    if (known != m_known.constEnd())
        values.setProperty(later, known.value(), Qt::DisplayRole, false);
    return values;
}
