#ifndef MSGLOGGERCOLOREDMODEL_H
#define MSGLOGGERCOLOREDMODEL_H

#include <QColor>
#include <QSortFilterProxyModel>

// A sortable view of a log buffer that fills the severity column with the colour of
// the message's severity. It sorts by the edit role, so times sort as times and
// severities as numbers.
class MsgLoggerColoredModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit MsgLoggerColoredModel(QObject* parent);
    ~MsgLoggerColoredModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The background of a severity: pale yellow for Warning, pale red for Critical,
    // an invalid colour (no background) for every other value.
    static QColor colorOfSeverity(int severity);
};

#endif // MSGLOGGERCOLOREDMODEL_H
