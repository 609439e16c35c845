/*
 * Reads a model's configuration from JSON, compares configurations to decide what can be shared,
 * and hands property and plug-in requests on to the source configuration. The parse method
 * supplies a table from key to member function, and the member functions fill the fields. A parser
 * that refuses a value returns false; the number and text checks made here put the reason into
 * m_errorText and leave the field as it was. The result ends up in m_valid, which isValid combines
 * with the source configuration's own state.
 */
#include "AlarmModelConfiguration.h"

#include "FilterRuleContainer.h"
#include "WildcardConfig.h"

#include <limits>

AlarmModelConfiguration::AlarmModelConfiguration(const MsgLoggingProducer* producer)
    : JsonParser(producer)
    , m_sourceConfig(producer)
    , m_embeddedFilters(producer, QString())
{
}

AlarmModelConfiguration::AlarmModelConfiguration(const AlarmModelConfiguration& other) = default;

AlarmModelConfiguration& AlarmModelConfiguration::operator=(const AlarmModelConfiguration& other) = default;

AlarmModelConfiguration::~AlarmModelConfiguration() = default;

bool AlarmModelConfiguration::parse(const QStringList& path, const QJsonValue& value)
{
    // The table is built on the first call and shared by all configurations; it holds member
    // pointers, so the object to fill is passed separately as this. A new key needs an entry here
    // and a parser with the ValueParser signature.
    static const QMap<QString, ValueParser> parsers{
        {QStringLiteral("AlarmSourceConfiguration"), &AlarmModelConfiguration::parseAlarmSourceConfig},
        {QStringLiteral("embeddedFilters"), &AlarmModelConfiguration::parseEmbeddedFilters},
        {QStringLiteral("keepUnmatched"), &AlarmModelConfiguration::parseKeepUnmatched},
        {QStringLiteral("notifyPartner"), &AlarmModelConfiguration::parseNotifyPartner},
        {QStringLiteral("blockingTime"), &AlarmModelConfiguration::parseBlockingTime},
        {QStringLiteral("displayEmbeddedFiltersWarning"), &AlarmModelConfiguration::parseDisplayEmbeddedFiltersWarning},
        {QStringLiteral("liveValuesTriggerType"), &AlarmModelConfiguration::parseLiveValuesTriggerType},
        {QStringLiteral("liveDpeRefreshPeriod"), &AlarmModelConfiguration::parseLiveDpeRefreshPeriod},
        {QStringLiteral("maxDpesInDpGetRequest"), &AlarmModelConfiguration::parseMaxDpesInDpGetRequest},
        {QStringLiteral("maxDpGetRequests"), &AlarmModelConfiguration::parseMaxDpGetRequests},
    };
    // This assignment comes last and replaces whatever parseAlarmSourceConfig put into m_valid on
    // the way.
    m_valid = parseJsonValue(this, path, value, parsers);
    return m_valid;
}

void AlarmModelConfiguration::reset()
{
    // The live value settings, the warning switch and the error state keep their values.
    m_sourceConfig.reset();
    m_blockingTime = 0;
    m_embeddedFilters.clear();
    // An emptied configuration counts as valid as far as this class is concerned; isValid still
    // asks the source configuration.
    m_valid = true;
    m_keepUnmatched = false;
    m_notifyPartner = false;
}

bool AlarmModelConfiguration::isValid() const
{
    return m_valid && m_sourceConfig.isValid();
}

bool AlarmModelConfiguration::operator==(const AlarmModelConfiguration& other) const
{
    // The live value settings and the warning switch are not compared. Two configurations that
    // differ just in a refresh period of 5000 against 10000 are therefore equal. A new member that
    // makes models differ must be added here and in explainDiff.
    return m_valid == other.m_valid && m_sourceConfig == other.m_sourceConfig && m_blockingTime == other.m_blockingTime
        && m_embeddedFilters.isFilterEqual(other.m_embeddedFilters) && m_keepUnmatched == other.m_keepUnmatched
        && m_notifyPartner == other.m_notifyPartner;
}

bool AlarmModelConfiguration::canShareCource(const AlarmModelConfiguration& other) const
{
    // The blocking time and the partner switch are left out, so models that differ in those can
    // still share a source. Two invalid configurations never share one, even when they are alike.
    return m_valid && other.m_valid && m_keepUnmatched == other.m_keepUnmatched
        && m_embeddedFilters.isFilterEqual(other.m_embeddedFilters);
}

