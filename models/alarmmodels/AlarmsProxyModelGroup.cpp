#include "AlarmsProxyModelGroup.h"

#include "GroupingConfiguration.h"
#include "MsgLoggingMessage.h"

#include <algorithm>

AlarmsProxyModelGroup::AlarmsProxyModelGroup(const MsgLoggingProducer* producer)
    : MsgLoggingProducer(producer)
    , m_parentGroup(nullptr)
    , m_groupRule(producer)
{
}

AlarmsProxyModelGroup::AlarmsProxyModelGroup(const AlarmsGroupRule& rule, const QVariant& value,
                                             AlarmsProxyModelGroup* parent)
    : MsgLoggingProducer(&rule)
    , m_parentGroup(parent)
    , m_groupRule(rule)
    , m_groupValue(value)
{
}

AlarmsProxyModelGroup::~AlarmsProxyModelGroup()
{
    qDeleteAll(m_childGroups);
}

// ---- queries ------------------------------------------------------------------------------

int AlarmsProxyModelGroup::getChildrenCount() const
{
    return m_childGroups.size() + m_groupAlarms.size();
}

AlarmsProxyModelGroup* AlarmsProxyModelGroup::getChildGroup(int row) const
{
    return row >= 0 && row < m_childGroups.size() ? m_childGroups.at(row) : nullptr;
}

QSharedPointer<AlarmInstance> AlarmsProxyModelGroup::getAlarmAtRow(int row)
{
    return row >= 0 && row < m_groupAlarms.size() ? m_groupAlarms.at(row) : QSharedPointer<AlarmInstance>();
}

int AlarmsProxyModelGroup::getIndexOf(AlarmsProxyModelGroup* group) const
{
    return m_childGroups.indexOf(group);
}

int AlarmsProxyModelGroup::getRowInParent()
{
    return m_parentGroup ? m_parentGroup->getIndexOf(this) : 0;
}

int AlarmsProxyModelGroup::getRowInGroup(const QSharedPointer<AlarmInstance>& alarm) const
{
    int row = -1;
    const auto number = m_numberOfAlarm.constFind(alarm.data());
    if (number != m_numberOfAlarm.constEnd()) {
        const auto found = std::lower_bound(m_alarmNumbers.constBegin(), m_alarmNumbers.constEnd(), number.value());
        const int candidate = int(found - m_alarmNumbers.constBegin());
        if (found != m_alarmNumbers.constEnd() && *found == number.value() && m_groupAlarms.at(candidate) == alarm)
            row = candidate;
    }
    if (row < 0)
        row = m_groupAlarms.indexOf(alarm);
    if (row < 0) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "AlarmsProxyModelGroup::getRowInGroup(): alarm " << (alarm ? alarm->toString() : QString())
            << " not found in group " << toString();
    }
    return row;
}

int AlarmsProxyModelGroup::getTotalCount() const
{
    int count = m_groupAlarms.size();
    for (const AlarmsProxyModelGroup* child : m_childGroups)
        count += child->getTotalCount();
    return count;
}

bool AlarmsProxyModelGroup::alarmMatches(const QSharedPointer<AlarmInstance>& alarm) const
{
    for (const AlarmsProxyModelGroup* group = this; group->m_parentGroup; group = group->m_parentGroup) {
        const AlarmsGroupRule& rule = group->m_groupRule;
        const QVariant value = alarm->getProperty(rule.alarmPropId(),
                                                  static_cast<Qt::ItemDataRole>(rule.groupingRole()), false);
        if (!(value == group->m_groupValue))
            return false;
    }
    return true;
}

QVariant AlarmsProxyModelGroup::groupData(int role)
{
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("%1: %2").arg(m_groupValue.toString()).arg(getTotalCount());
    case Qt::EditRole:
        return m_groupValue;
    default:
        return QVariant();
    }
}

QVariant AlarmsProxyModelGroup::data(int row, int role)
{
    AlarmsProxyModelGroup* child = getChildGroup(row);
    return child ? child->groupData(role) : QVariant();
}

QString AlarmsProxyModelGroup::toString() const
{
    return QStringLiteral("[property %1 value %2, %3 children of type %4]")
        .arg(m_groupRule.alarmPropId(), m_groupValue.toString(), QString::number(getChildrenCount()),
             m_groupAlarms.isEmpty() ? QStringLiteral("group") : QStringLiteral("row"));
}

// ---- building and changing --------------------------------------------------------------------

QVariant AlarmsProxyModelGroup::valueForRule(const QSharedPointer<AlarmInstance>& alarm,
                                             const GroupingConfiguration& config, int level)
{
    const AlarmsGroupRule& rule = *config.getGroupingRules().at(level);
    return alarm->getProperty(rule.alarmPropId(), static_cast<Qt::ItemDataRole>(rule.groupingRole()), false);
}

AlarmsProxyModelGroup* AlarmsProxyModelGroup::findChildWithValue(const QVariant& value) const
{
    for (AlarmsProxyModelGroup* child : m_childGroups) {
        if (child->m_groupValue == value)
            return child;
    }
    return nullptr;
}

