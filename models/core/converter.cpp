/*
 * Converts values both ways between the platform's Variable classes and QVariant. Towards Qt,
 * anyVariableToVariant picks the converter by the platform type; a failure is logged and gives an
 * invalid QVariant. Towards the platform, anyVariantToVariable looks the Qt type up in
 * conversionRules, and the list and mapping converters call it again for their elements; a null
 * pointer means failure there, and one bad element discards the whole container. The Variable
 * objects built this way are new and belong to the caller. The rest resolves element names, builds
 * argument records and reads typed values out of mappings.
 */
#include "converter.h"

#include "AnswerGroup.h"
#include "AnswerItem.h"
#include "AnyTypeVar.h"
#include "BitVar.h"
#include "CharVar.h"
#include "DpIdentList.h"
#include "DynVar.h"
#include "FloatVar.h"
#include "IntegerVar.h"
#include "LangTextVar.h"
#include "LongVar.h"
#include "Manager.h"
#include "MappingVar.h"
#include "MixedVar.h"
#include "MsgLoggingMessage.h"
#include "MsgLoggingProducer.h"
#include "RecVar.h"
#include "TextVar.h"
#include "TimeVar.h"
#include "UIntegerVar.h"
#include "localZone.h"
#include "ULongVar.h"

#include <QDateTime>
#include <QMap>

#include <limits>

