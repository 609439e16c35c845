/*
 * Joins the form's table view to a SysConnectModel made from the proxy model, and lets that
 * model's signal refit the column widths while the dialog is open.
 */
#include "DialogSystemConnections.h"

#include "AlarmsProxyModel.h"
#include "IconCache.h"
#include "SysConnectModel.h"

#include "ui_DialogSystemConnections.h"

#include <QStyle>

DialogSystemConnections::DialogSystemConnections(AlarmsProxyModel* proxyModel, bool allowChanges, QWidget* parent)
    : QDialog(parent)
    , MsgLoggingProducer(proxyModel)
    , m_ui(new Ui_DialogSystemConnections)
    , m_model(new SysConnectModel(proxyModel, allowChanges, this))
{
    m_ui->setupUi(this);
    m_model->m_disconnectedIcon = IconCache::standardIcon(style(), QStyle::SP_BrowserStop);
    m_ui->tableView->setModel(m_model);
    // The model filled itself before it could ask for room: fit the columns now.
    m_ui->tableView->resizeColumnsToContents();
    connect(m_model, SIGNAL(columnWidhtCanChange()), m_ui->tableView, SLOT(resizeColumnsToContents()));
    setAttribute(Qt::WA_DeleteOnClose);
}

DialogSystemConnections::~DialogSystemConnections()
{
    // The form object is no QObject child and needs this delete; the model has the dialog as its
    // parent and goes with it.
    delete m_ui;
}