AlarmsProxyModelGroup* AlarmsProxyModelGroup::findGroupForAlarmAddition(const QSharedPointer<AlarmInstance>& alarm,
                                                                        const GroupingConfiguration& config,
                                                                        int& level)
{
    if (level >= config.getGroupingRules().size())
        return this;
    AlarmsProxyModelGroup* child = findChildWithValue(valueForRule(alarm, config, level));
    if (!child)
        return this;
    ++level;
    return child->findGroupForAlarmAddition(alarm, config, level);
}

AlarmsProxyModelGroup* AlarmsProxyModelGroup::addAlarmToGroup(const QSharedPointer<AlarmInstance>& alarm,
                                                              const GroupingConfiguration& config, int level)
{
    const QList<QSharedPointer<AlarmsGroupRule>>& rules = config.getGroupingRules();
    if (level >= rules.size()) {
        appendAlarm(alarm);
        return this;
    }
    const QVariant value = valueForRule(alarm, config, level);
    AlarmsProxyModelGroup* child = findChildWithValue(value);
    if (!child) {
        child = new AlarmsProxyModelGroup(*rules.at(level), value, this);
        m_childGroups.append(child);
    }
    if (level + 1 < rules.size())
        return child->addAlarmToGroup(alarm, config, level + 1);
    child->appendAlarm(alarm);
    return child;
}

void AlarmsProxyModelGroup::appendAlarm(const QSharedPointer<AlarmInstance>& alarm)
{
    const quint64 number = m_nextNumber++;
    m_groupAlarms.append(alarm);
    m_alarmNumbers.append(number);
    if (!m_numberOfAlarm.contains(alarm.data()))
        m_numberOfAlarm.insert(alarm.data(), number);
}

void AlarmsProxyModelGroup::removeAlarmAt(int row)
{
    const auto number = m_numberOfAlarm.find(m_groupAlarms.at(row).data());
    if (number != m_numberOfAlarm.end() && number.value() == m_alarmNumbers.at(row))
        m_numberOfAlarm.erase(number);
    m_groupAlarms.removeAt(row);
    m_alarmNumbers.remove(row);
}

int AlarmsProxyModelGroup::replaceAlarm(const QSharedPointer<AlarmInstance>& oldAlarm,
                                        const QSharedPointer<AlarmInstance>& newAlarm, int row)
{
    if (row < 0) {
        row = m_groupAlarms.indexOf(oldAlarm);
        if (row < 0) {
            MSG_LOG(this, MsgLoggerEnums::Critical)
                << "AlarmsProxyModelGroup::replaceAlarm(): alarm " << (oldAlarm ? oldAlarm->toString() : QString())
                << " not found in group " << toString();
            return -1;
        }
    }
    if (row >= m_groupAlarms.size())
        return -1;
    const quint64 number = m_alarmNumbers.at(row);
    const auto oldNumber = m_numberOfAlarm.find(m_groupAlarms.at(row).data());
    if (oldNumber != m_numberOfAlarm.end() && oldNumber.value() == number)
        m_numberOfAlarm.erase(oldNumber);
    m_groupAlarms[row] = newAlarm;
    const auto newNumber = m_numberOfAlarm.find(newAlarm.data());
    if (newNumber == m_numberOfAlarm.end())
        m_numberOfAlarm.insert(newAlarm.data(), number);
    else if (number < newNumber.value())
        newNumber.value() = number;
    return row;
}

void AlarmsProxyModelGroup::removeChildrenRows(int first, int last)
{
    for (int row = last; row >= first; --row) {
        if (row < 0)
            continue;
        if (row < m_groupAlarms.size()) {
            removeAlarmAt(row);
        } else if (row < m_childGroups.size()) {
            delete m_childGroups.takeAt(row);
        } else {
            MSG_LOG(this, MsgLoggerEnums::Critical)
                << "AlarmsProxyModelGroup::removeChildrenRows(): group " << toString() << " attempt to remove row "
                << row << " for range " << first << "..." << last;
        }
    }
}

void AlarmsProxyModelGroup::removeAlarms(int first, int last)
{
    for (int row = last; row >= first; --row) {
        if (row >= 0 && row < m_groupAlarms.size())
            removeAlarmAt(row);
    }
}

bool AlarmsProxyModelGroup::removeGroup(int row)
{
    if (row < 0 || row >= m_childGroups.size())
        return false;
    delete m_childGroups.takeAt(row);
    return true;
}

AlarmsProxyModelGroup* AlarmsProxyModelGroup::removeRowInGroup(int row, bool onlyFind)
{
    if (row < 0 || row >= m_groupAlarms.size()) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "AlarmsProxyModelGroup::removeRowInGroup(): wrong row " << row << " for group " << toString();
        return nullptr;
    }
    AlarmsProxyModelGroup* emptied = nullptr;
    if (m_groupAlarms.size() == 1) {
        emptied = this;
        while (emptied->m_parentGroup && emptied->m_parentGroup->m_parentGroup &&
               emptied->m_parentGroup->m_childGroups.size() == 1)
            emptied = emptied->m_parentGroup;
    }
    if (!onlyFind)
        removeAlarmAt(row);
    return emptied;
}
