#include "OracleRows.h"

#include "AlarmInstance.h"
#include "converterOracle.h"

namespace OracleRows
{
QString packedElementId(const DpIdentifier& id)
{
    const quint64 system = id.getSystem();
    const quint64 packed = (system & 0xFFu) | (quint64(id.getElement()) << 8) | (quint64(id.getDp()) << 24) |
                           ((system >> 8) << 56);
    return QString::number(static_cast<qlonglong>(packed));
}

QString archiveTime(const QDateTime& utcTime)
{
    return utcTime.toUTC().toString(converterOracle::getQtTimeFmt());
}

QVariantList archiveRow(const QDateTime& utcTime, int index, const QString& elementName, const QString& typeName,
                        const QString& elementId, const QString& text)
{
    QVariantList row;
    for (int column = 0; column < 26; ++column)
        row << QVariant();
    row[0] = archiveTime(utcTime);
    row[1] = index;
    row[2] = elementName;
    row[3] = typeName;
    row[4] = elementId.isEmpty() ? QStringLiteral("0") : elementId;
    row[5] = 0;
    row[6] = 1;
    row[8] = 0x70000;
    row[9] = QStringLiteral("1.5");
    row[12] = 1;
    row[13] = 1;
    row[15] = 0;
    row[17] = 0;
    row[19] = 10;
    row[20] = QStringLiteral("'%1'").arg(text);
    return row;
}

void convertColumns(const QVector<converterOracle::QueryItem>& items, const QMap<QString, QVariant>& row,
                    AlarmInstance& alarm)
{
    for (const converterOracle::QueryItem& item : items) {
        if (item.converterFunction == nullptr)
            continue;
        QVariant raw = row.value(item.criteriaExpression);
        if (raw.type() == QVariant::DateTime)
            raw = raw.toDateTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"));
        alarm.copyProperties(item.converterFunction(item, raw, alarm));
    }
}
}
