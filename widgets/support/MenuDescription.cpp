/*
 * Turns the value returned by a CTRL function, a mapping with a JSON text and two coordinates,
 * into a checked tree of menu items. All parsing runs inside the constructors. The root reads the
 * text first and the position second, while an item reads its type, then its common fields, then
 * what its type needs. Children are built from within the constructor of their parent, so the
 * recursion follows the nesting of the JSON. The valid flag starts false and is set only by the
 * last successful step, so an early return leaves the node invalid.
 */
#include "MenuDescription.h"

#include "MsgLoggingMessage.h"

#include <IntegerVar.h>
#include <MappingVar.h>
#include <MixedVar.h>
#include <TextVar.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace
{
// Item types, as kept in the type field.
enum ItemType : int
{
    // Zero is also the initial value of m_type, so the root needs no assignment. An item holds
    // this value too until parseType recognizes its type.
    RootType = 0,
    LabelType = 1,
    SeparatorType = 2,
    PushType = 3,
    CheckType = 4,
    CascadeType = 5
};

const QString TypeKey = QStringLiteral("type");
const QString LabelKey = QStringLiteral("label");
const QString EnabledKey = QStringLiteral("enabled");
const QString ValueKey = QStringLiteral("value");
const QString CheckedKey = QStringLiteral("checked");
const QString ItemsKey = QStringLiteral("items");

// Converts the API's type name to a QString for the log messages.
QString typeName(VariableType type)
{
    return Variable::getTypeName(type).toQString();
}
} // namespace

MenuDescription::MenuDescription(const MsgLoggingProducer* producer, const QString& ctrlFunc,
                                 const Variable* value)
    : MsgLoggingProducer(producer)
{
    if (!value) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "No return value from CTRL function " << ctrlFunc;
        return;
    }
    // The static_cast below relies on this exact type check. A mixed value is not unwrapped here,
    // unlike the entries inside the mapping.
    if (value->isA() != MAPPING_VAR) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "The value returned by CTRL function " << ctrlFunc << " is " << typeName(value->isA())
            << ", expected type is " << typeName(MAPPING_VAR);
        return;
    }
    const MappingVar& mapping = static_cast<const MappingVar&>(*value);
    if (!parseMenu(mapping, ctrlFunc))
        return;
    // Runs only after the menu text has parsed, so a bad position is not reported together with a
    // bad menu.
    if (!parseMenuPos(mapping, ctrlFunc))
        return;
    m_valid = true;
}

// The parent is still under construction when it passes itself here. Its type and label must
// already be set, because the messages of this item read them through parentHierarchy. The parent
// pointer is not owned; the parent holds its children through shared pointers, so an item kept
// beyond its parent's lifetime would be left with a dangling pointer.
MenuDescription::MenuDescription(const MenuDescription* parent, const QJsonValue& value)
    : MsgLoggingProducer(parent), m_parent(parent)
{
    if (!value.isObject()) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "The item is not oject for " << parentHierarchy();
        return;
    }
    const QJsonObject object = value.toObject();
    if (!parseType(object))
        return;
    parseForType(object);
}

MenuDescription::~MenuDescription() = default;

QString MenuDescription::toString() const
{
    switch (m_type) {
    case RootType:
        return QStringLiteral("root");
    case LabelType:
        return QStringLiteral("label(%1)").arg(m_label);
    case SeparatorType:
        return QStringLiteral("separator");
    case PushType:
        return QStringLiteral("push(%1)").arg(m_label);
    case CheckType:
        return QStringLiteral("check(%1)").arg(m_label);
    case CascadeType:
        return QStringLiteral("cascade(%1)").arg(m_label);
    default:
        return QString();
    }
}

// Walks from the direct parent up to the root and prepends each one, so the root ends up first. An
// item inside the cascade "Edit" gets "root - cascade(Edit) - "; for the root itself the result is
// empty.
QString MenuDescription::parentHierarchy() const
{
    QString result;
    for (const MenuDescription* node = m_parent; node; node = node->m_parent)
        result.prepend(node->toString() + QStringLiteral(" - "));
    return result;
}

