/*
 * Declares a filter that holds another filter by shared pointer and answers much of the
 * ValueFilter interface by asking it. The member-pointer aliases give the type of the key table
 * that parse() works through.
 */
#ifndef VALUEFILTERFIXED_H
#define VALUEFILTERFIXED_H

#include "ValueFilter.h"

#include <QJsonObject>
#include <QMap>

// A predefined filter: a named kind wrapping one typed value filter, which the
// operator switches on or off through its include flag.
class ValueFilterFixed : public ValueFilter
{
public:
    using ValueParser = bool (ValueFilterFixed::*)(const QStringList& path, const QJsonValue& value);
    using ValueWriter = bool (ValueFilterFixed::*)(const QStringList& path, const QString& key, QJsonObject& target);
    using JsonMethods = QMap<QString, JsonWriterParser::ProcessingMethods<ValueParser, ValueWriter>>;

    ValueFilterFixed(const WildcardConfig& config, bool matchCase);
    ValueFilterFixed(const ValueFilterFixed& other);

    static QString jsonTypeName();
    QString getJsonTypeName() const override;
    static JsonMethods getAllJsonMethods();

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

    virtual QString getKind() const;
    virtual void setKind(const QString& kind);
    virtual void setInclude(bool include);
    virtual bool isInclude() const;
    virtual void setFilter(const QSharedPointer<ValueFilter>& filter);
    virtual const QSharedPointer<ValueFilter>& getFilter() const;

    // These three are called through the table from getAllJsonMethods(), so their signature has to
    // stay that of ValueParser.
    bool parseKind(const QStringList& path, const QJsonValue& value);
    bool parseInclude(const QStringList& path, const QJsonValue& value);
    bool parseFilter(const QStringList& path, const QJsonValue& value);

private:
    // May be null, and may be shared with copies of this object.
    QSharedPointer<ValueFilter> m_filter;
    // Empty means that no kind is set; toJson() then leaves the key out, and parseKind() refuses
    // an empty string.
    QString m_kind;
    // A new object starts switched on, and reset() returns to the same state.
    bool m_include = true;
};

#endif // VALUEFILTERFIXED_H
