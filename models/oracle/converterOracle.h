#ifndef CONVERTERORACLE_H
#define CONVERTERORACLE_H

#include "PropertiesSet.h"

#include <QDateTime>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class AlarmInstance;
class MsgLoggingProducer;
class QSqlQuery;

// The columns of a relational-archive alarm query and the turning of one result
// row into an alarm: time formats, the column description, the row parser that
// runs on the query's worker thread, the finishing step on the GUI thread and the
// converters of single columns.
namespace converterOracle
{
struct QueryItem;

// Turns the raw value of one column into alarm properties.
typedef PropertiesSet (*ConverterFunction)(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm);

// One result column of an archive query.
struct QueryItem
{
    // An empty criteriaExpression stands for sqlExpression; a column without
    // converter is always converted late, from the alarm's pending values.
    QueryItem(const QString& sqlExpression, const QString& criteriaExpression, const QString& alias,
              const QString& propertyId, ConverterFunction converterFunction, bool delayedConversion);
    ~QueryItem();

    // Written into the select list.
    QString sqlExpression;
    // What conditions on the column use: the raw column where the select list converts it to text.
    QString criteriaExpression;
    QString alias;
    // The alarm property the column fills, or the key of a fixed column.
    QString propertyId;
    ConverterFunction converterFunction;
    // The raw value waits in the alarm's pending values until finalizeAlarm.
    bool delayedConversion;
};

// "yyyy.MM.dd HH:mm:ss.zzz" and "YYYY.MM.DD HH24:MI:SS.FF3": one text, to the millisecond.
const QString& getQtTimeFmt();
const QString& getOraTimeFmt();

// The texts that the archive writes, besides NULL, into a text column that holds
// no value ("''" and "'<null>'"); the text converters read them as no value.
const QStringList& getNullTexts();

// "to_char(<column>, '<Oracle time format>')".
QString oraTimeToChar(const char* column);
// A time text of the archive (UTC) as local time; an invalid result unchanged.
QDateTime oraTimeStrToDateTime(const QString& text);

// The alarm of the query's current row, holding the raw values that need the
// platform as pending values; null when the row has no valid time.
QSharedPointer<AlarmInstance> parseQueryResultRow(const MsgLoggingProducer* producer, const QVector<QueryItem>& items,
                                                  const QSqlQuery& query);
// Gives the alarm its identity and converts the pending values; false when the
// identity cannot be set (the alarm is then dropped).
bool finalizeAlarm(const QVector<QueryItem>& items, const QSharedPointer<AlarmInstance>& alarm);

PropertiesSet intFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm);
PropertiesSet boolFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm);
PropertiesSet alarmDirFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm);
PropertiesSet ackStateFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm);
PropertiesSet timeFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm);
PropertiesSet stringFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm);
PropertiesSet langStringFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm);
}

#endif // CONVERTERORACLE_H