bool MenuDescription::parseMenu(const MappingVar& mapping, const QString& ctrlFunc)
{
    const TextVar* menu = getMapValue<TextVar>(mapping, TextVar("menu"), TEXT_VAR, true, ctrlFunc);
    if (!menu || !menu->isTrue())
        return false;
    MSG_LOG(this, MsgLoggerEnums::Debug) << menu->getString().toQString();

    // The length is passed explicitly, so the byte array does not depend on finding a terminating
    // zero.
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(menu->getValue(), static_cast<int>(menu->getString().len())), &error);
    if (error.error != QJsonParseError::NoError) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "Failed to parse menu description returned by " << ctrlFunc << ": " << error.errorString();
        return false;
    }
    if (!document.isArray()) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "the root of menu description, returned by " << ctrlFunc << ", is not array";
        return false;
    }
    // The first invalid entry ends the parse: the later ones are not looked at.
    const QJsonArray items = document.array();
    for (const QJsonValue& element : items) {
        QSharedPointer<MenuDescription> item(new MenuDescription(this, element));
        if (!item->isValid())
            return false;
        // Only valid items are appended; those before a failing one stay in the list although the
        // root remains invalid.
        m_items.append(item);
    }
    // An empty array is an error for the root, whereas a cascade accepts one.
    if (m_items.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Empty menu returned by " << ctrlFunc;
        return false;
    }
    return true;
}

bool MenuDescription::parseMenuPos(const MappingVar& mapping, const QString& ctrlFunc)
{
    const IntegerVar* x = getMapValue<IntegerVar>(mapping, TextVar("menuX"), INTEGER_VAR, true, ctrlFunc);
    if (!x)
        return false;
    // Stored before menuY is checked, so an invalid root may still carry a menuX.
    m_menuX = x->getValue();
    const IntegerVar* y = getMapValue<IntegerVar>(mapping, TextVar("menuY"), INTEGER_VAR, true, ctrlFunc);
    if (!y)
        return false;
    m_menuY = y->getValue();
    return true;
}

bool MenuDescription::parseType(const QJsonObject& object)
{
    QString type;
    if (!getStringValue(object, TypeKey, type))
        return false;
    // The comparison is exact and case-sensitive: "push" is accepted, "Push" is refused.
    if (type == QLatin1String("label")) {
        m_type = LabelType;
    } else if (type == QLatin1String("separator")) {
        m_type = SeparatorType;
    } else if (type == QLatin1String("push")) {
        m_type = PushType;
    } else if (type == QLatin1String("check")) {
        m_type = CheckType;
    } else if (type == QLatin1String("cascade")) {
        m_type = CascadeType;
    } else {
        // Names only the ancestors, because the item's own type is not known yet and toString
        // would describe it as "root".
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "Unexpected value '" << type << "' of 'type' for " << parentHierarchy();
        return false;
    }
    // Must come after m_type is set, since parseCommon decides by it whether a label is required.
    return parseCommon(object);
}

bool MenuDescription::parseCommon(const QJsonObject& object)
{
    // A separator needs no label, and neither "label" nor "enabled" is looked at when present.
    if (m_type == SeparatorType)
        return true;
    if (!getStringValue(object, LabelKey, m_label))
        return false;
    // Optional; an absent key keeps the default true. Only a JSON boolean is accepted, so 1 or
    // "true" makes the item invalid.
    const auto enabled = object.constFind(EnabledKey);
    if (enabled != object.constEnd()) {
        if (!enabled.value().isBool()) {
            MSG_LOG(this, MsgLoggerEnums::Critical)
                << "value of '" << EnabledKey << "' is not bool for " << parentHierarchy();
            return false;
        }
        m_enabled = enabled.value().toBool();
    }
    return true;
}

void MenuDescription::parseForType(const QJsonObject& object)
{
    switch (m_type) {
    case LabelType:
    case SeparatorType:
        // Nothing beyond the common fields is needed; a "value" given here is ignored.
        m_valid = true;
        break;
    case PushType:
        parseValue(object);
        break;
    case CheckType:
        parseForCheckButton(object);
        break;
    case CascadeType:
        parseForCascade(object);
        break;
    default:
        break;
    }
}

// Last step for push and check items: the value is mandatory for both, and only its success makes
// them valid.
void MenuDescription::parseValue(const QJsonObject& object)
{
    const auto value = object.constFind(ValueKey);
    if (value == object.constEnd()) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "missing '" << ValueKey << "' for " << toString() << " at " << parentHierarchy();
        return;
    }
    if (!value.value().isDouble()) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "the value of '" << ValueKey << "' (" << value.value().toString() << ") is not number for "
            << toString() << " at " << parentHierarchy();
        return;
    }
    // Truncated toward zero; a number that does not fit a 32-bit integer is refused
    // instead of being converted to an arbitrary one.
    const double number = std::trunc(value.value().toDouble());
    // Checked after truncation, so 2147483647.5 passes as 2147483647 while 2147483648 is refused.
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())) {
        // Seventeen significant digits show a number just beyond the limit in full, as 2147483648
        // and not as 2.14748e+09.
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "the value of '" << ValueKey << "' (" << QString::number(value.value().toDouble(), 'g', 17)
            << ") is out of 32-bit integer range for " << toString() << " at " << parentHierarchy();
        return;
    }
    m_value = static_cast<int>(number);
    m_valid = true;
}

