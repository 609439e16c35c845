/*
 * Reads, writes and checks the grouping settings of an alarm view. One table maps each JSON key to
 * a parser and a writer, and both parse and toJson work from it, so the two directions use the
 * same keys. Reading checks only the form of the values; whether the rules name existing alarm
 * properties is a separate step, validate, which needs an alarm model. Failing parsers and writers
 * leave their reason in the inherited error text.
 */
#include "GroupingConfiguration.h"

#include "AlarmProp.h"
#include "AlarmsModel.h"

#include <QJsonArray>

GroupingConfiguration::GroupingConfiguration(const MsgLoggingProducer* producer, const QString& groupHeader)
    : JsonWriterParser(producer)
    , m_groupHeader(groupHeader)
{
}

void GroupingConfiguration::reset()
{
    JsonWriterParser::reset();
    m_groupHeader = QStringLiteral("");
    // Drops only this object's references; a copy that shares the rules keeps them alive.
    m_groupingRules.clear();
}

bool GroupingConfiguration::parse(const QStringList& path, const QJsonValue& value)
{
    m_valid = parseJsonValue(this, path, value, getAllJsonMethods());
    return m_valid;
}

// Accepts whatever the parsers accepted: the property IDs can only be checked against a model, and
// none is at hand here. Callers use validate() for that.
bool GroupingConfiguration::validateAfterParsing(const QStringList&)
{
    return true;
}

// A null JSON value means that writing failed, so callers must test for it before they store the
// result.
QJsonValue GroupingConfiguration::toJson(const QStringList& path)
{
    QJsonValue result;
    if (!writeToJsonValue(this, path, result, getAllJsonMethods()))
    {
        return QJsonValue();
    }
    return result;
}

// A new key needs an entry here with both a parser and a writer; without it the value is neither
// read nor written.
QMap<QString, GroupingConfiguration::Methods> GroupingConfiguration::getAllJsonMethods()
{
    QMap<QString, Methods> methods;
    methods.insert("groupHeader",
                   Methods(&GroupingConfiguration::parseGroupHeader, &GroupingConfiguration::writeGroupHeader));
    methods.insert("columnWidth",
                   Methods(&GroupingConfiguration::parseColumnWidth, &GroupingConfiguration::writeColumnWidth));
    methods.insert("groupingRules",
                   Methods(&GroupingConfiguration::parseGroupingRules, &GroupingConfiguration::writeGroupingRules));
    return methods;
}

// Stops at the first bad rule and describes it in error; on success error is left as it was. An
// empty rule list is valid.
bool GroupingConfiguration::validate(AlarmsModel* model, QString& error) const
{
    if (model == nullptr)
    {
        error = "internal: null alarms model passed to GroupingConfiguration::validate()";
        return false;
    }
    const QVector<AlarmProp> props = model->getAlarmProperties();
    for (const QSharedPointer<AlarmsGroupRule>& rule : m_groupingRules)
    {
        // Tested before the lookup so that a missing ID gets its own message instead of being
        // reported as an unknown one.
        if (rule->alarmPropId().isEmpty())
        {
            error = "empty alarm property ID in grouping rules";
            return false;
        }
        if (!isKnownAlarmPropId(rule->alarmPropId(), props))
        {
            error = QString("unknown alarm property ID '%1' in grouping rules").arg(rule->alarmPropId());
            return false;
        }
    }
    return true;
}

// Compares exactly, including upper and lower case. The linear search runs once per rule, over the
// property list that validate fetched once.
bool GroupingConfiguration::isKnownAlarmPropId(const QString& id, const QVector<AlarmProp>& props) const
{
    for (const AlarmProp& prop : props)
    {
        if (prop.m_id == id)
        {
            return true;
        }
    }
    return false;
}

bool GroupingConfiguration::operator==(const GroupingConfiguration& other) const
{
    // The lists hold shared pointers, so rules with the same content but from two separate reads
    // count as different. A difference in column width alone leaves the objects equal.
    return m_groupHeader == other.m_groupHeader && m_groupingRules == other.m_groupingRules;
}

bool GroupingConfiguration::parseGroupHeader(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_groupHeader);
}

bool GroupingConfiguration::writeGroupHeader(const QStringList&, const QString& key, QJsonObject& object)
{
    object.insert(key, m_groupHeader);
    return true;
}

bool GroupingConfiguration::parseColumnWidth(const QStringList& path, const QJsonValue& value)
{
    if (!value.isDouble())
    {
        m_errorText = QString("The value of %1 is not a number.").arg(jsonHierarchyToString(path));
        return false;
    }
    // toInt gives the default for a number that is not whole, so 12.5 becomes 0 and is refused
    // below together with 0 and negative widths.
    const int width = value.toInt(0);
    if (width <= 0)
    {
        m_errorText = QString("width of grouping column %1 mist be positive for %2")
                          .arg(QString::number(width), jsonHierarchyToString(path));
        return false;
    }
    // Stored only after both checks, so a refused value leaves the previous width in place.
    m_columnWidth = width;
    return true;
}

bool GroupingConfiguration::writeColumnWidth(const QStringList&, const QString& key, QJsonObject& object)
{
    object.insert(key, m_columnWidth);
    return true;
}

bool GroupingConfiguration::parseGroupingRules(const QStringList& path, const QJsonValue& value)
{
    QJsonArray array;
    if (!jsonValueToArray(path, value, array))
    {
        return false;
    }
    // qAsConst keeps the range loop from detaching the implicitly shared array.
    for (const QJsonValue& element : qAsConst(array))
    {
        QSharedPointer<AlarmsGroupRule> rule(new AlarmsGroupRule(this));
        if (rule->parse(path, element))
        {
            // Appends to what is already in the list and keeps the order of the array, which is
            // the order of the tree levels. Rules read before a failing one stay in the list.
            m_groupingRules.append(rule);
            continue;
        }
        // The number of rules accepted so far is the zero-based position of the failing one: with
        // an empty list at the start and two good rules, the third is reported as item 2.
        const QString index = QString::number(m_groupingRules.size());
        // A rule that raised its error flag raises it here too; any other failure leaves m_error
        // alone and adds the JSON path to the text.
        if (rule->isError())
        {
            m_errorText = QString("invalid grouping item %1: %2").arg(index, rule->getErrorText());
            m_error = true;
        }
        else
        {
            m_errorText = QString("error parsing grouping item %1 of %2: %3")
                              .arg(index, jsonHierarchyToString(path), rule->getErrorText());
        }
        return false;
    }
    return true;
}

bool GroupingConfiguration::writeGroupingRules(const QStringList& path, const QString& key, QJsonObject& object)
{
    QJsonArray array;
    for (int i = 0; i < m_groupingRules.size(); ++i)
    {
        const QJsonValue rule = m_groupingRules.at(i)->toJson(path);
        // Null is the failure signal of a rule's toJson. Giving up here, before the insert below,
        // keeps a shortened rule list out of the object.
        if (rule.isNull())
        {
            m_errorText = QString("error writing grouping rule # %1 for %2: %3")
                              .arg(QString::number(i), jsonHierarchyToString(path),
                                   m_groupingRules.at(i)->getErrorText());
            return false;
        }
        array.append(rule);
    }
    object.insert(key, array);
    return true;
}
