#ifndef REGEXPARSER_H
#define REGEXPARSER_H

#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>

// Fills a text template whose placeholders are names in double braces,
// such as {{ total_alarms_count }}, with values from a map.
class RegexParser
{
public:
    explicit RegexParser(const QString& inputString);

    // Replaces the template and collects the names of its placeholders anew.
    void setInputString(const QString& inputString);

    // Appends the placeholder names of the current template, in order of occurrence.
    void parse();

    // The template with every listed placeholder replaced by its value as text;
    // names missing from values are inserted there with an invalid value.
    QString format(QMap<QString, QVariant>& values);

    const QStringList& getNames() const { return m_names; }

private:
    QRegularExpression m_regex;
    QStringList m_names;
    QString m_inputString;
};

#endif // REGEXPARSER_H