QString AlarmModelConfiguration::explainDiff(const AlarmModelConfiguration& other) const
{
    // The members are tested one after the other and the first difference returns, so later ones
    // go unreported.
    if (m_valid != other.m_valid)
        return QStringLiteral("valid: this %1 other %2").arg(int(m_valid)).arg(int(other.m_valid));
    if (!(m_sourceConfig == other.m_sourceConfig))
        return QStringLiteral("source configs");
    if (m_blockingTime != other.m_blockingTime)
        return QStringLiteral("blockngTime: this %1 other %2").arg(m_blockingTime).arg(other.m_blockingTime);
    if (m_embeddedFilters.data() != other.m_embeddedFilters.data())
        return QStringLiteral("embeddedFilters: this %1 other %2")
            .arg(m_embeddedFilters.toString(), other.m_embeddedFilters.toString());
    if (m_keepUnmatched != other.m_keepUnmatched)
        return QStringLiteral("keepUnmatched: this %1 other %2").arg(int(m_keepUnmatched)).arg(int(other.m_keepUnmatched));
    if (m_notifyPartner != other.m_notifyPartner)
        return QStringLiteral("notifyPartner: this %1 other %2").arg(int(m_notifyPartner)).arg(int(other.m_notifyPartner));
    return QStringLiteral("no difference");
}

bool AlarmModelConfiguration::alarmMatchesEmbeddedFilters(const QSharedPointer<AlarmInstance>& alarm) const
{
    if (m_embeddedFilters.isNull())
        return true;
    return m_embeddedFilters->alarmMatches(alarm);
}

AlarmProp* AlarmModelConfiguration::findAlarmProperty(const QString& id)
{
    return m_sourceConfig.findAlarmProperty(id);
}

QVector<AlarmProp> AlarmModelConfiguration::getAllAlarmProps()
{
    return m_sourceConfig.getAllAlarmProps();
}

QVector<AlarmProp> AlarmModelConfiguration::getAllAlarmAttributes()
{
    return m_sourceConfig.getAllAlarmAttributes();
}

bool AlarmModelConfiguration::connectPluginSignals(const QObject* receiver, const char* slot)
{
    return m_sourceConfig.connectPluginSignals(receiver, slot);
}

bool AlarmModelConfiguration::queryExtendedProperties(Constants::SourceMode mode,
                                                      const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& alarms,
                                                      QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& readyAlarms) const
{
    return m_sourceConfig.queryExtendedProperties(mode, alarms, readyAlarms);
}

bool AlarmModelConfiguration::parseAlarmSourceConfig(const QStringList& path, const QJsonValue& value)
{
    // Setting m_valid here counts when this public method is called directly; under parse the
    // overall result overwrites it.
    m_valid = m_sourceConfig.parse(path, value);
    if (!m_valid)
        return propagateChildErrors(m_sourceConfig);
    return true;
}

// Each call builds a new container in place of filling the present one, because copies of this
// configuration may share that one and must not change with it.
bool AlarmModelConfiguration::parseEmbeddedFilters(const QStringList& path, const QJsonValue& value)
{
    // Embedded filters always use the default wildcard characters.
    m_embeddedFilters.reset(new FilterRuleContainer(WildcardConfig(this), QList<FilterRuleSet>(), false));
    if (!m_embeddedFilters->parse(path, value))
    {
        // The errors have to be taken over before the clear, which may destroy the container that
        // holds them.
        propagateChildErrors(*m_embeddedFilters);
        // No partly read filter stays behind. A null filter lets every alarm pass, so the false
        // result is what tells the failure apart from a configuration without filters.
        m_embeddedFilters.clear();
        return false;
    }
    return true;
}

bool AlarmModelConfiguration::parseKeepUnmatched(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToBool(path, value, m_keepUnmatched);
}

bool AlarmModelConfiguration::parseNotifyPartner(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToBool(path, value, m_notifyPartner);
}

bool AlarmModelConfiguration::parseDisplayEmbeddedFiltersWarning(const QStringList& path, const QJsonValue& value)
{
    // The type check is strict: a JSON 1 or the text "true" is refused, and the switch keeps its
    // value.
    if (!value.isBool())
    {
        m_errorText = QStringLiteral("The value of %1 is not bool").arg(jsonHierarchyToString(path));
        return false;
    }
    m_displayEmbeddedFiltersWarning = value.toBool();
    return true;
}

