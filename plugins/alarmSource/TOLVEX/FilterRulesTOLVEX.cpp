/*
 * Holds the rules shared by the archive builders and the property source, without any state of its
 * own. A result that cannot be put into a query is reported as false or as an empty text, and the
 * caller then leaves the filter to memory.
 */
#include "FilterRulesTOLVEX.h"

#include "MsgLoggingMessage.h"

bool FilterRulesTOLVEX::acceptedDpTypes(const QMap<QString, QString>& deviceTypes, const ValueFilter& filter,
                                        QStringList& dpTypes)
{
    dpTypes.clear();
    // An invalid variant stands for an alarm without device type.
    if (filter.isValueMatch(QVariant()))
        return false;
    for (auto it = deviceTypes.constBegin(); it != deviceTypes.constEnd(); ++it) {
        if (!filter.isValueMatch(QVariant(it.value())))
            continue;
        if (it.value().isEmpty()) {
            dpTypes.clear();
            return false;
        }
        dpTypes << it.key();
    }
    // True with an empty list is a valid result: the filter accepts none of the known device
    // types.
    return true;
}

QString FilterRulesTOLVEX::scopeOf(int priority)
{
    // Tested before the ranges, which would give priority 1 no scope.
    if (priority == 1)
        return QStringLiteral("Local-Global");
    if (priority < 40 || priority > 255)
        return QString();
    if (priority >= 90)
        return QStringLiteral("Global");
    // From 40 to 89 the decades alternate: 40s local, 50s global, 60s local, ...
    return (priority / 10) % 2 == 0 ? QStringLiteral("Local") : QStringLiteral("Global");
}

QString FilterRulesTOLVEX::scopeCondition(const MsgLoggingProducer* logger, const QSharedPointer<ValueFilter>& filter,
                                          const QMap<QString, QString>& conditions,
                                          const std::function<QString()>& priorityField)
{
    const ValueFilterSingleValue* single = dynamic_cast<const ValueFilterSingleValue*>(filter.data());
    if (single == nullptr) {
        MSG_LOG(logger, MsgLoggerEnums::Warning)
            << "Cast to ValueFilterSingleValue returned NULL for filter of type " << filter->getJsonTypeName();
        return QString();
    }
    const QString field = priorityField();
    if (field.isEmpty())
        return QString();
    const QString value = single->getFilterValue().toString();
    const auto condition = conditions.constFind(value);
    if (condition == conditions.constEnd()) {
        MSG_LOG(logger, MsgLoggerEnums::Warning) << "unexpected selection for scope: " << value;
        return QString();
    }
    // arg() puts the field into every %1, so a condition may name it several times.
    return condition.value().arg(field);
}
