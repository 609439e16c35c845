/*
 * Keeps the settings of a rule private: parse() fills them, reset() puts back the defaults and the
 * accessors give read access. getAllJsonMethods() ties each JSON key to one private parse function
 * and one private write function, so a new setting has to be added to that table, to reset() and
 * to operator==.
 */
#ifndef ALARMSGROUPRULE_H
#define ALARMSGROUPRULE_H

#include "JsonWriterParser.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

// One level of the grouping tree: the alarm property whose value forms the
// groups, the item data role it is read with and the order of sibling groups.
class AlarmsGroupRule : public JsonWriterParser
{
public:
    typedef bool (AlarmsGroupRule::*ValueParser)(const QStringList& path, const QJsonValue& value);
    typedef bool (AlarmsGroupRule::*ValueWriter)(const QStringList& path, const QString& key, QJsonObject& object);
    // The entries are member pointers, so the base class can call the private handlers on the
    // object that is passed to it.
    typedef JsonWriterParser::ProcessingMethods<ValueParser, ValueWriter> Methods;

    explicit AlarmsGroupRule(const MsgLoggingProducer* producer);

    void reset() override;
    bool validateAfterParsing(const QStringList& path) override;
    QJsonValue toJson(const QStringList& path) override;
    bool parse(const QStringList& path, const QJsonValue& value);

    static QMap<QString, Methods> getAllJsonMethods();

    bool operator==(const AlarmsGroupRule& other) const;

    // The reference is to the member itself: it must not outlive the rule, and it shows the new id
    // after another parse().
    const QString& alarmPropId() const { return m_alarmPropId; }
    // Qt::DisplayRole (0) or Qt::EditRole (2).
    int groupingRole() const { return m_groupingRole; }
    const QString& textFormat() const { return m_textFormat; }
    bool sortAscending() const { return m_sortAscending; }

private:
    bool parseAlarmPropId(const QStringList& path, const QJsonValue& value);
    bool writeAlarmPropId(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseGroupingRole(const QStringList& path, const QJsonValue& value);
    bool writeGroupingRole(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseSortAscending(const QStringList& path, const QJsonValue& value);
    bool writeSortAscending(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseTextFormat(const QStringList& path, const QJsonValue& value);
    bool writeTextFormat(const QStringList& path, const QString& key, QJsonObject& object);

    // These defaults repeat the values in reset(); keep them equal, so that a new rule and a reset
    // one compare as equal.
    QString m_alarmPropId = QStringLiteral("");
    // Kept as an int, the type in which Qt's data() functions take a role.
    int m_groupingRole = Qt::DisplayRole;
    QString m_textFormat = QStringLiteral("");
    bool m_sortAscending = true;
};

#endif // ALARMSGROUPRULE_H
