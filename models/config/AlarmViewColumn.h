/*
 * Couples plain public data with a JSON round trip: parse() fills the members and toJson() writes
 * them, both through private handlers that getAllJsonMethods() lists by key. A new setting needs a
 * member, a parser and a writer with the two signatures below, a table entry and a line in
 * reset().
 */
#ifndef ALARMVIEWCOLUMN_H
#define ALARMVIEWCOLUMN_H

#include "Constants.h"
#include "JsonWriterParser.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

// One column the user shows in the alarm table: its title, width and the
// source modes in which it is visible. The proxy model reads and sets the
// members directly.
class AlarmViewColumn : public JsonWriterParser
{
public:
    typedef bool (AlarmViewColumn::*ValueParser)(const QStringList& path, const QJsonValue& value);
    typedef bool (AlarmViewColumn::*ValueWriter)(const QStringList& path, const QString& key, QJsonObject& object);
    // One table entry: the parser and the writer of the same key.
    typedef JsonWriterParser::ProcessingMethods<ValueParser, ValueWriter> Methods;

    explicit AlarmViewColumn(const MsgLoggingProducer* producer);
    AlarmViewColumn(const MsgLoggingProducer* producer, const QString& title, int width,
                    Constants::ColumnVisibility visibility);

    void reset() override;
    QJsonValue toJson(const QStringList& path) override;
    virtual bool parse(const QStringList& path, const QJsonValue& value);

    static QMap<QString, Methods> getAllJsonMethods();

    QString m_title;
    // parseWidth() rejects negative numbers; code that sets the member directly has to keep to
    // that itself.
    int m_width = 0;
    // The initial values here equal those that reset() assigns, so change both together.
    Constants::ColumnVisibility m_visibility = Constants::VisibleAlways;

private:
    bool parseTitle(const QStringList& path, const QJsonValue& value);
    bool writeTitle(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseWidth(const QStringList& path, const QJsonValue& value);
    bool writeWidth(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseVisibility(const QStringList& path, const QJsonValue& value);
    bool writeVisibility(const QStringList& path, const QString& key, QJsonObject& object);
};

#endif // ALARMVIEWCOLUMN_H