void MenuDescription::parseForCheckButton(const QJsonObject& object)
{
    // Optional, with false as the default. A value of the wrong type returns before parseValue,
    // which leaves the item invalid.
    const auto checked = object.constFind(CheckedKey);
    if (checked != object.constEnd()) {
        if (!checked.value().isBool()) {
            MSG_LOG(this, MsgLoggerEnums::Critical)
                << "value of '" << CheckedKey << "' is not bool for " << parentHierarchy();
            return;
        }
        m_checked = checked.value().toBool();
    }
    parseValue(object);
}

void MenuDescription::parseForCascade(const QJsonObject& object)
{
    const auto items = object.constFind(ItemsKey);
    // A cascade without the key is a valid, empty submenu, and so is one with an empty array,
    // because the loop below then leaves allValid true.
    if (items == object.constEnd()) {
        m_valid = true;
        return;
    }
    if (!items.value().isArray()) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "the value of '" << ItemsKey << "' is not array for "
                                                << toString() << " at " << parentHierarchy();
        return;
    }
    // Every sub-item is parsed, so that each defect below a cascade is reported.
    bool allValid = true;
    const QJsonArray elements = items.value().toArray();
    for (const QJsonValue& element : elements) {
        QSharedPointer<MenuDescription> item(new MenuDescription(this, element));
        // One invalid item makes the result false for good. The item was already parsed by its
        // constructor, so the short circuit skips no checks.
        allValid = allValid && item->isValid();
        m_items.append(item);
    }
    m_valid = allValid;
}

// Writes to value only on success, so a failed lookup leaves the caller's string as it was. An
// empty string counts as present.
bool MenuDescription::getStringValue(const QJsonObject& object, const QString& key, QString& value) const
{
    const auto found = object.constFind(key);
    if (found == object.constEnd()) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "JSON object does not contain '" << key << "' for " << parentHierarchy();
        return false;
    }
    if (!found.value().isString()) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "The value of '" << key << "' is not string for " << parentHierarchy();
        return false;
    }
    value = found.value().toString();
    return true;
}

// Unwraps one level of mixed value, then requires the exact type: a floating-point menuX is
// refused even when it is a whole number. The callers do not take ownership of the result; they
// copy what they need from it during parsing.
template <class ResultClass>
const ResultClass* MenuDescription::getMapValue(const MappingVar& mapping, const TextVar& key, VariableType type,
                                                bool required, const QString& ctrlFunc)
{
    const Variable* value = mapping.getAt(key);
    if (!value) {
        if (required) {
            MSG_LOG(this, MsgLoggerEnums::Critical) << "mapping returned by " << ctrlFunc
                                                    << " doesn't contain key '" << key.getString().toQString()
                                                    << "'";
        }
        return nullptr;
    }
    if (value->isA() == MIXED_VAR)
        value = static_cast<const MixedVar*>(value)->getVar();
    // An empty mixed value holds no type at all.
    const VariableType actual = value ? value->isA() : NOTYPE_VAR;
    // The type tag has to match ResultClass, as the cast itself checks nothing; callers must pass
    // the two as a pair.
    if (actual == type)
        return static_cast<const ResultClass*>(value);
    MSG_LOG(this, MsgLoggerEnums::Critical)
        << "value for '" << key.getString().toQString() << "' key in mapping returned by " << ctrlFunc
        << " has a type " << typeName(actual) << ", expected " << typeName(type);
    return nullptr;
}

// The template body is visible only in this translation unit, so code elsewhere can link against
// just the types instantiated here. A further type used from outside needs its own line.
template const TextVar* MenuDescription::getMapValue<TextVar>(const MappingVar&, const TextVar&, VariableType,
                                                               bool, const QString&);
template const IntegerVar* MenuDescription::getMapValue<IntegerVar>(const MappingVar&, const TextVar&,
                                                                     VariableType, bool, const QString&);
