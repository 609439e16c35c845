/*
 * Maps type codes to names and array types, and turns values into text. Formatting first builds
 * the plain text, which serves both as input for a "%s" conversion and as the fallback for a
 * format that cannot be used. For the other conversions the value is reduced to a double, and the
 * letter then decides which C type goes to asprintf. Both helpers dispatch on isA and cast
 * statically, so a class must report the code that matches its real type.
 */
#include "Variable.h"

#include "AnyTypeVar.h"
#include "BitVar.h"
#include "CharVar.h"
#include "DynVar.h"
#include "FloatVar.h"
#include "IntegerVar.h"
#include "LangTextVar.h"
#include "LongVar.h"
#include "TextVar.h"
#include "TimeVar.h"
#include "UIntegerVar.h"
#include "ULongVar.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

CharString Variable::getTypeName(VariableType type)
{
    // There is no default label, so compilers that check enum switches can report a missing code.
    // Numbers outside the enumeration reach the return below.
    switch (type) {
    case NOTYPE_VAR: return "NOTYPE_VAR";
    case CHAR_VAR: return "CHAR_VAR";
    case TIME_VAR: return "TIME_VAR";
    case BIT_VAR: return "BIT_VAR";
    case INTEGER_VAR: return "INTEGER_VAR";
    case UINTEGER_VAR: return "UINTEGER_VAR";
    case FLOAT_VAR: return "FLOAT_VAR";
    case TEXT_VAR: return "TEXT_VAR";
    case LANGTEXT_VAR: return "LANGTEXT_VAR";
    case EXTTIME_VAR: return "EXTTIME_VAR";
    case ANYTYPE_VAR: return "ANYTYPE_VAR";
    case MAPPING_VAR: return "MAPPING_VAR";
    case RECORD_VAR: return "RECORD_VAR";
    case MIXED_VAR: return "MIXED_VAR";
    case LONG_VAR: return "LONG_VAR";
    case ULONG_VAR: return "ULONG_VAR";
    case DYNCHAR_VAR: return "DYNCHAR_VAR";
    case DYNTIME_VAR: return "DYNTIME_VAR";
    case DYNBIT_VAR: return "DYNBIT_VAR";
    case DYNINTEGER_VAR: return "DYNINTEGER_VAR";
    case DYNUINTEGER_VAR: return "DYNUINTEGER_VAR";
    case DYNFLOAT_VAR: return "DYNFLOAT_VAR";
    case DYNTEXT_VAR: return "DYNTEXT_VAR";
    case DYNLANGTEXT_VAR: return "DYNLANGTEXT_VAR";
    case DYNANYTYPE_VAR: return "DYNANYTYPE_VAR";
    case DYNDYNANYTYPE_VAR: return "DYNDYNANYTYPE_VAR";
    case DYNLONG_VAR: return "DYNLONG_VAR";
    case DYNULONG_VAR: return "DYNULONG_VAR";
    }
    return "UNKNOWN_VAR";
}

VariableType Variable::dynTypeOf(VariableType itemType)
{
    switch (itemType) {
    case CHAR_VAR: return DYNCHAR_VAR;
    case TIME_VAR: return DYNTIME_VAR;
    case BIT_VAR: return DYNBIT_VAR;
    case INTEGER_VAR: return DYNINTEGER_VAR;
    case UINTEGER_VAR: return DYNUINTEGER_VAR;
    case FLOAT_VAR: return DYNFLOAT_VAR;
    case TEXT_VAR: return DYNTEXT_VAR;
    case LANGTEXT_VAR: return DYNLANGTEXT_VAR;
    case ANYTYPE_VAR: return DYNANYTYPE_VAR;
    // The one case whose items are arrays themselves.
    case DYNANYTYPE_VAR: return DYNDYNANYTYPE_VAR;
    case LONG_VAR: return DYNLONG_VAR;
    case ULONG_VAR: return DYNULONG_VAR;
    // Mappings, records, mixed values and extended times are among the types that end here.
    default: return NOTYPE_VAR;
    }
}

