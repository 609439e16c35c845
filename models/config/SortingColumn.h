#ifndef SORTINGCOLUMN_H
#define SORTINGCOLUMN_H

#include "JsonWriterParser.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class AlarmsModelColumn;

// One key of the user's sort order: a column title and a direction. The proxy
// model binds it to the column definition it found for the title.
class SortingColumn : public JsonWriterParser
{
public:
    typedef bool (SortingColumn::*ValueParser)(const QStringList& path, const QJsonValue& value);
    typedef bool (SortingColumn::*ValueWriter)(const QStringList& path, const QString& key, QJsonObject& object);
    typedef JsonWriterParser::ProcessingMethods<ValueParser, ValueWriter> Methods;

    explicit SortingColumn(const MsgLoggingProducer* producer);
    SortingColumn(const MsgLoggingProducer* producer, const QString& title, bool ascending);

    void reset() override;
    QJsonValue toJson(const QStringList& path) override;
    virtual bool parse(const QStringList& path, const QJsonValue& value);

    static QMap<QString, Methods> getAllJsonMethods();

    // Bound by the proxy model; never read, written, compared or reset here.
    QSharedPointer<AlarmsModelColumn> m_modelColumn;
    QString m_title;
    bool m_ascending = true;

private:
    bool parseTitle(const QStringList& path, const QJsonValue& value);
    bool writeTitle(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseAscending(const QStringList& path, const QJsonValue& value);
    bool writeAscending(const QStringList& path, const QString& key, QJsonObject& object);
};

#endif // SORTINGCOLUMN_H
