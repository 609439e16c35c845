#ifndef VALUEFILTERFIXEDMULTI_H
#define VALUEFILTERFIXEDMULTI_H

#include "ValueFilter.h"
#include "ValueFilterFixed.h"

#include <QList>

#include <functional>

// A group of fixed filters on one property and one value source; a value
// passes when any member passes it.
class ValueFilterFixedMulti : public ValueFilter
{
public:
    ValueFilterFixedMulti(const WildcardConfig& config, bool matchCase);
    ValueFilterFixedMulti(const ValueFilterFixedMulti& other);

    static QString jsonTypeName();
    QString getJsonTypeName() const override;

    void reset() override;
    QJsonValue toJson(const QStringList& path) override;
    bool isEmpty() const override;
    bool isEqual(const ValueFilter* other) const override;
    bool parse(const QStringList& path, const QJsonValue& value) override;
    bool isValueMatch(const QVariant& value) const override;
    bool comparesInstants() const override;
    QString getValueId() const override;
    Constants::ValueSource getSource() const override;
    void setMatchCase(bool matchCase) override;
    QString toString() const override;
    QJsonValue filterToJson(const QStringList& path) override;

    virtual bool addFilter(const QSharedPointer<ValueFilter>& filter);

    QList<QSharedPointer<ValueFilterFixed>> getFilters() const { return m_filters; }
    bool isCompatible(const ValueFilterFixedMulti& other) const;
    bool isAllIncluded() const;

private:
    // True when every member of this filter has a member of other for which
    // isSame holds.
    bool everyMemberFound(const ValueFilterFixedMulti& other,
                          const std::function<bool(const ValueFilterFixed&, const ValueFilterFixed&)>& isSame) const;

    QList<QSharedPointer<ValueFilterFixed>> m_filters;
};

#endif // VALUEFILTERFIXEDMULTI_H