namespace {
// The number a simple numeric value holds; false for other values.
bool numberOf(const Variable& value, double& number)
{
    // When the result is false, number is not set, so callers must test the result first.
    switch (value.isA()) {
    case CHAR_VAR: number = static_cast<const CharVar&>(value).getValue(); return true;
    case BIT_VAR: number = static_cast<const BitVar&>(value).getValue() ? 1 : 0; return true;
    case INTEGER_VAR: number = static_cast<const IntegerVar&>(value).getValue(); return true;
    case UINTEGER_VAR: number = static_cast<const UIntegerVar&>(value).getValue(); return true;
    case LONG_VAR: number = static_cast<double>(static_cast<const LongVar&>(value).getValue()); return true;
    case ULONG_VAR: number = static_cast<double>(static_cast<const ULongVar&>(value).getValue()); return true;
    case FLOAT_VAR: number = static_cast<const FloatVar&>(value).getValue(); return true;
    // An any-type value counts as the number it wraps, at any depth; an empty one has no number.
    case ANYTYPE_VAR: {
        const Variable* content = static_cast<const AnyTypeVar&>(value).getVar();
        return content && numberOf(*content, number);
    }
    default: return false;
    }
}

// Gives the text used without a format. It calls itself for the content of any-type values and for
// array items, so nested arrays come out as one flat, comma-separated text.
QString plainText(const Variable& value)
{
    switch (value.isA()) {
    case BIT_VAR: return static_cast<const BitVar&>(value).getValue() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CHAR_VAR: return QString::number(static_cast<const CharVar&>(value).getValue());
    case INTEGER_VAR: return QString::number(static_cast<const IntegerVar&>(value).getValue());
    case UINTEGER_VAR: return QString::number(static_cast<const UIntegerVar&>(value).getValue());
    case LONG_VAR: return QString::number(static_cast<const LongVar&>(value).getValue());
    case ULONG_VAR: return QString::number(static_cast<const ULongVar&>(value).getValue());
    case FLOAT_VAR: return QString::number(static_cast<const FloatVar&>(value).getValue());
    case TEXT_VAR: return static_cast<const TextVar&>(value).getString().toQString();
    case LANGTEXT_VAR: return static_cast<const LangTextVar&>(value).getValue().getText().toQString();
    case TIME_VAR:
    // Extended times share this branch, which needs their class to derive from TimeVar.
    case EXTTIME_VAR: {
        const TimeVar& time = static_cast<const TimeVar&>(value);
        // Nanoseconds are cut to milliseconds and the result is shown in local time. For -1 s and
        // 500,000,000 ns the sum is -1000 + 500 = -500 ms, half a second before 1970.
        return QDateTime::fromMSecsSinceEpoch(time.getSeconds() * 1000 + time.getNanoSeconds() / 1000000)
            .toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"));
    }
    case ANYTYPE_VAR: {
        const Variable* content = static_cast<const AnyTypeVar&>(value).getVar();
        return content ? plainText(*content) : QString();
    }
    default: break;
    }
    // The array types have no cases of their own; the dynamic cast catches them all through their
    // common base.
    if (const DynVar* list = dynamic_cast<const DynVar*>(&value)) {
        QStringList items;
        // A null item gives an empty text, so the other items keep their positions.
        for (unsigned int i = 0; i < list->getNumberOfItems(); ++i)
            items << (list->getAt(i) ? plainText(*list->getAt(i)) : QString());
        return items.join(QStringLiteral(", "));
    }
    // A value with no text form, such as a mapping or a record, shows its type name.
    return QString::fromUtf8(value.getTypeName().c_str());
}
}

CharString Variable::formatValue(const CharString& format) const
{
    const QString pattern = format.toQString();
    const QString plain = plainText(*this);
    // One conversion: flags, a width and a precision of at most two digits each, and
    // the conversion letter. The specification handed to asprintf is rebuilt from
    // these checked parts only.
    static const QRegularExpression conversion(
        QStringLiteral("%([-+ #0]*)(\\d{0,2})(?:\\.(\\d{1,2}))?([diuxXofFeEgGs])"));
    QString withoutLiterals = pattern;
    // Escaped percent signs are taken out first, so that the count below sees real conversions
    // only.
    withoutLiterals.replace(QStringLiteral("%%"), QString());
    const QRegularExpressionMatch match = conversion.match(withoutLiterals);
    // asprintf gets a single argument, so exactly one percent sign may remain; "%d/%d" leaves two
    // and gives the plain text.
    if (!match.hasMatch() || withoutLiterals.count(QLatin1Char('%')) != 1)
        return CharString(plain.toUtf8().constData());

    // The letter is left off here, because integer conversions need "ll" in front of it. "%05d"
    // gives "%05", later "%05lld".
    const QString spec = QStringLiteral("%") + match.captured(1) + match.captured(2) +
                         (match.captured(3).isEmpty() ? QString() : QStringLiteral(".") + match.captured(3));
    const QChar letter = match.captured(4).at(0);
    double number = 0;
    QString converted;
    if (letter == QLatin1Char('s')) {
        converted = QString::asprintf((spec + QStringLiteral("s")).toLatin1().constData(), plain.toUtf8().constData());
    } else if (!numberOf(*this, number)) {
        return CharString(plain.toUtf8().constData());
    } else if (letter == QLatin1Char('d') || letter == QLatin1Char('i')) {
        // The "ll" must match the long long argument, as variadic arguments are not converted to
        // the type the format names. The fraction is cut off: 2.9 prints as 2.
        converted = QString::asprintf((spec + QStringLiteral("lld")).toLatin1().constData(),
                                      static_cast<long long>(number));
    } else if (QStringLiteral("uxXo").contains(letter)) {
        // The step through long long is needed because converting a negative double straight to an
        // unsigned type is undefined. With "%x", -1 becomes sixteen f digits.
        converted = QString::asprintf((spec + QStringLiteral("ll") + letter).toLatin1().constData(),
                                      static_cast<unsigned long long>(static_cast<long long>(number)));
    } else {
        converted = QString::asprintf((spec + letter).toLatin1().constData(), number);
    }
    // The text around the conversion, with every "%%" written as "%".
    int start = 0;
    // Skips escaped pairs from the left and stops at the lone percent sign: for "%%%d" start goes
    // from 0 to 2. There is no end check; the count above guarantees that such a sign exists.
    while (pattern.at(start) != QLatin1Char('%') || pattern.mid(start, 2) == QLatin1String("%%"))
        start += pattern.at(start) == QLatin1Char('%') ? 2 : 1;
    QString before = pattern.left(start);
    // For "Load %5.1f%%" and 12.5, start is 5 and the conversion is 5 characters long, so "%%"
    // remains after it and the result is "Load  12.5%".
    QString after = pattern.mid(start + match.capturedLength(0));
    before.replace(QStringLiteral("%%"), QStringLiteral("%"));
    after.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return CharString((before + converted + after).toUtf8().constData());
}
