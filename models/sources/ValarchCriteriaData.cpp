/*
 * Finds the field text that stands for an alarm property in a condition. findFilterField first
 * asks findExistingFilterField, which tries the recorded fields, the selected properties and then
 * the parent, and only after that addNewFilterField with its fixed names. A selected property
 * therefore wins over a fixed name: the element property gives its quoted attribute when the query
 * selects it, and _DP otherwise.
 */
#include "ValarchCriteriaData.h"

#include "MsgLoggingMessage.h"
#include "PropertyId.h"

const QString ValarchCriteriaData::_SYS = QStringLiteral("_SYS");
const QString ValarchCriteriaData::_DP = QStringLiteral("_DP");
const QString ValarchCriteriaData::_COMMENT = QStringLiteral("_COMMENT");
const QString ValarchCriteriaData::_ALIAS = QStringLiteral("_ALIAS");

ValarchCriteriaData::ValarchCriteriaData(const AlarmSourceConfiguration& configuration,
                                         const QList<AlarmProp>& props)
    : QueryCriteriaData(configuration)
    , m_alarmProps(props)
{
}

ValarchCriteriaData::ValarchCriteriaData(const ValarchCriteriaData* parent)
    : QueryCriteriaData(parent)
{
}

ValarchCriteriaData::~ValarchCriteriaData() = default;

const QString ValarchCriteriaData::findFilterField(const QString& property)
{
    QString field = findExistingFilterField(property);
    if (field.isEmpty())
        field = addNewFilterField(property);
    if (field.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "Don't know how to filter alarm property " << property << " in query";
        return QString();
    }
    // Also records a field that came from the parent, so the next lookup ends at the first step.
    m_filterFields.insert(property, field);
    return field;
}

const QString ValarchCriteriaData::findExistingFilterField(const QString& property) const
{
    const auto known = m_filterFields.constFind(property);
    if (known != m_filterFields.constEnd())
        return known.value();
    for (const AlarmProp& prop : m_alarmProps) {
        if (prop.m_id == property)
            return QStringLiteral("'%1'").arg(prop.m_alertAttribute);
    }
    // The cast gives null for a null parent or one of another class, and the climb ends there with
    // an empty text.
    const ValarchCriteriaData* parent = dynamic_cast<const ValarchCriteriaData*>(m_parent);
    if (parent != nullptr)
        return parent->findExistingFilterField(property);
    return QString();
}

const QString ValarchCriteriaData::addNewFilterField(const QString& property)
{
    static const QStringList fixedNames{_SYS, _DP, _COMMENT, _ALIAS};
    if (property == PropertyId::SystemName) {
        m_filterFields.insert(property, _SYS);
        return _SYS;
    }
    if (property == PropertyId::DpElement) {
        m_filterFields.insert(property, _DP);
        return _DP;
    }
    // A property that already is one of the field names stands for itself.
    if (fixedNames.contains(property))
        return property;
    return QString();
}

void ValarchCriteriaData::borrowBasicData(const QueryCriteriaData* child)
{
    Q_UNUSED(child)
}