namespace converter {

namespace {
typedef Variable* (*ConversionFunction)(const MsgLoggingProducer*, const QVariant&);

QString typeNameOf(const Variable& variable)
{
    return variable.getTypeName().toQString();
}

template <class VariableClass>
QString typeNameOf()
{
    return Variable::getTypeName(VariableClass().isA()).toQString();
}

CharString platformText(const QString& text)
{
    return CharString(text.toUtf8().constData());
}

// Milliseconds since the epoch as seconds and nanoseconds of a platform time, the
// nanoseconds from 0 to 999,999,999 also before 1970.
TimeVar* msecsToTimeVar(qint64 msecs)
{
    // Integer division rounds towards zero, so a time before 1970 can leave a negative rest, and
    // one second is borrowed for it. For -1500 ms: seconds -1, rest -500, nanoseconds
    // -500,000,000, which become 500,000,000 with seconds -2.
    qint64 seconds = msecs / 1000;
    const qint64 rest = msecs - seconds * 1000;
    qint64 nanoseconds = rest * 1000000;
    if (nanoseconds < 0) {
        nanoseconds += 1000000000;
        --seconds;
    }
    return new TimeVar(seconds, static_cast<unsigned int>(nanoseconds));
}

// A value that is invalid, cannot become a QDateTime or becomes an invalid one gives 0, which is
// 1970-01-01 00:00:00 UTC; the caller cannot tell it from a real time at that instant.
qint64 variantMsecs(const QVariant& value)
{
    if (!value.isValid() || !value.canConvert<QDateTime>())
        return 0;
    const QDateTime time = value.toDateTime();
    return time.isValid() ? time.toMSecsSinceEpoch() : 0;
}
}

static Variable* anyVariantToVariable(const MsgLoggingProducer* producer, const QVariant& value);
// Declared ahead because conversionRules takes the addresses of these converters before they are
// defined.
static Variable* invalidVariantToVar(const MsgLoggingProducer* producer, const QVariant& value);
static Variable* variantToDynVar(const MsgLoggingProducer* producer, const QVariant& value);
static Variable* variantToDynTextVar(const MsgLoggingProducer* producer, const QVariant& value);
static Variable* variantToMapping(const MsgLoggingProducer* producer, const QVariant& value);

// From the type of a Qt value to the function that builds its platform value.
static const QMap<QVariant::Type, ConversionFunction> conversionRules = {
    {QVariant::Invalid, &invalidVariantToVar},
    {QVariant::Bool, &variantToVariable<bool, BitVar>},
    {QVariant::Int, &variantToVariable<int, IntegerVar>},
    {QVariant::UInt, &variantToVariable<unsigned int, UIntegerVar>},
    {QVariant::LongLong, &variantToVariable<long long, LongVar>},
    {QVariant::ULongLong, &variantToVariable<unsigned long long, ULongVar>},
    {QVariant::Double, &variantToVariable<double, FloatVar>},
    {QVariant::String, &variantToTextVar},
    {QVariant::StringList, &variantToDynTextVar},
    {QVariant::List, &variantToDynVar},
    {QVariant::Map, &variantToMapping},
    {QVariant::DateTime, &variantToTimeVar},
};

// ---- platform value to QVariant ----------------------------------------------------

template <class VariableClass, typename NativeType>
QVariant variableToVariant(const MsgLoggingProducer* producer, const Variable* variable)
{
    if (!variable) {
        MSG_LOG(producer, MsgLoggerEnums::Critical) << "Parameter is a null pointer!";
        return QVariant();
    }
    const VariableClass* typed = dynamic_cast<const VariableClass*>(variable);
    if (!typed) {
        MSG_LOG(producer, MsgLoggerEnums::Critical) << "Expected Variable type is " << typeNameOf<VariableClass>()
                                                    << ", but the real type is " << typeNameOf(*variable);
        return QVariant();
    }
    // NativeType chooses the QVariant constructor and with it the stored type. An unsigned char is
    // promoted to int, so a CharVar of 65 gives the int 65 and no character; a char const* is
    // copied into a QString, read as UTF-8.
    return QVariant(NativeType(typed->getValue()));
}

// The template body is in this source file, so other files can link only to the combinations
// listed here; a new pair of types needs its own line.
template QVariant variableToVariant<BitVar, bool>(const MsgLoggingProducer*, const Variable*);
template QVariant variableToVariant<IntegerVar, int>(const MsgLoggingProducer*, const Variable*);
template QVariant variableToVariant<UIntegerVar, unsigned int>(const MsgLoggingProducer*, const Variable*);
template QVariant variableToVariant<FloatVar, double>(const MsgLoggingProducer*, const Variable*);
template QVariant variableToVariant<LongVar, long long>(const MsgLoggingProducer*, const Variable*);
template QVariant variableToVariant<ULongVar, unsigned long long>(const MsgLoggingProducer*, const Variable*);
template QVariant variableToVariant<CharVar, unsigned char>(const MsgLoggingProducer*, const Variable*);
template QVariant variableToVariant<CharVar, unsigned int>(const MsgLoggingProducer*, const Variable*);
template QVariant variableToVariant<TextVar, QString>(const MsgLoggingProducer*, const Variable*);
template QVariant variableToVariant<TextVar, char const*>(const MsgLoggingProducer*, const Variable*);

QVariant timeVariableToVariant(const MsgLoggingProducer* producer, const Variable* variable)
{
    if (!variable) {
        MSG_LOG(producer, MsgLoggerEnums::Critical) << "Parameter is a null pointer!";
        return QVariant();
    }
    const TimeVar* time = dynamic_cast<const TimeVar*>(variable);
    if (!time) {
        MSG_LOG(producer, MsgLoggerEnums::Critical) << "Expected Variable type is " << typeNameOf<TimeVar>()
                                                    << ", but real type is " << typeNameOf(*variable);
        return QVariant();
    }
    qint64 msecs = 0;
    if (!platformTimeToMSecs(time->getSeconds(), time->getNanoSeconds(), msecs)) {
        MSG_LOG(producer, MsgLoggerEnums::Critical) << "Time out of range: " << time->getSeconds() << " seconds and "
                                                    << time->getNanoSeconds() << " nanoseconds";
        return QVariant();
    }
    return QVariant(localZone::atInstant(msecs));
}

// Gives seconds × 1000 plus the whole milliseconds of nanoseconds, without an overflow at any
// step. It returns false when the sum does not fit in 64 bits and then leaves msecs as it was.
// nanoseconds may be 1,000,000,000 or more.
bool platformTimeToMSecs(qint64 seconds, unsigned int nanoseconds, qint64& msecs)
{
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    // The seconds whose thousandfold fits; one second further down can still
    // fit together with its milliseconds.
    constexpr qint64 maxSeconds = highest / 1000;
    constexpr qint64 minSeconds = lowest / 1000 - 1;
    // A first, wider check keeps the addition below from overflowing. The lower bound lies 4
    // further down because a 32-bit nanoseconds value, at most 4,294,967,295, can lift the seconds
    // by up to 4; the exact bounds are checked after that.
    if (seconds > maxSeconds || seconds < minSeconds - 4)
        return false;
    // Whole seconds in the nanoseconds (up to 4 of them) are carried over first.
    seconds += qint64(nanoseconds / 1000000000u);
    // Parts of a millisecond are cut off: 1,999,999 nanoseconds give 1.
    const qint64 fraction = qint64(nanoseconds % 1000000000u) / 1000000;
    if (seconds > maxSeconds || seconds < minSeconds)
        return false;
    if (seconds >= 0) {
        // At the top, 9,223,372,036,854,775 seconds leave room for 807 milliseconds, so a fraction
        // of 807 fits and 808 is refused.
        const qint64 product = seconds * 1000;
        if (fraction > highest - product)
            return false;
        msecs = product + fraction;
        return true;
    }
    // Counted from the next second up, which always fits: seconds × 1000 + fraction
    // = (seconds + 1) × 1000 - (1000 - fraction).
    const qint64 product = (seconds + 1) * 1000;
    // For -1 second and 250,000,000 nanoseconds: product 0, below 750, result -750. At the bottom,
    // second -9,223,372,036,854,776 fits only from fraction 192 on; its own thousandfold would
    // overflow, which is why product starts one second higher.
    const qint64 below = 1000 - fraction;
    if (product < lowest + below)
        return false;
    msecs = product - below;
    return true;
}

QVariant langTextVariableToVariant(const MsgLoggingProducer* producer, const Variable* variable)
{
    if (!variable) {
        MSG_LOG(producer, MsgLoggerEnums::Critical) << "Parameter is a null pointer!";
        return QVariant();
    }
    const LangTextVar* text = dynamic_cast<const LangTextVar*>(variable);
    if (!text) {
        MSG_LOG(producer, MsgLoggerEnums::Critical) << "Expected Variable type is " << typeNameOf<LangTextVar>()
                                                    << ", but real type is " << typeNameOf(*variable);
        return QVariant();
    }
    return QVariant(text->getValue().getText().toQString());
}

template <class VariableItemClass, typename NativeType, typename NativeItemType>
QVariant dynVariableToVariant(const MsgLoggingProducer* producer, const Variable* variable)
{
    if (!variable) {
        MSG_LOG(producer, MsgLoggerEnums::Critical) << "Parameter is a null pointer!";
        return QVariant();
    }
    const DynVar* list = dynamic_cast<const DynVar*>(variable);
    if (!list) {
        MSG_LOG(producer, MsgLoggerEnums::Critical) << "Expected Variable type is " << typeNameOf<DynVar>()
                                                    << ", but the real type is " << typeNameOf(*variable);
        return QVariant();
    }
    // An item of another type, or a null item, fails the whole list instead of being skipped, so
    // positions in the result match the platform list. An empty list succeeds with an empty but
    // valid QVariant, which isValid tells from a failure.
    NativeType result;
    for (unsigned int i = 0; i < list->getNumberOfItems(); ++i) {
        const VariableItemClass* item = dynamic_cast<const VariableItemClass*>(list->getAt(i));
        if (!item) {
            MSG_LOG(producer, MsgLoggerEnums::Critical)
                << "Expected Variable type of list item is " << typeNameOf<VariableItemClass>()
                << ", but the real type is " << typeNameOf(*list);
            return QVariant();
        }
        result.append(NativeItemType(item->getValue()));
    }
    return QVariant(result);
}

template QVariant dynVariableToVariant<TextVar, QStringList, QString>(const MsgLoggingProducer*, const Variable*);

QVariant anyVariableToVariant(const MsgLoggingProducer* producer, const Variable* variable)
{
    if (!variable) {
        MSG_LOG(producer, MsgLoggerEnums::Critical) << "Parameter is a null pointer!";
        return QVariant();
    }
    // An AnyTypeVar is opened by a further call on its content, through several layers if need be,
    // so the result carries the inner value. List and mapping types have no case here: they are
    // logged and give an invalid QVariant.
    switch (variable->isA()) {
    case TIME_VAR: return timeVariableToVariant(producer, variable);
    case BIT_VAR: return variableToVariant<BitVar, bool>(producer, variable);
    case INTEGER_VAR: return variableToVariant<IntegerVar, int>(producer, variable);
    case UINTEGER_VAR: return variableToVariant<UIntegerVar, unsigned int>(producer, variable);
    case FLOAT_VAR: return variableToVariant<FloatVar, double>(producer, variable);
    case LONG_VAR: return variableToVariant<LongVar, long long>(producer, variable);
    case ULONG_VAR: return variableToVariant<ULongVar, unsigned long long>(producer, variable);
    case TEXT_VAR: return variableToVariant<TextVar, char const*>(producer, variable);
    case CHAR_VAR: return variableToVariant<CharVar, unsigned char>(producer, variable);
    case LANGTEXT_VAR: return langTextVariableToVariant(producer, variable);
    case ANYTYPE_VAR: return anyVariableToVariant(producer, static_cast<const AnyTypeVar*>(variable)->getVar());
    default: break;
    }
    MSG_LOG(producer, MsgLoggerEnums::Critical) << "No conversion available for platform AnyType Variable "
                                                << typeNameOf(*variable);
    return QVariant();
}

// ---- QVariant to platform value ----------------------------------------------------

template <typename NativeType, class VariableClass>
Variable* variantToVariable(const MsgLoggingProducer*, const QVariant& value)
{
    // A value that cannot be converted gives the default of NativeType, 0 or false, and no
    // failure: the string "12" as int gives 12, "abc" gives 0. Calls through conversionRules match
    // the type and take the first branch; the second serves callers that pass another type.
    NativeType native = NativeType();
    if (value.isValid()) {
        const int type = qMetaTypeId<NativeType>();
        if (value.userType() == type) {
            native = value.value<NativeType>();
        } else {
            QVariant converted(value);
            if (converted.convert(type))
                native = converted.value<NativeType>();
        }
    }
    return new VariableClass(native);
}

template Variable* variantToVariable<bool, BitVar>(const MsgLoggingProducer*, const QVariant&);
template Variable* variantToVariable<int, IntegerVar>(const MsgLoggingProducer*, const QVariant&);
template Variable* variantToVariable<unsigned int, UIntegerVar>(const MsgLoggingProducer*, const QVariant&);
template Variable* variantToVariable<long long, LongVar>(const MsgLoggingProducer*, const QVariant&);
template Variable* variantToVariable<unsigned long long, ULongVar>(const MsgLoggingProducer*, const QVariant&);
template Variable* variantToVariable<double, FloatVar>(const MsgLoggingProducer*, const QVariant&);

static Variable* invalidVariantToVar(const MsgLoggingProducer*, const QVariant&)
{
    // An invalid QVariant counts as an empty value and not as a failure, so it must not give null:
    // in a list or mapping a null would discard the whole container.
    return new AnyTypeVar();
}

Variable* variantToTextVar(const MsgLoggingProducer*, const QVariant& value)
{
    return new TextVar(platformText(value.toString()));
}

Variable* variantToTimeVar(const MsgLoggingProducer*, const QVariant& value)
{
    return msecsToTimeVar(variantMsecs(value));
}

static Variable* anyVariantToVariable(const MsgLoggingProducer* producer, const QVariant& value)
{
    // The lookup fails for a type without a rule, and the null returned then travels outwards: an
    // unsupported value deep inside nested lists or maps makes the outermost conversion fail.
    const auto rule = conversionRules.constFind(value.type());
    if (rule == conversionRules.constEnd()) {
        MSG_LOG(producer, MsgLoggerEnums::Critical) << "Conversion to Variable is not implemented for variant type "
                                                    << value.type() << ", value " << value.toString();
        return nullptr;
    }
    return rule.value()(producer, value);
}

static Variable* variantToDynTextVar(const MsgLoggingProducer* producer, const QVariant& value)
{
    DynVar* list = new DynVar(TEXT_VAR);
    const QStringList texts = value.toStringList();
    for (const QString& text : texts) {
        TextVar* item = new TextVar(platformText(text));
        // The code counts on the list to own an item once append succeeds: earlier items go with
        // the list, while a refused one is still owned here and is deleted by itself.
        if (!list->append(item)) {
            MSG_LOG(producer, MsgLoggerEnums::Critical) << "Failed to add result of conversion for item " << text
                                                        << " to DynVar of type Text";
            delete item;
            delete list;
            return nullptr;
        }
    }
    return list;
}

static Variable* variantToDynVar(const MsgLoggingProducer* producer, const QVariant& value)
{
    // Each item is wrapped in an AnyTypeVar, so one list can mix types: 1 and "a" become an
    // AnyTypeVar around an IntegerVar and one around a TextVar. An inner list becomes a wrapped
    // DynVar by the same path.
    DynVar* list = new DynVar(ANYTYPE_VAR);
    const QVariantList items = value.toList();
    for (int i = 0; i < items.size(); ++i) {
        Variable* converted = anyVariantToVariable(producer, items.at(i));
        if (!converted) {
            MSG_LOG(producer, MsgLoggerEnums::Critical) << "Failed to convert list item " << i
                                                        << " to Variable, the value is " << items.at(i).toString();
            delete list;
            return nullptr;
        }
        AnyTypeVar* wrapper = new AnyTypeVar(converted);
        if (!list->append(wrapper)) {
            MSG_LOG(producer, MsgLoggerEnums::Critical) << "Failed to add result of conversion for item " << i
                                                        << " to DynVar, the value is " << items.at(i).toString();
            delete wrapper;
            delete list;
            return nullptr;
        }
    }
    return list;
}

static Variable* variantToMapping(const MsgLoggingProducer* producer, const QVariant& value)
{
    // Values go in without an AnyTypeVar around them, unlike list items. The mapping takes over
    // the key and the value passed to setAt; on a failure, deleting the mapping is meant to
    // release the pairs entered so far.
    MappingVar* mapping = new MappingVar();
    const QVariantMap map = value.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        Variable* converted = anyVariantToVariable(producer, it.value());
        if (!converted) {
            MSG_LOG(producer, MsgLoggerEnums::Critical) << "Failed to convert mapping value " << it.value().toString()
                                                        << " of key " << it.key();
            delete mapping;
            return nullptr;
        }
        mapping->setAt(new TextVar(platformText(it.key())), converted);
    }
    return mapping;
}

