/*
 * Lists the systems reported by the system monitor as a grid of check cells and passes changes of
 * a check box to the alarms proxy model. Two sources feed one sorted list: the monitor's signal
 * adds systems and updates their connection state, the proxy model's signal updates whether they
 * are in use. Checking a box changes nothing here directly; the new state arrives through the
 * proxy model's signal. Cells and list positions convert into each other through the column count,
 * so the order of the list and that count may change only inside a model reset.
 */
#include "SysConnectModel.h"

#include "AlarmsProxyModel.h"
#include "SysConnectMonitor.h"

#include <algorithm>

SysConnectModel::SysConnectModel(AlarmsProxyModel* proxyModel, bool allowChanges, QObject* parent)
    : QAbstractTableModel(parent)
    , MsgLoggingProducer(proxyModel)
    , m_proxyModel(proxyModel)
    , m_columnCount(1)
    , m_allowChanges(allowChanges)
{
    connect(proxyModel, SIGNAL(connectedSystemsChanged()), this, SLOT(connectedSystemsChanged()));
    connect(SysConnectMonitor::getInstance(this), SIGNAL(systemListChanged()), this, SLOT(systemListChanged()));
    // Fills the list at once instead of waiting for the monitor's next signal; against the empty
    // list every reported system counts as new.
    systemListChanged();
}

SysConnectModel::~SysConnectModel()
{
    // The monitor lives on; it must not keep this producer.
    SysConnectMonitor::removeConsumer(this);
}

int SysConnectModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // Rounds up so that a partly filled last row counts: 23 systems in 2 columns give (23 + 1) / 2
    // = 12 rows, the last with one empty cell.
    return (m_systems.size() + m_columnCount - 1) / m_columnCount;
}

int SysConnectModel::columnCount(const QModelIndex&) const
{
    return m_columnCount;
}

const SysConnectModel::SystemConnectionInfo* SysConnectModel::systemAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() >= m_columnCount)
        return nullptr;
    // Positions run row by row: with 3 columns, row 2 and column 1 give position 7. A position
    // past the end is an empty cell of the last row.
    const int idx = index.row() * m_columnCount + index.column();
    return idx < m_systems.size() ? &m_systems.at(idx) : nullptr;
}

QVariant SysConnectModel::data(const QModelIndex& index, int role) const
{
    const SystemConnectionInfo* system = systemAt(index);
    if (!system)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return system->name;
    case Qt::DecorationRole:
        return system->connected ? QVariant() : QVariant(m_disconnectedIcon);
    case Qt::CheckStateRole:
        return static_cast<int>(system->inUse ? Qt::Checked : Qt::Unchecked);
    default:
        return QVariant();
    }
}

bool SysConnectModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    const SystemConnectionInfo* system = systemAt(index);
    if (!system || !m_proxyModel)
        return false;
    // The check box follows when the proxy model reports its connected systems.
    const QString name = system->name;
    // Any value other than Checked disconnects. The local copy of the name stays valid even if the
    // call leads to a change of the list.
    if (value.toInt() == Qt::Checked)
        m_proxyModel->connectToSystem(name);
    else
        m_proxyModel->disconnectFromSystem(name);
    return true;
}

QVariant SysConnectModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return tr("System");
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags SysConnectModel::flags(const QModelIndex& index) const
{
    // The root is no cell; every cell, an empty one included, has the same flags.
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable;
    // Without the enabled flag the view still shows the check box, but the user cannot toggle it.
    if (m_allowChanges)
        result |= Qt::ItemIsEnabled;
    return result;
}

int SysConnectModel::findSystemIdx(const QString& name) const
{
    for (int idx = 0; idx < m_systems.size(); ++idx) {
        if (m_systems.at(idx).name == name)
            return idx;
    }
    return -1;
}

QModelIndex SysConnectModel::itemIndex(int idx) const
{
    if (idx < 0 || idx >= m_systems.size())
        return QModelIndex();
    return index(idx / m_columnCount, idx % m_columnCount);
}

bool SysConnectModel::systemListHasChanged(const QMap<unsigned int, SystemInfo>& systems) const
{
    for (const SystemInfo& system : systems) {
        if (findSystemIdx(system.name) < 0)
            return true;
    }
    return false;
}

void SysConnectModel::updateColumnCount()
{
    // Up to 9 systems take one column, 10 to 49 one column per full ten (35 give 3), 50 or more
    // take four. The result is at least 1, which the divisions in rowCount() and itemIndex() rely
    // on.
    const int count = m_systems.size();
    if (count <= 9)
        m_columnCount = 1;
    else if (count < 50)
        m_columnCount = count / 10;
    else
        m_columnCount = 4;
}

void SysConnectModel::processSystemListChanges(const QMap<unsigned int, SystemInfo>& systems)
{
    beginResetModel();
    for (const SystemInfo& system : systems) {
        const int idx = findSystemIdx(system.name);
        // A listed system only gets its connection state here; its inUse flag is kept current by
        // connectedSystemsChanged(). Entries whose name is not in the map stay as they are.
        if (idx >= 0) {
            m_systems[idx].connected = system.connected;
            continue;
        }
        SystemConnectionInfo info;
        info.name = system.name;
        info.connected = system.connected;
        info.inUse = m_proxyModel && m_proxyModel->isSystemConnected(system.name);
        m_systems.append(info);
    }
    // New entries were appended out of order, which the linear search in findSystemIdx()
    // tolerates. Sorting moves positions and may be followed by a new column count, so both steps
    // must stay between beginResetModel() and endResetModel().
    std::sort(m_systems.begin(), m_systems.end());
    updateColumnCount();
    endResetModel();
    emit columnWidhtCanChange();
}

void SysConnectModel::processSystemConnectionChanges(const QMap<unsigned int, SystemInfo>& systems)
{
    bool lostConnection = false;
    for (const SystemInfo& system : systems) {
        const int idx = findSystemIdx(system.name);
        if (idx < 0 || m_systems.at(idx).connected == system.connected)
            continue;
        // No position moves here, so a signal for the single cell is enough and the view keeps its
        // selection.
        m_systems[idx].connected = system.connected;
        const QModelIndex cell = itemIndex(idx);
        emit dataChanged(cell, cell);
        lostConnection = lostConnection || !system.connected;
    }
    // The decoration of a system without connection needs room.
    if (lostConnection)
        emit columnWidhtCanChange();
}

void SysConnectModel::connectedSystemsChanged()
{
    if (!m_proxyModel)
        return;
    for (int idx = 0; idx < m_systems.size(); ++idx) {
        const bool inUse = m_proxyModel->isSystemConnected(m_systems.at(idx).name);
        if (inUse == m_systems.at(idx).inUse)
            continue;
        m_systems[idx].inUse = inUse;
        const QModelIndex cell = itemIndex(idx);
        emit dataChanged(cell, cell);
    }
}

void SysConnectModel::systemListChanged()
{
    // Works on a local copy, so the loops that use it are not disturbed if a slot called by their
    // signals leads to a change in the monitor.
    const QMap<unsigned int, SystemInfo> systems = SysConnectMonitor::getInstance(this)->m_systems;
    if (systemListHasChanged(systems))
        processSystemListChanges(systems);
    else
        processSystemConnectionChanges(systems);
}
