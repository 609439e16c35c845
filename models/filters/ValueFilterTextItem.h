/*
 * Declares the item type that a text-rules filter stores by value in its list. An item is filled
 * either by the full constructor or by parse, and buildRule then yields the rule that the filter
 * files under its include or exclude rules according to isNegate. The type has its own equality
 * because the filter searches its list for equal items.
 */
#ifndef VALUEFILTERTEXTITEM_H
#define VALUEFILTERTEXTITEM_H

#include "FilterRule.h"
#include "JsonWriterParser.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// One item of a text-rules filter: a text compared exactly, a wildcard
// pattern or a regular expression, which admits or (negated) rejects values.
class ValueFilterTextItem : public JsonWriterParser
{
public:
    // The numbers matter outside this class: addItem takes the method as a plain int and accepts
    // the range from Exact to Regex, and toString prints the number.
    enum MatchMethods { Exact = 0, Wildcard = 1, Regex = 2 };

    using ValueParser = bool (ValueFilterTextItem::*)(const QStringList& path, const QJsonValue& value);
    using ValueWriter = bool (ValueFilterTextItem::*)(const QStringList& path, const QString& key,
                                                      QJsonObject& target);
    using JsonMethods = QMap<QString, JsonWriterParser::ProcessingMethods<ValueParser, ValueWriter>>;

    explicit ValueFilterTextItem(const MsgLoggingProducer* producer);
    ValueFilterTextItem(const MsgLoggingProducer* producer, const QString& text,
                        ValueFilterTextItem::MatchMethods method, bool negate);

    const QString& getText() const { return m_text; }
    MatchMethods getMatchMethod() const { return m_matchMethod; }
    bool isNegate() const { return m_negate; }

    static JsonMethods getAllJsonMethods();

    bool parse(const QStringList& path, const QJsonValue& value);
    bool parseText(const QStringList& path, const QJsonValue& value);
    bool parseMethod(const QStringList& path, const QJsonValue& value);
    bool parseNegate(const QStringList& path, const QJsonValue& value);
    bool writeText(const QStringList& path, const QString& key, QJsonObject& target);
    bool writeMethod(const QStringList& path, const QString& key, QJsonObject& target);
    bool writeNegate(const QStringList& path, const QString& key, QJsonObject& target);

    // Returns null when the wildcard or regular expression is invalid; exact items always give a
    // rule.
    QSharedPointer<FilterRule> buildRule(bool caseSensitive);

    bool validateAfterParsing(const QStringList& path) override;
    QJsonValue toJson(const QStringList& path) override;

    bool operator==(const ValueFilterTextItem& other) const;
    QString toString() const;

private:
    QString m_text;
    // An item made with only a producer starts as an exact, admitting item with an empty text,
    // until the parsers store other values.
    MatchMethods m_matchMethod = Exact;
    bool m_negate = false;
};

#endif // VALUEFILTERTEXTITEM_H
