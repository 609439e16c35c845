#ifndef VALUEFILTERSTRINGPATTERN_H
#define VALUEFILTERSTRINGPATTERN_H

#include "ValueFilter.h"

#include <QVector>

// Value filter holding wildcard patterns separated by ";" or ","; a value
// passes when its whole text matches one of them. The patterns use the
// configured wildcard characters.
class ValueFilterStringPattern : public ValueFilter
{
public:
    ValueFilterStringPattern(const WildcardConfig& config, const QString& valueId, Constants::ValueSource source,
                             bool matchCase);

    static QString jsonTypeName();
    QString getJsonTypeName() const override;

    const QVector<QChar>& getSeparatorChars() const;
    const QString& getFilterText() const { return m_filterText; }
    bool setFilterText(const QString& text);
    QVector<QString> getStringPatterns() const;
    // The patterns of getStringPatterns that the filter can read and so matches
    // with; it drops the others (an unclosed "[", a "]" outside a set, "[]").
    QVector<QString> getReadPatterns() const;
    bool addToken(const QString& token, QVector<QString>& patterns) const;

    bool parse(const QStringList& path, const QJsonValue& value) override;
    QJsonValue filterToJson(const QStringList& path) override;
    void setMatchCase(bool matchCase) override;
    bool isEqual(const ValueFilter* other) const override;
    QString toString() const override;

private:
    QString m_filterText;
};

#endif // VALUEFILTERSTRINGPATTERN_H
