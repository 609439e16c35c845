#ifndef VALUEFILTERDATE_H
#define VALUEFILTERDATE_H

#include "ValueFilter.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>

// Value filter for time properties: times before a date, after a date, or
// between two dates (both included).
class ValueFilterDate : public ValueFilter
{
public:
    enum ComparisonMethod { None = 0, Before = 1, After = 2, Between = 3 };

    using ValueParser = bool (ValueFilterDate::*)(const QStringList& path, const QJsonValue& value);
    using ValueWriter = bool (ValueFilterDate::*)(const QStringList& path, const QString& key, QJsonObject& target);
    using JsonMethods = QMap<QString, JsonWriterParser::ProcessingMethods<ValueParser, ValueWriter>>;

    ValueFilterDate(const WildcardConfig& config, const QString& valueId, Constants::ValueSource source,
                    bool matchCase);

    static QString jsonTypeName();
    QString getJsonTypeName() const override;
    static JsonMethods getAllJsonMethods();

    void setFirstDate(const QDateTime& date);
    void setSecondDate(const QDateTime& date);
    void setComparisonMethod(int method);
    void buildRules();

    int getComparisonMethod() const { return m_comparisonMethod; }
    const QDateTime& getFirstDate() const { return m_firstDate; }
    const QDateTime& getSecondDate() const { return m_secondDate; }
    // The instants the dates stand for in this filter's comparison, which its rules
    // compare the alarm's times with. A local date carries no offset: where the clocks
    // repeated it, it is read at its first occurrence when it begins what passes (after,
    // the earlier date of between) and at its last when it ends it (before, the later
    // date of between); where they skipped it, as the first valid time after it.
    QDateTime getFirstInstant() const;
    QDateTime getSecondInstant() const;

    // Compares the alarm's times themselves, not their texts.
    bool comparesInstants() const override;

    bool parse(const QStringList& path, const QJsonValue& value) override;
    QJsonValue filterToJson(const QStringList& path) override;
    bool isEqual(const ValueFilter* other) const override;
    QString toString() const override;
    void setMatchCase(bool matchCase) override;

    bool parseFirstDate(const QStringList& path, const QJsonValue& value);
    bool parseSecondDate(const QStringList& path, const QJsonValue& value);
    bool parseMethod(const QStringList& path, const QJsonValue& value);
    bool writeFirstDate(const QStringList& path, const QString& key, QJsonObject& target);
    bool writeSecondDate(const QStringList& path, const QString& key, QJsonObject& target);
    bool writeMethod(const QStringList& path, const QString& key, QJsonObject& target);

private:
    // Between: the first date is the earlier one (or the same).
    bool firstDateBegins() const;

    // Writes the date under the key when it is set; leaves the key out otherwise.
    void writeDateIfSet(const QStringList& path, const QString& key, QJsonObject& target, const QDateTime& date);

    QDateTime m_firstDate;
    QDateTime m_secondDate;
    int m_comparisonMethod = None;
};

#endif // VALUEFILTERDATE_H
