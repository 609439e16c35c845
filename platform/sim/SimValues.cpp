/*
 * Converts values both ways between QVariant and the platform's Variable classes. The requested
 * type selects the concrete class; a dynamic type is traced back to its item type and filled by
 * running each list entry through the same function. For an any-type value the QVariant's own type
 * picks the platform type first, and the way back unwraps it by recursion. No state is shared
 * between calls.
 */
#include "SimValues.h"

#include "AnyTypeVar.h"
#include "BitVar.h"
#include "CharVar.h"
#include "DynVar.h"
#include "FloatVar.h"
#include "IntegerVar.h"
#include "LangTextVar.h"
#include "LongVar.h"
#include "TextVar.h"
#include "UIntegerVar.h"
#include "ULongVar.h"

#include <QStringList>

namespace {
CharString utf8(const QString& text)
{
    return CharString(text.toUtf8().constData());
}
}

TimeVar SimValues::toTime(const QDateTime& time)
{
    if (!time.isValid())
        return TimeVar();
    const qint64 ms = time.toMSecsSinceEpoch();
    // Division truncates toward zero, so a time before the epoch leaves a negative rest. For -1500
    // ms this gives -1 and -500, corrected below to -2 s and 500 ms, which is 500000000 ns and
    // again -1.5 s in total.
    qint64 seconds = ms / 1000;
    qint64 rest = ms % 1000;
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    return TimeVar(seconds, static_cast<unsigned int>(rest * 1000000));
}

Variable* SimValues::fromVariant(const QVariant& value, VariableType type)
{
    switch (type) {
    // The cast keeps only the low byte: 300 becomes 44.
    case CHAR_VAR: return new CharVar(static_cast<unsigned char>(value.toUInt()));
    case BIT_VAR: return new BitVar(value.toBool());
    case INTEGER_VAR: return new IntegerVar(value.toInt());
    case UINTEGER_VAR: return new UIntegerVar(value.toUInt());
    case LONG_VAR: return new LongVar(value.toLongLong());
    case ULONG_VAR: return new ULongVar(value.toULongLong());
    case FLOAT_VAR: return new FloatVar(value.toDouble());
    case TEXT_VAR: return new TextVar(utf8(value.toString()));
    case LANGTEXT_VAR: return new LangTextVar(LangText(utf8(value.toString())));
    case TIME_VAR: return toTime(value.toDateTime()).clone();
    case ANYTYPE_VAR: return anyFromVariant(value);
    default: break;
    }
    // A dynamic type is recognised by comparing it with the dynamic type of each item type.
    // ANYTYPE_VAR is not in the list, so a dynamic list of any-type values ends in the null
    // result.
    for (VariableType item : {CHAR_VAR, BIT_VAR, INTEGER_VAR, UINTEGER_VAR, LONG_VAR, ULONG_VAR, FLOAT_VAR, TEXT_VAR,
                              LANGTEXT_VAR, TIME_VAR}) {
        if (Variable::dynTypeOf(item) != type)
            continue;
        DynVar* list = new DynVar(item);
        // A QVariant that is not a list gives an empty toList(), hence an empty DynVar and not
        // null.
        for (const QVariant& v : value.toList()) {
            Variable* converted = fromVariant(v, item);
            // A refused item still belongs to this function; an accepted one is left to the list.
            if (!list->append(converted))
                delete converted;
        }
        return list;
    }
    return nullptr;
}

Variable* SimValues::anyFromVariant(const QVariant& value)
{
    VariableType type = NOTYPE_VAR;
    // The cast allows QMetaType labels such as Short and Float, which QVariant::Type does not
    // name.
    switch (static_cast<int>(value.type())) {
    case QMetaType::Bool: type = BIT_VAR; break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char: type = INTEGER_VAR; break;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar: type = UINTEGER_VAR; break;
    case QMetaType::LongLong: type = LONG_VAR; break;
    case QMetaType::ULongLong: type = ULONG_VAR; break;
    case QMetaType::Double:
    case QMetaType::Float: type = FLOAT_VAR; break;
    case QMetaType::QString: type = TEXT_VAR; break;
    case QMetaType::QDateTime: type = TIME_VAR; break;
    case QMetaType::QStringList: type = DYNTEXT_VAR; break;
    default: break;
    }
    return new AnyTypeVar(type == NOTYPE_VAR ? nullptr : fromVariant(value, type));
}

QVariant SimValues::toVariant(const Variable* value)
{
    if (!value)
        return QVariant();
    switch (value->isA()) {
    case CHAR_VAR: return static_cast<const CharVar*>(value)->getValue();
    case BIT_VAR: return static_cast<const BitVar*>(value)->getValue();
    case INTEGER_VAR: return static_cast<const IntegerVar*>(value)->getValue();
    case UINTEGER_VAR: return static_cast<const UIntegerVar*>(value)->getValue();
    case LONG_VAR: return static_cast<const LongVar*>(value)->getValue();
    case ULONG_VAR: return static_cast<const ULongVar*>(value)->getValue();
    case FLOAT_VAR: return static_cast<const FloatVar*>(value)->getValue();
    case TEXT_VAR: return static_cast<const TextVar*>(value)->getString().toQString();
    case LANGTEXT_VAR: return static_cast<const LangTextVar*>(value)->getValue().getText().toQString();
    case TIME_VAR:
    case EXTTIME_VAR: {
        const TimeVar* time = static_cast<const TimeVar*>(value);
        // Fractions of a millisecond are cut off: 1999999 ns count as 1 ms.
        return QDateTime::fromMSecsSinceEpoch(time->getSeconds() * 1000 + time->getNanoSeconds() / 1000000);
    }
    case ANYTYPE_VAR: return toVariant(static_cast<const AnyTypeVar*>(value)->getVar());
    default: break;
    }
    if (const DynVar* list = dynamic_cast<const DynVar*>(value)) {
        QVariantList items;
        // An item without a plain value becomes an invalid entry, so positions are kept.
        for (unsigned int i = 0; i < list->getNumberOfItems(); ++i)
            items << toVariant(list->getAt(i));
        return items;
    }
    return QVariant();
}
