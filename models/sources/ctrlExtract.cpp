/*
 * Turns the platform's alert answers into alarm objects. Both parseAnswer and parseGroup walk a
 * group's items through parseItems, and each value then passes down from parseVariablePtr (type
 * check) to parseDynDynVar (rows) and parseDynVar (one alarm). Cells carry no property name: they
 * are matched by position to the builder's property list, so that list must be in the order of the
 * answer's columns. The convert helpers stand apart from this path.
 */
#include "ctrlExtract.h"

#include "MsgLoggingMessage.h"
#include "PropertyId.h"
#include "QueryBuilder.h"

#include <AnyTypeVar.h>
#include <DpHLGroup.h>
#include <DpMsgAnswer.h>
#include <DynVar.h>
#include <ExtTimeVar.h>
#include <UIntegerVar.h>

namespace ctrlExtract {

namespace {
// Decodes the items of a group into alarms.
void parseItems(const QSharedPointer<QueryBuilder>& builder, AnswerGroup& group, AlarmMap& alarms)
{
    // The group holds the iteration position itself, so nothing called from this loop may iterate
    // the same group.
    for (AnswerItem* item = group.getFirstItem(); item; item = group.getNextItem()) {
        // Items without a value are skipped here. The result of the call is not used, so an item
        // of another type is logged there and the loop goes on.
        if (item->getValue())
            parseVariablePtr(builder, item->getValue(), alarms);
    }
}

// The display value of a converted property; withRaw tells whether the raw value is
// kept under the edit role too (times, the direction and the acknowledgement state).
QVariant displayValue(const AlarmProp& prop, const QVariant& value, bool& withRaw)
{
    // Set for the early returns below; only a value that reaches the end of the function clears
    // it.
    withRaw = true;
    if (value.type() == QVariant::DateTime) {
        const QDateTime time = value.toDateTime();
        // A time of exactly 0 ms since the epoch is shown as empty text, while the caller still
        // stores the raw time.
        return time.toMSecsSinceEpoch() == 0 ? QString() : time.toString(AlarmProp::getDateTimeFormat());
    }
    if (prop.m_id == PropertyId::Direction)
        return value.toBool() ? QStringLiteral("CAME") : QStringLiteral("WENT");
    // Any state above 0 reads "Yes", so 2 gives "Yes" and 0 gives "No"; the exact number survives
    // only under the edit role.
    if (prop.m_id == PropertyId::AckState)
        return value.toInt() > 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    withRaw = false;
    return value;
}

// Tells the properties for which a cell without content is stored as empty text instead of going
// through the conversion.
bool isAddValue(const QString& id)
{
    return id == PropertyId::AddValue1 || id == PropertyId::AddValue2 || id == PropertyId::AddValue3 ||
           id == PropertyId::AddValue4;
}
}

AlarmMap parseAnswer(const QSharedPointer<QueryBuilder>& builder, DpMsgAnswer& answer, QVector<ErrClass>& errors)
{
    AlarmMap alarms;
    for (AnswerGroup* group = answer.getFirstGroup(); group; group = answer.getNextGroup()) {
        // The group owns its error, so a copy is stored that stays valid after the answer is gone.
        if (group->getError())
            errors.append(*group->getError());
        parseItems(builder, *group, alarms);
    }
    return alarms;
}

AlarmMap parseGroup(const QSharedPointer<QueryBuilder>& builder, DpHLGroup& group)
{
    AlarmMap alarms;
    parseItems(builder, group, alarms);
    return alarms;
}

bool parseVariablePtr(const QSharedPointer<QueryBuilder>& builder, VariablePtr value, AlarmMap& alarms)
{
    if (!value)
        return false;
    // The type tag is what makes the static_cast below valid.
    if (value->isA() == DYNDYNANYTYPE_VAR) {
        parseDynDynVar(builder, static_cast<DynVar*>(value), alarms);
        return true;
    }
    MSG_LOG(builder.data(), MsgLoggerEnums::Info)
        << "Unhandled item in group, not of DYNDYNANYTYPE_VAR, but " << value->getTypeName().toQString();
    return false;
}

void parseDynDynVar(const QSharedPointer<QueryBuilder>& builder, DynVar* table, AlarmMap& alarms)
{
    int count = 0;
    // Starts at 1 to pass over the header: a table of 4 items has 3 data rows, and one with only a
    // header adds nothing.
    for (unsigned int index = 1; index < table->getNumberOfItems(); ++index) {
        Variable* row = table->getAt(index);
        // A null or differently typed row is left out without giving up the rows after it.
        if (!row || row->isA() != DYNANYTYPE_VAR)
            continue;
        const QSharedPointer<AlarmInstance> alarm = parseDynVar(builder, static_cast<DynVar*>(row));
        MSG_LOG(builder.data(), MsgLoggerEnums::Debug)
            << "Got alarm data: " << (alarm ? alarm->toString() : QStringLiteral("NULL"));
        if (alarm) {
            alarms.insert(alarm->getIdent(), alarm);
            ++count;
        }
    }
    MSG_LOG(builder.data(), MsgLoggerEnums::Debug) << "dynDynVar parsed into " << count << " alarms";
}

QSharedPointer<AlarmInstance> parseDynVar(const QSharedPointer<QueryBuilder>& builder, DynVar* row)
{
    // A dynamic_cast of a null pointer gives null, so an empty cell, a cell of another type and a
    // wrapper without a time all end in the null result below.
    const AnyTypeVar* timeColumn = dynamic_cast<const AnyTypeVar*>(row->getAt(1));
    const ExtTimeVar* alertTime = timeColumn ? dynamic_cast<const ExtTimeVar*>(timeColumn->getVar()) : nullptr;
    if (!alertTime)
        return QSharedPointer<AlarmInstance>();

    const AlarmIdent ident = AlarmIdent::create(*alertTime);
    QSharedPointer<AlarmInstance> alarm(new AlarmInstance(builder.data(), ident, Constants::Online));
    QDateTime partnerTime;
    int partnerIndex = 0;
    unsigned int column = 2;
    const QList<AlarmProp> props = builder->getQueryProps();
    for (const AlarmProp& prop : props) {
        // A property without an alert attribute uses up no column. With properties A, B and C
        // where only B lacks one, A reads column 2 and C reads column 3.
        if (prop.m_alertAttribute.isEmpty())
            continue;
        // A row shorter than the header ends here: the remaining properties stay unset.
        if (column >= row->getNumberOfItems())
            break;
        // The column advances before the cell is checked, so a skipped cell cannot shift the
        // values of the properties after it.
        const AnyTypeVar* cell = dynamic_cast<const AnyTypeVar*>(row->getAt(column++));
        if (!cell)
            continue;
        if (!cell->getVar() && isAddValue(prop.m_id)) {
            alarm->setProperty(prop.m_id, QString(), Qt::DisplayRole, false);
            continue;
        }
        const QVariant value = prop.fromVariable(builder.data(), cell->getVar());
        // A failed conversion costs the alarm this one property; the rest of the row is still
        // read.
        if (!value.isValid()) {
            MSG_LOG(builder.data(), MsgLoggerEnums::Critical)
                << "Error during conversion of attribute " << prop.m_alertAttribute;
            continue;
        }
        // The partner's time and index arrive in separate columns, in whichever order the list
        // has, so both are kept until the loop is done.
        if (prop.m_id == PropertyId::PartnerTime)
            partnerTime = value.toDateTime();
        else if (prop.m_id == PropertyId::PartnerTimeIdx)
            partnerIndex = value.toInt();
        bool withRaw = false;
        alarm->setProperty(prop.m_id, displayValue(prop, value, withRaw), Qt::DisplayRole, false);
        if (withRaw)
            alarm->setProperty(prop.m_id, value, Qt::EditRole, false);
    }
    // Whole seconds are compared, so a partner time of 999 ms after the epoch counts as 0 and sets
    // no partner. Without an index column the index stays 0.
    if (partnerTime.isValid() && partnerTime.toSecsSinceEpoch() > 0)
        alarm->setPartnerIdent(AlarmIdent::create(ident, partnerTime, partnerIndex));
    // Runs last, when the properties and the partner identity are in place.
    alarm->postProcess(Constants::Online);
    return alarm;
}

namespace convert {

QString convertErrorsToString(const QVector<ErrClass>& errors)
{
    QString text;
    // The separator also follows the last error: texts "a" and "b" give "a; b; ", and an empty
    // list gives an empty text.
    for (const ErrClass& error : errors)
        text += QString::fromUtf8(error.toString(0).c_str()) + QStringLiteral("; ");
    return text;
}

bool convertVariableToUnsignedIntList(const Variable* value, QList<unsigned int>& list)
{
    if (!value)
        return false;
    const DynVar* array = dynamic_cast<const DynVar*>(value);
    // The declared item type is checked before any item, so an empty array of another type fails,
    // while an empty unsigned array succeeds and appends nothing.
    if (!array || array->getItemType() != UINTEGER_VAR)
        return false;
    for (unsigned int i = 0; i < array->getNumberOfItems(); ++i) {
        const UIntegerVar* item = dynamic_cast<const UIntegerVar*>(array->getAt(i));
        if (!item)
            return false;
        list.append(item->getValue());
    }
    return true;
}

} // namespace convert
} // namespace ctrlExtract
