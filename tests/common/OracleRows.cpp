/*
 * Builds rows as the relational archive returns them and checks a generated SQL statement against
 * the filter it was made from. archiveRow gives positional result rows, while convertColumns works
 * on rows keyed by the criteria expression. selectRows evaluates the statement's conditions over
 * such keyed rows and, separately, asks the request's own filter about the alarm of each row.
 * compareWithFilter then holds the two row lists against each other.
 */
#include "OracleRows.h"

#include "AlarmInstance.h"
#include "AlarmSourceConfiguration.h"
#include "QueryBuilderOracle.h"
#include "SourceAndFilter.h"
#include "SqlConditionReference.h"
#include "converterOracle.h"

#include <QtTest>

namespace OracleRows
{
QString packedElementId(const DpIdentifier& id)
{
    const quint64 system = id.getSystem();
    // System 1, element 2 and data point 3 give 1 + 512 + 50331648 = 50332161.
    const quint64 packed = (system & 0xFFu) | (quint64(id.getElement()) << 8) | (quint64(id.getDp()) << 24) |
                           ((system >> 8) << 56);
    // The text is signed, so a system number whose high part sets bit 63 comes out negative.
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
        // Times become text before the converter sees them, in the time's own zone; nothing is
        // shifted to UTC here.
        if (raw.type() == QVariant::DateTime)
            raw = raw.toDateTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"));
        // Each converter also receives the alarm as the earlier items left it, so the order of the
        // items can matter.
        alarm.copyProperties(item.converterFunction(item, raw, alarm));
    }
}

RowSelection selectRows(const AlarmSourceConfiguration& configuration, const SourceAndFilter& request,
                        const QVector<QMap<QString, QVariant>>& rows,
                        const std::function<QSharedPointer<AlarmInstance>(
                            int row, const QVector<converterOracle::QueryItem>& columns)>& alarmOfRow)
{
    RowSelection selection;
    QueryBuilderOracle builder(configuration, QueryFilterParams());
    QStringList warnings;
    if (!builder.prepareQuery(request, QString(), warnings)) {
        selection.error = QStringLiteral("no statement prepared");
        return selection;
    }
    const QString statement = builder.getQueryText();
    selection.rowLimit = statement.contains(QStringLiteral("WHERE rownum <= :rowLimit"));
    selection.conditions = SqlConditionReference::alertConditions(statement);
    if (selection.conditions.isEmpty()) {
        selection.error = QStringLiteral("no alert conditions in: ") + statement;
        return selection;
    }
    selection.selected =
        SqlConditionReference::selectedRows(selection.conditions, builder.getBindParams(), rows, selection.error);
    // Passed rows are collected even if evaluating the conditions set an error, so the error has
    // to be checked first.
    for (int row = 0; row < rows.size(); ++row) {
        if (request.alarmMatches(alarmOfRow(row, builder.m_queryItems)))
            selection.passed << row;
    }
    return selection;
}

void compareWithFilter(const RowSelection& selection, bool rowLimit, bool exact)
{
    // These macros return from this function only; the calling test goes on after a failure.
    QVERIFY2(selection.error.isEmpty(), qPrintable(selection.error + QStringLiteral(" in ") + selection.conditions));
    for (const int row : selection.passed) {
        QVERIFY2(selection.selected.contains(row),
                 qPrintable(QStringLiteral("row %1 lost by: %2").arg(row).arg(selection.conditions)));
    }
    QCOMPARE(selection.rowLimit, rowLimit);
    // With rows 0, 1 and 2 selected and 0 and 2 passed, the check holds unless exact is set. The
    // lists are compared in order, and passed is ascending.
    if (exact)
        QCOMPARE(selection.selected, selection.passed);
}
}