bool AlarmModelConfiguration::parseNumber(const QStringList& path, const QJsonValue& value, int& number)
{
    if (!value.isDouble())
    {
        m_errorText = QStringLiteral("The value of %1 is not number").arg(jsonHierarchyToString(path));
        return false;
    }
    // For a number with a fraction or outside the range of int, toInt gives its default 0, and the
    // callers' range checks then see that 0. For example, 2.5 for a field with minimum 1 is
    // refused as not positive.
    number = value.toInt();
    return true;
}

bool AlarmModelConfiguration::parseUInt16(const QStringList& path, const QJsonValue& value, int minimum,
                                          quint16& target)
{
    // The value goes into an int first, so that the range can be checked before it is narrowed to
    // 16 bits.
    int number = 0;
    if (!parseNumber(path, value, number))
        return false;
    if (number < minimum)
    {
        // The two texts fit the minimums in use: with minimum 1 a 0 "must be positive", with
        // minimum 0 a -1 "is negative".
        m_errorText = minimum > 0
            ? QStringLiteral("The value of %1 must be positive").arg(jsonHierarchyToString(path))
            : QStringLiteral("The value of %1 is negative").arg(jsonHierarchyToString(path));
        return false;
    }
    // The member holds 16 bits: a bigger value would wrap around (to 0 for 65536,
    // which would stop every live-value read).
    const int maximum = std::numeric_limits<quint16>::max();
    if (number > maximum)
    {
        m_errorText = QStringLiteral("The value of %1 shall not be above %2, but it is %3")
                          .arg(jsonHierarchyToString(path))
                          .arg(maximum)
                          .arg(number);
        return false;
    }
    // Given a minimum of 0 or more, the number lies between 0 and 65535 here and the cast loses
    // nothing.
    target = static_cast<quint16>(number);
    return true;
}

bool AlarmModelConfiguration::parseBlockingTime(const QStringList& path, const QJsonValue& value)
{
    // Zero is allowed because it has a meaning of its own: updates are processed at once.
    return parseUInt16(path, value, 0, m_blockingTime);
}

bool AlarmModelConfiguration::parseMaxDpesInDpGetRequest(const QStringList& path, const QJsonValue& value)
{
    // The minimum is 1, as requests of zero elements would read nothing.
    return parseUInt16(path, value, 1, m_maxDpesInDpGetRequest);
}

bool AlarmModelConfiguration::parseMaxDpGetRequests(const QStringList& path, const QJsonValue& value)
{
    return parseUInt16(path, value, 1, m_maxDpGetRequests);
}

bool AlarmModelConfiguration::parseLiveValuesTriggerType(const QStringList& path, const QJsonValue& value)
{
    QString text;
    if (!jsonValueToNative(path, value, text))
        return false;
    // The position in this list is the stored value, so the order must match the meaning of
    // m_liveValuesTriggerType. "Filtered" matches index 1 in any letter case and stores 1.
    static const QStringList names{QStringLiteral("none"), QStringLiteral("filtered"), QStringLiteral("all")};
    for (int index = 0; index < names.size(); ++index)
    {
        if (text.compare(names.at(index), Qt::CaseInsensitive) == 0)
        {
            m_liveValuesTriggerType = index;
            return true;
        }
    }
    // An unknown name leaves the former trigger type in place.
    m_errorText = QStringLiteral("unexpedted value '%1' for %2").arg(text, jsonHierarchyToString(path));
    return false;
}

bool AlarmModelConfiguration::parseLiveDpeRefreshPeriod(const QStringList& path, const QJsonValue& value)
{
    int period = 0;
    if (!parseNumber(path, value, period))
        return false;
    // A negative period is caught first to get its own message; the next check would refuse it
    // too.
    if (period < 0)
    {
        m_errorText = QStringLiteral("The value of %1 is negative").arg(jsonHierarchyToString(path));
        return false;
    }
    // A period that is too short is refused, not raised to the limit: 4999 fails and 5000 is
    // accepted.
    if (period < 5000)
    {
        m_errorText = QStringLiteral("The value of %1 shall not be below 5000, but it is %2")
                          .arg(jsonHierarchyToString(path))
                          .arg(period);
        return false;
    }
    m_liveDpeRefreshPeriod = period;
    return true;
}
