#include "FilterRulesTOLVEX.h"

#include "MsgLoggingMessage.h"

QStringList FilterRulesTOLVEX::acceptedDpTypes(const QMap<QString, QString>& deviceTypes, const ValueFilter& filter)
{
    QStringList dpTypes;
    for (auto it = deviceTypes.constBegin(); it != deviceTypes.constEnd(); ++it) {
        if (!it.value().isEmpty() && filter.isValueMatch(QVariant(it.value())))
            dpTypes << it.key();
    }
    return dpTypes;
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
    return condition.value().arg(field);
}
