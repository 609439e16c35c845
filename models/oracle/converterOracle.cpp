/*
 * Turns rows of the archive query into alarms in two stages. parseQueryResultRow() creates the
 * alarm from time stamp, index and detail number, sets its value, runs the immediate converters
 * and parks the remaining raw values in the alarm under their column positions. finalizeAlarm()
 * later resolves the data point identity from the parked values, runs the delayed converters,
 * which may therefore rely on that identity, and drops the parked values. Each converter maps one
 * raw column value to a set of properties for the item's property id; an empty set means that
 * there is nothing to show.
 */
#include "converterOracle.h"

#include "AlarmInstance.h"
#include "CharString.h"
#include "DpIdentifier.h"
#include "MsgLoggingMessage.h"
#include "PropertyId.h"
#include "QueryBuilderOracle.h"
#include "localZone.h"

#include <QSqlQuery>

namespace converterOracle
{
namespace
{
// The opening of the Debug message every converter writes first.
void logConversion(const char* converter, const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm)
{
    MSG_LOG(&alarm, MsgLoggerEnums::Debug) << converter << "() for (" << item.sqlExpression << " -> "
                                           << item.propertyId << "), value " << raw.toString();
}

// Texts of the archive that stand for "no value".
bool isNullText(const QString& text)
{
    // The comparison is exact, quotes included: a bare <null> without quotes counts as ordinary
    // text.
    return text.isEmpty() || getNullTexts().contains(text);
}
}

// The quotes are part of these texts. The empty text is not listed; isNullText() tests for it
// separately.
const QStringList& getNullTexts()
{
    static const QStringList texts{QStringLiteral("''"), QStringLiteral("'<null>'")};
    return texts;
}

// Sets the alarm's Value from the value columns, by the element's value type.
void calculateDpeValue(const QSqlQuery& query, AlarmInstance& alarm)
{
    const int type = query.value(QueryBuilderOracle::idxValueType()).toInt();
    const QVariant number = query.value(QueryBuilderOracle::idxValueNumber());
    QVariant value;
    // The type decides which column is read: the time column, the string column or, for the
    // remaining types, the number column. A null number converts to 0 or false, and that is set as
    // the value.
    switch (type) {
    case 0x30000: {
        // A time is stored twice, as a QDateTime for the edit role and as text for the display
        // role. An unreadable time leaves value invalid, so no property is set at all.
        const QDateTime time = oraTimeStrToDateTime(query.value(QueryBuilderOracle::idxValueTime()).toString());
        if (time.isValid()) {
            alarm.setProperty(PropertyId::Value, time, Qt::EditRole, false);
            value = time.toString(getQtTimeFmt());
        }
        break;
    }
    case 0x40000:
        value = number.toBool();
        break;
    case 0x50000:
        value = number.toInt();
        break;
    case 0x60000:
        value = number.toUInt();
        break;
    case 0x70000:
        value = number.toDouble();
        break;
    case 0x80000:
        value = query.value(QueryBuilderOracle::idxValueString()).toString();
        break;
    case 0x460000:
        value = number.toLongLong();
        break;
    case 0x490000:
        value = number.toULongLong();
        break;
    default:
        MSG_LOG(&alarm, MsgLoggerEnums::Critical) << "Unexpected value type from query: " << type;
        // An unknown type leaves the alarm without a value, but the row is still used.
        return;
    }
    if (value.isValid())
        alarm.setProperty(PropertyId::Value, value, Qt::DisplayRole, false);
}

// The initializers read the parameters, not the members of the same names. Without a criteria
// expression the select expression serves for both. An item without a converter is forced to be
// delayed, so its raw value is parked; finalizeAlarm() reports such an item as an error if it lies
// beyond the fixed columns, so added columns need a converter.
QueryItem::QueryItem(const QString& sqlExpression, const QString& criteriaExpression, const QString& alias,
                     const QString& propertyId, ConverterFunction converterFunction, bool delayedConversion)
    : sqlExpression(sqlExpression)
    , criteriaExpression(criteriaExpression.isEmpty() ? sqlExpression : criteriaExpression)
    , alias(alias)
    , propertyId(propertyId)
    , converterFunction(converterFunction)
    , delayedConversion(converterFunction == nullptr ? true : delayedConversion)
{
}

QueryItem::~QueryItem() = default;

// Must describe the same text as getOraTimeFmt(), for example a time part of "07:05:09.040". The
// single blank between date and time matters too, because oraTimeStrToDateTime() splits there.
const QString& getQtTimeFmt()
{
    static const QString format = QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz");
    return format;
}

// HH24 corresponds to Qt's HH and FF3 to zzz. Oracle accepts FF3 for timestamps but not for DATE
// values, so the column must be a timestamp.
const QString& getOraTimeFmt()
{
    static const QString format = QStringLiteral("YYYY.MM.DD HH24:MI:SS.FF3");
    return format;
}

QString oraTimeToChar(const char* column)
{
    // The column goes into the SQL text unchanged, so it has to be a valid SQL expression. Both
    // placeholders are replaced in one pass, so a percent sign in the column is not taken for a
    // placeholder.
    return QStringLiteral("to_char(%1, '%2')").arg(QLatin1String(column), getOraTimeFmt());
}

QDateTime oraTimeStrToDateTime(const QString& text)
{
    // Read as UTC from the start: read as local time, the text of an instant whose UTC
    // clock time the local clocks skip would name no time at all.
    // Only the whole format is read, as the text is written.
    static const QString dateFormat = getQtTimeFmt().section(QLatin1Char(' '), 0, 0);
    // Everything after the first blank belongs to the time, so surplus text at the end makes the
    // time unreadable instead of being ignored.
    static const QString timeFormat = getQtTimeFmt().section(QLatin1Char(' '), 1);
    const QString dateText = text.section(QLatin1Char(' '), 0, 0);
    const QString timeText = text.section(QLatin1Char(' '), 1);
    const QDateTime time(QDate::fromString(dateText, dateFormat), QTime::fromString(timeText, timeFormat), Qt::UTC);
    // Writing the result back and comparing catches what validity alone lets through: QDateTime
    // replaces an invalid time by midnight when the date is valid. A text with no time part would
    // become 00:00:00.000, which differs from the empty time text and is rejected.
    if (!time.isValid() || time.date().toString(dateFormat) != dateText || time.time().toString(timeFormat) != timeText)
        return QDateTime();
    return localZone::toLocal(time);
}

QSharedPointer<AlarmInstance> parseQueryResultRow(const MsgLoggingProducer* producer, const QVector<QueryItem>& items,
                                                  const QSqlQuery& query)
{
    // The query must stand on a row, and items must list the columns in the order of the SELECT,
    // because one position indexes both.
    const QString timeText = query.value(QueryBuilderOracle::idxTimeStamp()).toString();
    const QDateTime time = oraTimeStrToDateTime(timeText);
    // The time is part of the alarm's identity, so a row without a readable one yields a null
    // pointer, which the caller must check for.
    if (!time.isValid()) {
        MSG_LOG(producer, MsgLoggerEnums::Warning)
            << "parseQueryResultRow(): invalid date+time resulted from " << timeText;
        return QSharedPointer<AlarmInstance>();
    }
    const AlarmIdent ident(time, query.value(QueryBuilderOracle::idxIndex()).toInt(),
                           query.value(QueryBuilderOracle::idxDetailNo()).toInt());
    QSharedPointer<AlarmInstance> alarm(new AlarmInstance(producer, ident, Constants::ArchiveOracle));
    calculateDpeValue(query, *alarm);
    // Names and identifiers wait here for finalizeAlarm(), which reads them back under the same
    // column positions.
    for (const int column : {QueryBuilderOracle::idxDpeName(), QueryBuilderOracle::idxDptName(),
                             QueryBuilderOracle::idxElementId(), QueryBuilderOracle::idxDptId()})
        alarm->addPendingValue(column, query.value(column));
    // The columns up to idxSpecMax() have been dealt with above or are not for converters; the
    // converter columns start right after it.
    for (int column = QueryBuilderOracle::idxSpecMax() + 1; column < items.size(); ++column) {
        const QueryItem& item = items.at(column);
        const QVariant raw = query.value(column);
        if (!item.delayedConversion && item.converterFunction != nullptr)
            alarm->copyProperties(item.converterFunction(item, raw, *alarm));
        else
            alarm->addPendingValue(column, raw);
    }
    return alarm;
}

bool finalizeAlarm(const QVector<QueryItem>& items, const QSharedPointer<AlarmInstance>& alarm)
{
    const QMap<int, QVariant>* pending = alarm->getPendingValues();
    if (pending == nullptr) {
        MSG_LOG(alarm.data(), MsgLoggerEnums::Critical) << "finalizeAlarm(): alarm has no pending values!!!";
        return false;
    }
    // The cast to unsigned makes the shifts below bring in zeros even when bit 63 is set, as it is
    // for a system whose high part is 128 or more. A missing identifier reads as 0 and leads to
    // the lookup by names.
    const quint64 elementId = static_cast<quint64>(pending->value(QueryBuilderOracle::idxElementId()).toLongLong());
    bool identified = false;
    // Example: 0x0100000005000302 has 0x02 in the lowest byte and 0x01 in the highest, which gives
    // system 0x0102 = 258; bits 8-23 give element 3 and bits 24-55 give data point 5.
    if (elementId != 0) {
        // The archive packs the identifier into one number: system in bits 0-7
        // (high part in bits 56-63), element in bits 8-23, data point in bits 24-55.
        const SystemNumType system = static_cast<SystemNumType>((elementId & 0xFFu) | (((elementId >> 56) & 0xFFu) << 8));
        const DpIdentifier dpId(system, static_cast<unsigned int>((elementId >> 24) & 0xFFFFFFFFu),
                                static_cast<unsigned int>((elementId >> 8) & 0xFFFFu), 23,
                                static_cast<unsigned short>(alarm->getIdent().getDetail()), 0,
                                static_cast<DpTypeId>(pending->value(QueryBuilderOracle::idxDptId()).toInt()));
        CharString name;
        // The conversion to a name is the test whether the identifier can still be resolved; the
        // name itself is not used. If it fails, the names from the row are taken instead.
        if (dpId.convertToString(name)) {
            // A refusal here ends the method with false, without trying the names and with the
            // parked values still in place.
            if (!alarm->setDpId(dpId))
                return false;
            identified = true;
        }
    }
    // An element that no longer exists is known by its names.
    if (!identified && !alarm->setNames(pending->value(QueryBuilderOracle::idxDpeName()).toString(),
                                        pending->value(QueryBuilderOracle::idxDptName()).toString()))
        return false;
    // The map is ordered by key, so the delayed converters run in column order. The fixed columns
    // are skipped because their values served the identification above.
    for (auto it = pending->constBegin(); it != pending->constEnd(); ++it) {
        if (it.key() <= QueryBuilderOracle::idxSpecMax())
            continue;
        if (it.key() < items.size() && items.at(it.key()).delayedConversion &&
            items.at(it.key()).converterFunction != nullptr) {
            const QueryItem& item = items.at(it.key());
            alarm->copyProperties(item.converterFunction(item, it.value(), *alarm));
        } else if (it.key() < items.size()) {
            // A value that no delayed converter can take is logged and dropped; the alarm is still
            // completed.
            MSG_LOG(alarm.data(), MsgLoggerEnums::Critical)
                << "INTERNAL: unexpected pending value at idx " << it.key() << ": (" << items.at(it.key()).sqlExpression
                << " -> " << items.at(it.key()).propertyId << ")";
        } else {
            MSG_LOG(alarm.data(), MsgLoggerEnums::Critical)
                << "INTERNAL: unexpected pending value at idx " << it.key() << ": (" << " -> " << ")";
        }
    }
    // Clearing must wait until the loop is done, since pending is read up to here.
    alarm->clearPendingValues();
    return true;
}

PropertiesSet intFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm)
{
    logConversion("intFromRaw", item, raw, alarm);
    PropertiesSet result(&alarm, Constants::ArchiveOracle);
    bool ok = false;
    const int value = raw.toInt(&ok);
    // A text that is no integer leaves the property unset, so that it cannot be mistaken for a
    // real 0.
    if (ok) {
        result.setProperty(item.propertyId, value, Qt::DisplayRole, false);
    } else {
        MSG_LOG(&alarm, MsgLoggerEnums::Warning) << "intFromRaw() for (" << item.sqlExpression << " -> "
                                                 << item.propertyId << "): conversion to int failed for "
                                                 << raw.toString();
    }
    return result;
}