const Variable* variantToAnyVariable(const MsgLoggingProducer* producer, const QVariant& value)
{
    Variable* result = nullptr;
    // Unlike anyVariantToVariable, this wraps the value in an AnyTypeVar and handles single values
    // only: a list, a map or an invalid QVariant gives null and a warning. The caller gets a new
    // object.
    switch (value.type()) {
    case QVariant::Bool: result = new BitVar(value.toBool()); break;
    case QVariant::Int: result = new IntegerVar(value.toInt()); break;
    case QVariant::UInt: result = new UIntegerVar(value.toUInt()); break;
    case QVariant::LongLong: result = new LongVar(value.toLongLong()); break;
    case QVariant::ULongLong: result = new ULongVar(value.toULongLong()); break;
    case QVariant::Double: result = new FloatVar(value.toDouble()); break;
    case QVariant::String: result = new TextVar(platformText(value.toString())); break;
    // Whole seconds in 64 bits, so that times before 1970 and after 2106 keep their value.
    case QVariant::DateTime: result = msecsToTimeVar(variantMsecs(value)); break;
    default:
        MSG_LOG(producer, MsgLoggerEnums::Warning) << "don't known how to convert Qvariant value " << value.toString()
                                                   << " of type " << QString::fromLatin1(value.typeName())
                                                   << " to Variable";
        return nullptr;
    }
    return new AnyTypeVar(result);
}

