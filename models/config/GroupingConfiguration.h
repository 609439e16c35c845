#ifndef GROUPINGCONFIGURATION_H
#define GROUPINGCONFIGURATION_H

#include "AlarmsGroupRule.h"
#include "JsonWriterParser.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class AlarmProp;
class AlarmsModel;

// How one alarm view groups its rows into a tree: the header and width of the
// grouping tree column and one rule per tree level, outermost first. Copies
// share their rule objects.
class GroupingConfiguration : public JsonWriterParser
{
public:
    typedef bool (GroupingConfiguration::*ValueParser)(const QStringList& path, const QJsonValue& value);
    typedef bool (GroupingConfiguration::*ValueWriter)(const QStringList& path, const QString& key,
                                                       QJsonObject& object);
    typedef JsonWriterParser::ProcessingMethods<ValueParser, ValueWriter> Methods;

    GroupingConfiguration(const MsgLoggingProducer* producer, const QString& groupHeader);

    // Empties header and rules and clears the error state; the column width stays.
    void reset() override;
    bool validateAfterParsing(const QStringList& path) override;
    QJsonValue toJson(const QStringList& path) override;
    bool parse(const QStringList& path, const QJsonValue& value);

    static QMap<QString, Methods> getAllJsonMethods();

    // Checks every rule against the alarm properties the model offers.
    bool validate(AlarmsModel* model, QString& error) const;
    bool isKnownAlarmPropId(const QString& id, const QVector<AlarmProp>& props) const;

    // Equal headers and the very same rule objects in the same order.
    bool operator==(const GroupingConfiguration& other) const;

    const QString& getGroupHeader() const { return m_groupHeader; }
    int getColumnWidth() const { return m_columnWidth; }
    void setColumnWidth(int width) { m_columnWidth = width; }
    const QList<QSharedPointer<AlarmsGroupRule>>& getGroupingRules() const { return m_groupingRules; }

private:
    bool parseGroupHeader(const QStringList& path, const QJsonValue& value);
    bool writeGroupHeader(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseColumnWidth(const QStringList& path, const QJsonValue& value);
    bool writeColumnWidth(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseGroupingRules(const QStringList& path, const QJsonValue& value);
    bool writeGroupingRules(const QStringList& path, const QString& key, QJsonObject& object);

    QString m_groupHeader;
    int m_columnWidth = 50;
    QList<QSharedPointer<AlarmsGroupRule>> m_groupingRules;
};

#endif // GROUPINGCONFIGURATION_H
