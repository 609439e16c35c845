#ifndef DIALOGSYSTEMCONNECTIONS_H
#define DIALOGSYSTEMCONNECTIONS_H

#include "MsgLoggingProducer.h"

#include <QDialog>

class AlarmsProxyModel;
class SysConnectModel;
class Ui_DialogSystemConnections;

// The modeless dialog in which the operator sees every known system with its
// connection state and checks the systems whose alarms the view shows. The grid and
// its behaviour are those of its SysConnectModel, which goes with the dialog. The
// dialog deletes itself when closed.
class DialogSystemConnections : public QDialog, public MsgLoggingProducer
{
public:
    // The proxy model must not be null; allowChanges false shows the grid disabled.
    DialogSystemConnections(AlarmsProxyModel* proxyModel, bool allowChanges, QWidget* parent);
    ~DialogSystemConnections() override;

private:
    Ui_DialogSystemConnections* m_ui;
    SysConnectModel* m_model;
};

#endif // DIALOGSYSTEMCONNECTIONS_H