// ---- element identifiers and CTRL arguments ----------------------------------------

bool getDpIds(const MsgLoggingProducer*, const QStringList& names, DpIdentList& ids, QString& errorText)
{
    // All or nothing: on success ids holds one identifier per name in the same order, repeated
    // names included; on a failure it is empty and errorText names the element. errorText is left
    // alone on success.
    ids.clear();
    for (const QString& name : names) {
        const QString element = QStringLiteral("%1:_online.._value").arg(name);
        DpIdentifier id;
        if (!Manager::getId(platformText(element), id)) {
            errorText = QStringLiteral("Failed to find DpIdentifier for DPE '%1'").arg(element);
            ids.clear();
            return false;
        }
        ids.append(id);
    }
    return true;
}

RecVar* nativeToCtrlArguments(const MsgLoggingProducer* producer, const QVariantList& arguments)
{
    // The position in arguments is the position in the record. Values are appended as converted,
    // without an added AnyTypeVar; an empty list gives an empty record, so null means a failed
    // conversion. The caller owns the record.
    RecVar* record = new RecVar();
    for (int i = 0; i < arguments.size(); ++i) {
        Variable* converted = anyVariantToVariable(producer, arguments.at(i));
        if (!converted) {
            MSG_LOG(producer, MsgLoggerEnums::Critical) << "Failed to convert argument " << i
                                                        << " to Variable, the value is " << arguments.at(i).toString();
            delete record;
            return nullptr;
        }
        record->append(converted);
    }
    return record;
}

