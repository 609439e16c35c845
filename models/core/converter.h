#ifndef CONVERTER_H
#define CONVERTER_H

#include "Variable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class AnswerGroup;
class DpIdentList;
class MappingVar;
class MsgLoggingProducer;
class RecVar;

// Conversions between the platform's values and Qt values. Every function logs its
// failures through the given producer. Platform texts are UTF-8 in both directions.
// Functions that return a platform value return a new object that the caller owns.
namespace converter {

// Platform value to QVariant; an invalid QVariant on failure.
QVariant anyVariableToVariant(const MsgLoggingProducer* producer, const Variable* variable);
QVariant timeVariableToVariant(const MsgLoggingProducer* producer, const Variable* variable);
QVariant langTextVariableToVariant(const MsgLoggingProducer* producer, const Variable* variable);
// The milliseconds since 1970-01-01T00:00:00 UTC of a platform time (seconds × 1000
// + nanoseconds ÷ 1,000,000, truncated); false, with msecs untouched, when they do
// not fit in 64 bits.
bool platformTimeToMSecs(qint64 seconds, unsigned int nanoseconds, qint64& msecs);

// The value of a VariableClass as NativeType. Instances: BitVar/bool, IntegerVar/int,
// UIntegerVar/unsigned int, FloatVar/double, LongVar/long long,
// ULongVar/unsigned long long, CharVar/unsigned char, CharVar/unsigned int,
// TextVar/QString, TextVar/char const*.
template <class VariableClass, typename NativeType>
QVariant variableToVariant(const MsgLoggingProducer* producer, const Variable* variable);

// A dynamic array of VariableItemClass items as a NativeType list of NativeItemType.
// Instance: TextVar/QStringList/QString.
template <class VariableItemClass, typename NativeType, typename NativeItemType>
QVariant dynVariableToVariant(const MsgLoggingProducer* producer, const Variable* variable);

// QVariant to platform value.
// A new VariableClass holding the value as NativeType (0 or false when it cannot be
// converted). Instances: bool/BitVar, int/IntegerVar, unsigned int/UIntegerVar,
// long long/LongVar, unsigned long long/ULongVar, double/FloatVar.
template <typename NativeType, class VariableClass>
Variable* variantToVariable(const MsgLoggingProducer* producer, const QVariant& value);
// A new TimeVar; an invalid or unconvertible value gives 1970-01-01T00:00:00 UTC.
Variable* variantToTimeVar(const MsgLoggingProducer* producer, const QVariant& value);
Variable* variantToTextVar(const MsgLoggingProducer* producer, const QVariant& value);
// A plain value wrapped in a new AnyTypeVar; null for lists, maps and invalid values.
const Variable* variantToAnyVariable(const MsgLoggingProducer* producer, const QVariant& value);

// The identifiers of the "_online" values of the named elements, in the order of the
// names; false with errorText at the first unknown name (ids is then empty).
bool getDpIds(const MsgLoggingProducer* producer, const QStringList& names, DpIdentList& ids, QString& errorText);

// The argument record of a CTRL function call; null when an argument cannot be converted.
RecVar* nativeToCtrlArguments(const MsgLoggingProducer* producer, const QVariantList& arguments);

// The value of each item of an answer group, in the group's item order; the
// values stay the group's.
QList<Variable*> groupValues(AnswerGroup& group);

// The value stored under a text key of a mapping (a CTRL mixed value replaced by the
// value it holds) as VariableClass, when its type is expectedType; otherwise null,
// with errorText saying whether the key is missing or which type the value has.
// Writes no log. Instances: DynVar, IntegerVar, MappingVar.
template <class VariableClass>
const VariableClass* getMapValue(const MappingVar& mapping, const QString& key, VariableType expectedType,
                                 QString& errorText);

} // namespace converter

#endif // CONVERTER_H
