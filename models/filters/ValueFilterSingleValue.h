/*
 * Declares a filter whose state is one variant: setFilterValue or parse stores it, and
 * filterToJson writes it back.
 */
#ifndef VALUEFILTERSINGLEVALUE_H
#define VALUEFILTERSINGLEVALUE_H

#include "ValueFilter.h"

// Value filter that passes exactly one value, compared by Qt's variant equality.
class ValueFilterSingleValue : public ValueFilter
{
public:
    ValueFilterSingleValue(const WildcardConfig& config, const QString& valueId, Constants::ValueSource source,
                           bool matchCase);

    static QString jsonTypeName();
    QString getJsonTypeName() const override;

    // Replaces the former value and returns true even for an invalid variant, so the result
    // doesn't tell whether a rule was added.
    bool setFilterValue(const QVariant& value);
    const QVariant& getFilterValue() const { return m_filterValue; }

    void reset() override;
    bool parse(const QStringList& path, const QJsonValue& value) override;
    QJsonValue filterToJson(const QStringList& path) override;
    bool isEqual(const ValueFilter* other) const override;
    QString toString() const override;
    void setMatchCase(bool matchCase) override;

private:
    // Invalid until a value is set and again after reset; filterToJson then returns a null JSON
    // value.
    QVariant m_filterValue;
};

#endif // VALUEFILTERSINGLEVALUE_H