QList<Variable*> groupValues(AnswerGroup& group)
{
    // Collects the pointers that the items give, without copying the values. getFirstItem and
    // getNextItem move a position kept in the group, so this must not run inside another loop over
    // the same group.
    QList<Variable*> values;
    for (AnswerItem* item = group.getFirstItem(); item != nullptr; item = group.getNextItem())
        values.append(item->getValue());
    return values;
}

// ---- typed mapping lookup -----------------------------------------------------------

template <class VariableClass>
const VariableClass* getMapValue(const MappingVar& mapping, const QString& key, VariableType expectedType,
                                 QString& errorText)
{
    // The result points to a value held by the mapping, so it must not be used after the mapping
    // is gone; nothing is allocated for the caller. errorText is written only when null is
    // returned.
    const Variable* value = mapping.getAt(TextVar(platformText(key)));
    if (!value) {
        errorText = QStringLiteral("mapping doesn't contain key '%1'").arg(key);
        return nullptr;
    }
    // A mapping value may be held in a MixedVar, so one layer is opened before the type is
    // compared. If that gives null, the type counts as NOTYPE_VAR and is reported as a wrong type,
    // not as a missing key.
    if (value->isA() == MIXED_VAR)
        value = static_cast<const MixedVar*>(value)->getVar();
    const VariableType type = value ? value->isA() : NOTYPE_VAR;
    // isA must equal expectedType, and the object must also be a VariableClass: with INTEGER_VAR
    // and IntegerVar an integer passes, while a FloatVar under the same key gives null and a text
    // with both type names.
    const VariableClass* typed = type == expectedType ? dynamic_cast<const VariableClass*>(value) : nullptr;
    if (!typed)
        errorText = QStringLiteral("mapping value for key '%1' has a type %2, expected type %3")
                        .arg(key, Variable::getTypeName(type).toQString(),
                             Variable::getTypeName(expectedType).toQString());
    return typed;
}

template const DynVar* getMapValue<DynVar>(const MappingVar&, const QString&, VariableType, QString&);
template const IntegerVar* getMapValue<IntegerVar>(const MappingVar&, const QString&, VariableType, QString&);
template const MappingVar* getMapValue<MappingVar>(const MappingVar&, const QString&, VariableType, QString&);

} // namespace converter