PropertiesSet boolFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm)
{
    logConversion("boolFromRaw", item, raw, alarm);
    PropertiesSet result(&alarm, Constants::ArchiveOracle);
    // For texts, QVariant treats an empty string, "0" and "false" as false and anything else as
    // true; a null value gives false.
    result.setProperty(item.propertyId, raw.toBool(), Qt::DisplayRole, false);
    return result;
}

PropertiesSet alarmDirFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm)
{
    static const QString came = QStringLiteral("CAME");
    static const QString went = QStringLiteral("WENT");
    logConversion("alarmDirFromRaw", item, raw, alarm);
    PropertiesSet result(&alarm, Constants::ArchiveOracle);
    // A null value counts as false and therefore shows as WENT. The same property holds the word
    // for display and the bool under the edit role.
    const bool direction = raw.toBool();
    result.setProperty(item.propertyId, direction ? came : went, Qt::DisplayRole, false);
    result.setProperty(item.propertyId, direction, Qt::EditRole, false);
    return result;
}

PropertiesSet ackStateFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm)
{
    static const QString yes = QStringLiteral("Yes");
    static const QString no = QStringLiteral("No");
    logConversion("ackStateFromRaw", item, raw, alarm);
    PropertiesSet result(&alarm, Constants::ArchiveOracle);
    // Any state other than 0 shows as Yes, while the edit role keeps the number: 1 and 2 look
    // alike but can still be told apart. A value that is not a number becomes 0 and shows as No.
    const int state = raw.toInt();
    result.setProperty(item.propertyId, state != 0 ? yes : no, Qt::DisplayRole, false);
    result.setProperty(item.propertyId, state, Qt::EditRole, false);
    return result;
}

