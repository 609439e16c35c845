#ifndef DIALOGLOGHISTORY_H
#define DIALOGLOGHISTORY_H

#include "MsgLoggerModel.h"

#include <QDialog>
#include <QSharedPointer>

class QAbstractButton;
class Ui_DialogLogHistory;

// The history of a log buffer as a sortable table, with the number of messages and
// a Reset button that empties the buffer. It deletes itself when closed.
class DialogLogHistory : public QDialog
{
    Q_OBJECT

public:
    DialogLogHistory(const QSharedPointer<MsgLoggerModel>& model, QWidget* parent);
    ~DialogLogHistory() override;

private slots:
    void buttonClicked(QAbstractButton* source);
    void rowsInserted(const QModelIndex& parent, int first, int last);
    void rowsRemoved(const QModelIndex& parent, int first, int last);
    void modelReset();

private:
    void updateCounter();

    Ui_DialogLogHistory* ui;
};

#endif // DIALOGLOGHISTORY_H
