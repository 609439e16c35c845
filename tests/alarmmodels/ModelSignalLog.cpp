/*
 * Writes each watched model signal as a text line in order of arrival, until take() empties the
 * log.
 */
#include "ModelSignalLog.h"

#include "AlarmsModel.h"

ModelSignalLog::ModelSignalLog(AlarmsModel* model)
{
    // With this as context, the connection ends with the log, so the lambda cannot outlive
    // m_lines.
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        m_lines << QStringLiteral("remove %1..%2").arg(first).arg(last);
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        m_lines << QStringLiteral("insert %1..%2").arg(first).arg(last);
    });
    // Columns are dropped: a change in rows 2 to 4 gives "change 2..4".
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        m_lines << QStringLiteral("change %1..%2").arg(from.row()).arg(to.row());
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_lines << QStringLiteral("reset"); });
    connect(model, &AlarmsModel::updateBatchCompleted, this, [this] { m_lines << QStringLiteral("batch"); });
}

QStringList ModelSignalLog::take()
{
    // Copied before clearing, or the caller would get an empty list.
    const QStringList lines = m_lines;
    m_lines.clear();
    return lines;
}
