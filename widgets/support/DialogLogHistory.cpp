/*
 * Puts a log model behind a coloring proxy into the form's table and keeps the count label in step
 * with it. Row changes and resets reach the label through the proxy's signals, while Reset goes
 * the other way, from the table's model through the proxy to the log model itself.
 */
#include "DialogLogHistory.h"

#include "MsgLoggerColoredModel.h"

#include "ui_DialogLogHistory.h"

#include <QHeaderView>

DialogLogHistory::DialogLogHistory(const QSharedPointer<MsgLoggerModel>& model, QWidget* parent)
    : QDialog(parent), ui(new Ui_DialogLogHistory)
{
    ui->setupUi(this);
    auto* proxy = new MsgLoggerColoredModel(this);
    // The proxy gets a plain pointer and the dialog keeps no share of its own, so the caller's
    // side must hold the log model alive.
    proxy->setSourceModel(model.data());
    ui->tableView->setModel(proxy);
    setAttribute(Qt::WA_DeleteOnClose);

    ui->tableView->setColumnWidth(0, 170);
    ui->tableView->setColumnWidth(1, 72);
    ui->tableView->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);

    connect(ui->buttonBox, SIGNAL(clicked(QAbstractButton*)), this, SLOT(buttonClicked(QAbstractButton*)));
    connect(proxy, &QAbstractItemModel::rowsInserted, this, &DialogLogHistory::rowsInserted);
    connect(proxy, &QAbstractItemModel::rowsRemoved, this, &DialogLogHistory::rowsRemoved);
    connect(proxy, &QAbstractItemModel::modelReset, this, &DialogLogHistory::modelReset);
    // The signals report later changes only, so the rows already in the log are counted here.
    updateCounter();
}

DialogLogHistory::~DialogLogHistory()
{
    delete ui;
}

void DialogLogHistory::buttonClicked(QAbstractButton* source)
{
    if (ui->buttonBox->standardButton(source) != QDialogButtonBox::Reset)
        return;
    // Only a coloured view of a log buffer can be emptied from here.
    const auto* proxy = qobject_cast<const MsgLoggerColoredModel*>(ui->tableView->model());
    auto* buffer = proxy ? qobject_cast<MsgLoggerModel*>(proxy->sourceModel()) : nullptr;
    if (buffer)
        buffer->clear();
}

void DialogLogHistory::rowsInserted(const QModelIndex&, int, int)
{
    updateCounter();
}

void DialogLogHistory::rowsRemoved(const QModelIndex&, int, int)
{
    updateCounter();
}

void DialogLogHistory::modelReset()
{
    updateCounter();
}

void DialogLogHistory::updateCounter()
{
    const QAbstractItemModel* model = ui->tableView->model();
    ui->labelCount->setText(tr("Total: %1").arg(model ? model->rowCount() : 0));
}