PropertiesSet timeFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm)
{
    logConversion("timeFromRaw", item, raw, alarm);
    PropertiesSet result(&alarm, Constants::ArchiveOracle);
    const QDateTime time = oraTimeStrToDateTime(raw.toString());
    // The archive writes the epoch where there is no time.
    if (time.isValid() && time.toSecsSinceEpoch() > 0) {
        result.setProperty(item.propertyId, time, Qt::EditRole, false);
        result.setProperty(item.propertyId, time.toString(getQtTimeFmt()), Qt::DisplayRole, false);
    }
    return result;
}

PropertiesSet stringFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm)
{
    logConversion("stringFromRaw", item, raw, alarm);
    PropertiesSet result(&alarm, Constants::ArchiveOracle);
    const QString text = raw.toString();
    // Other texts are passed on as they are, with surrounding blanks and quotes.
    if (!isNullText(text))
        result.setProperty(item.propertyId, text, Qt::DisplayRole, false);
    return result;
}

PropertiesSet langStringFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm)
{
    static const QString languageSeparator = QStringLiteral("','");
    logConversion("langStringFromRaw", item, raw, alarm);
    PropertiesSet result(&alarm, Constants::ArchiveOracle);
    const QString text = raw.toString();
    if (isNullText(text))
        return result;
    // The archive writes the texts of all languages, each in single quotes,
    // separated by commas; the first language is shown. A quote is dropped only
    // where it stands: whatever else a text starts or ends with is shown.
    static const QChar quote = QLatin1Char('\'');
    // Example: 'Low','Tief' loses its outer quotes and becomes Low','Tief; the separator is then
    // found at position 3 and Low remains.
    QString first = text.trimmed();
    if (first.startsWith(quote))
        first.remove(0, 1);
    if (first.endsWith(quote))
        first.chop(1);
    // A text made up of nothing but a quote or two has no content to show.
    if (first.isEmpty())
        return result;
    // The separator includes the inner quotes, so a comma within a text does not split it. With
    // one language there is no separator and the whole text stays.
    const int separator = first.indexOf(languageSeparator);
    if (separator >= 0)
        first.truncate(separator);
    // An empty first language, as in '','Tief', puts the separator at position 0 and leaves
    // nothing; the property stays unset and no other language takes its place.
    if (!first.isEmpty())
        result.setProperty(item.propertyId, first, Qt::DisplayRole, false);
    return result;
}
}
