#ifndef VALUEFILTERTEXT_H
#define VALUEFILTERTEXT_H

#include "ValueFilter.h"
#include "ValueFilterTextItem.h"

#include <QList>

// Value filter made of text items: a value passes when no admitting item
// exists or one of them matches, and no negated item matches. The items use
// the standard wildcard characters, not the configured ones.
class ValueFilterText : public ValueFilter
{
public:
    ValueFilterText(const WildcardConfig& config, const QString& valueId, Constants::ValueSource source,
                    bool matchCase);

    static QString jsonTypeName();
    QString getJsonTypeName() const override;

    const QList<ValueFilterTextItem>& getItems() const { return m_items; }
    bool addItem(const QString& text, int method, bool negate);
    bool addRuleForItem(ValueFilterTextItem& item);

    void reset() override;
    bool parse(const QStringList& path, const QJsonValue& value) override;
    QJsonValue filterToJson(const QStringList& path) override;
    void setMatchCase(bool matchCase) override;
    bool isEqual(const ValueFilter* other) const override;
    QString toString() const override;

private:
    QList<ValueFilterTextItem> m_items;
};

#endif // VALUEFILTERTEXT_H
