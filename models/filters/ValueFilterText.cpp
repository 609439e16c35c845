/*
 * Keeps a list of text items and the filter rules made from them. Items come in through addItem or
 * through parse, and addRuleForItem has each item build its rule, which goes to the exclude rules
 * if the item is negated and to the include rules if not. The items remain the source for JSON
 * output, comparison and printing, since the rules are not converted back. Items and rules
 * therefore have to be added and cleared together.
 */
#include "ValueFilterText.h"

#include "MsgLoggingMessage.h"

#include <QJsonArray>

ValueFilterText::ValueFilterText(const WildcardConfig& config, const QString& valueId,
                                 Constants::ValueSource source, bool matchCase)
    : ValueFilter(config, valueId, source, matchCase)
{
}

QString ValueFilterText::jsonTypeName()
{
    static const QString name = QStringLiteral("textRules");
    return name;
}

QString ValueFilterText::getJsonTypeName() const
{
    return jsonTypeName();
}

bool ValueFilterText::addRuleForItem(ValueFilterTextItem& item)
{
    const QSharedPointer<FilterRule> rule = item.buildRule(m_matchCase);
    // A null rule means that the item's pattern doesn't compile; the item's message is copied so
    // that the filter itself can report it.
    if (rule.isNull()) {
        m_errorText = item.getErrorText();
        return false;
    }
    if (item.isNegate()) {
        m_excludeRules.append(rule);
    } else {
        m_includeRules.append(rule);
    }
    return true;
}

bool ValueFilterText::addItem(const QString& text, int method, bool negate)
{
    // The check comes before the cast and relies on Exact being the lowest and Regex the highest
    // enumerator, with no gaps between them. A method added after Regex would be refused until
    // this bound is moved.
    if (method < ValueFilterTextItem::Exact || method > ValueFilterTextItem::Regex) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "unexpected value for matchMethod " << method
                                               << "for ValueFilterText::addItem()";
        return false;
    }
    ValueFilterTextItem item(this, text, static_cast<ValueFilterTextItem::MatchMethods>(method), negate);
    if (!addRuleForItem(item)) {
        return false;
    }
    m_items.append(item);
    return true;
}

void ValueFilterText::reset()
{
    ValueFilter::reset();
    m_items.clear();
}

bool ValueFilterText::parse(const QStringList& path, const QJsonValue& value)
{
    // The result is kept in the valid flag, as every configured object does.
    QJsonArray array;
    m_valid = jsonValueToArray(path, value, array);
    for (int i = 0; m_valid && i < array.size(); ++i) {
        ValueFilterTextItem item(this);
        // The index becomes part of the path, so an error in the third item is reported under "2".
        // The first item that fails ends the loop, and later ones are not read.
        if (!item.parse(path + QStringList(QString::number(i)), array.at(i))) {
            m_valid = propagateChildErrors(item);
            break;
        }
        // The item is stored first and its rule is built from the list element, so the pointer
        // that the rule receives is that of the stored item and not of the loop's local one.
        m_items.append(item);
        addRuleForItem(m_items.last());
    }
    return m_valid;
}

QJsonValue ValueFilterText::filterToJson(const QStringList& path)
{
    QJsonArray array;
    for (int i = 0; i < m_items.size(); ++i) {
        const QJsonValue itemValue = m_items[i].toJson(path + QStringList(QString::number(i)));
        // One item that can't be written makes the whole result null, so no partial array is
        // returned. An empty list is no failure and gives an empty array.
        if (itemValue.isNull()) {
            m_errorText = m_items.at(i).getErrorText();
            return QJsonValue();
        }
        array.append(itemValue);
    }
    return array;
}

void ValueFilterText::setMatchCase(bool matchCase)
{
    m_matchCase = matchCase;
}

bool ValueFilterText::isEqual(const ValueFilter* other) const
{
    if (!ValueFilter::isEqual(other)) {
        return false;
    }
    const ValueFilterText* otherTextFilter = dynamic_cast<const ValueFilterText*>(other);
    if (otherTextFilter == nullptr) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "ValueFilterText::isEqual(): otherTextFilter is null";
        return false;
    }
    if (m_matchCase != otherTextFilter->m_matchCase || m_items.size() != otherTextFilter->m_items.size()) {
        return false;
    }
    // With the sizes already equal, items are looked up anywhere in the other list, so the same
    // items in another order still compare equal.
    for (const ValueFilterTextItem& item : m_items) {
        if (!otherTextFilter->m_items.contains(item)) {
            return false;
        }
    }
    return true;
}

QString ValueFilterText::toString() const
{
    QString text = QStringLiteral("%1 for '%2' of source %3: %4 filter items:")
                       .arg(getJsonTypeName(), m_valueId, Constants::getValueSourceName(m_source),
                            QString::number(m_items.size()));
    for (int i = 0; i < m_items.size(); ++i) {
        text += QStringLiteral("\n  %1: %2").arg(QString::number(i), m_items.at(i).toString());
    }
    return text;
}
