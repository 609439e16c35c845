/*
 * Turns each delivery into one line of text, so that a test can compare whole sequences of
 * deliveries as strings. Both callbacks format their groups through groupText, which uses
 * valueText for the single values, and then run the handler.
 */
#include "RecordingAnswer.h"

#include "AnyTypeVar.h"
#include "DynVar.h"
#include "IntegerVar.h"
#include "TextVar.h"
#include "UIntegerVar.h"

int RecordingAnswer::m_alive = 0;

namespace {
QString valueText(const Variable* value)
{
    if (!value)
        return QStringLiteral("null");
    switch (value->isA()) {
    case TEXT_VAR: return QString::fromUtf8(static_cast<const TextVar*>(value)->getValue());
    case INTEGER_VAR: return QString::number(static_cast<const IntegerVar*>(value)->getValue());
    case UINTEGER_VAR: return QString::number(static_cast<const UIntegerVar*>(value)->getValue());
    case DYNUINTEGER_VAR: {
        // Elements go through this function again, so a list of 1 and 2 gives "[1,2]".
        const DynVar* list = static_cast<const DynVar*>(value);
        QStringList items;
        for (unsigned int i = 0; i < list->getNumberOfItems(); ++i)
            items << valueText(list->getAt(i));
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    // Other types leave only their type name in the log, not their content.
    default: return value->getTypeName().toQString();
    }
}
}

RecordingAnswer::RecordingAnswer(QStringList* log)
    : m_log(log)
{
    ++m_alive;
}

RecordingAnswer::~RecordingAnswer()
{
    --m_alive;
}

QString RecordingAnswer::groupText(AnswerGroup& group)
{
    QStringList values;
    for (AnswerItem* item = group.getFirstItem(); item; item = group.getNextItem())
        values << valueText(item->getValue()) + (item->getMarker() ? QStringLiteral("*") : QString());
    // The error follows the values as one more element, for example "5,!text".
    if (group.getError())
        values << QLatin1Char('!') + group.getError()->getErrorText().toQString();
    return values.join(QLatin1Char(','));
}

void RecordingAnswer::hotLinkCallBack(DpMsgAnswer& answer)
{
    QStringList groups;
    for (AnswerGroup* group = answer.getFirstGroup(); group; group = answer.getNextGroup())
        groups << groupText(*group);
    // Groups are separated by a bar: values 1 and 2 in one group and 3 in the next give
    // "answer:1,2|3".
    if (m_log)
        m_log->append(QStringLiteral("answer:") + groups.join(QLatin1Char('|')));
    // Runs even without a log, so a test can react to deliveries alone.
    if (m_onDelivery)
        m_onDelivery();
}

void RecordingAnswer::hotLinkCallBack(DpHLGroup& group)
{
    if (m_log)
        m_log->append(QStringLiteral("group:") + groupText(group));
    if (m_onDelivery)
        m_onDelivery();
}
