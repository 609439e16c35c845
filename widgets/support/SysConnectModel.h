#ifndef SYSCONNECTMODEL_H
#define SYSCONNECTMODEL_H

#include "MsgLoggingProducer.h"
#include "SystemInfo.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVector>

class AlarmsProxyModel;

// The known systems of the distributed group as a grid of check boxes, filled row by
// row in name order in one to four columns. A check box shows whether the view's
// proxy model is connected to the system; checking or unchecking it asks the proxy
// model to connect or disconnect. Systems that are not connected in the platform
// carry the disconnected icon. The model follows the system monitor and the proxy
// model's connected systems; it never changes a check box by itself.
class SysConnectModel : public QAbstractTableModel, public MsgLoggingProducer
{
    Q_OBJECT

public:
    // One system of the grid.
    struct SystemConnectionInfo
    {
        QString name;
        bool connected = false;
        bool inUse = false;

        bool operator<(const SystemConnectionInfo& other) const { return name < other.name; }
    };

    SysConnectModel(AlarmsProxyModel* proxyModel, bool allowChanges, QObject* parent);
    ~SysConnectModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The position of the system in name order; -1 when it is not listed.
    int findSystemIdx(const QString& name) const;
    // The cell of the system at that position; invalid outside the list.
    QModelIndex itemIndex(int idx) const;
    // True when the monitor knows a system that the list does not hold yet.
    bool systemListHasChanged(const QMap<unsigned int, SystemInfo>& systems) const;
    // Adds new systems and rebuilds the grid.
    void processSystemListChanges(const QMap<unsigned int, SystemInfo>& systems);
    // Updates the connection states of listed systems cell by cell.
    void processSystemConnectionChanges(const QMap<unsigned int, SystemInfo>& systems);

    // Shown for systems that are not connected; set by the owner.
    QIcon m_disconnectedIcon;

signals:
    void columnWidhtCanChange();

private slots:
    void connectedSystemsChanged();
    void systemListChanged();

private:
    // The system of a cell; null for an empty or invalid cell.
    const SystemConnectionInfo* systemAt(const QModelIndex& index) const;
    void updateColumnCount();

    QPointer<AlarmsProxyModel> m_proxyModel;
    QVector<SysConnectModel::SystemConnectionInfo> m_systems;
    int m_columnCount;
    bool m_allowChanges;
};

#endif // SYSCONNECTMODEL_H
