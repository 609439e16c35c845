#include "MsgLoggerColoredModel.h"

#include "MsgLoggerEnums.h"

#include <QBrush>

namespace {
// The severity column of the log buffer; its background value is the severity number.
const int SeverityColumn = 1;
}

MsgLoggerColoredModel::MsgLoggerColoredModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setSortRole(Qt::EditRole);
}

MsgLoggerColoredModel::~MsgLoggerColoredModel() = default;

QVariant MsgLoggerColoredModel::data(const QModelIndex& index, int role) const
{
    const QVariant value = QSortFilterProxyModel::data(index, role);
    if (role != Qt::BackgroundRole || index.column() != SeverityColumn)
        return value;
    // A solid brush of an invalid colour would paint black: severities without a
    // colour get a brush that paints nothing.
    const QColor color = colorOfSeverity(value.toInt());
    return QBrush(color, color.isValid() ? Qt::SolidPattern : Qt::NoBrush);
}

QColor MsgLoggerColoredModel::colorOfSeverity(int severity)
{
    switch (severity) {
    case MsgLoggerEnums::Warning:
        return QColor(255, 255, 192);
    case MsgLoggerEnums::Critical:
        return QColor(255, 192, 192);
    default:
        return QColor();
    }
}
