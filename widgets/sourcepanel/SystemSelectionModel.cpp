/*
 * Presents the systems known to the archive as a grid of check boxes, filled row by row. The
 * selection is kept as a list of names without duplicates, not as cell positions, so it survives a
 * new system list except for names that are gone. A wildcard filter hides nothing: it colours the
 * matching cells and limits what a bulk selection touches. Whatever changes the selection ends in
 * one report with the numbers of selected and total systems.
 */
#include "SystemSelectionModel.h"

#include "SysOracleArchive.h"

#include <QColor>

// A column count below 1 becomes 1, because rowCount divides by it.
SystemSelectionModel::SystemSelectionModel(QObject* parent, int columns)
    : QAbstractTableModel(parent)
    , m_filter(QString(), Qt::CaseInsensitive, QRegExp::WildcardUnix)
    , m_columnCount(qMax(1, columns))
{
    connect(SysOracleArchive::getInstance(), &SysOracleArchive::contentChanged, this,
            &SystemSelectionModel::systemListChanged);
    systemListChanged();
}

int SystemSelectionModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const int systems = getTotalCount();
    // Rounds up so that a partly filled last row counts: 7 systems in 3 columns give 2 + 1 = 3
    // rows, 6 systems give 2.
    return systems / m_columnCount + (systems % m_columnCount != 0 ? 1 : 0);
}

int SystemSelectionModel::columnCount(const QModelIndex& /*parent*/) const
{
    return m_columnCount;
}

QVariant SystemSelectionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QString system = systemAt(index, SysOracleArchive::getSystems());
    // Cells behind the last system have no name and return nothing, not even a check state.
    if (system.isNull())
        return QVariant();
    switch (role)
    {
    case Qt::DisplayRole:
        return system;
    case Qt::CheckStateRole:
        return m_selectedSystems.contains(system) ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole:
        if (isFilterMatch(system))
            return QColor(Qt::cyan);
        return QVariant();
    default:
        return QVariant();
    }
}

bool SystemSelectionModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid())
        return false;
    const QString system = systemAt(index, SysOracleArchive::getSystems());
    if (system.isNull())
        return false;
    bool changed = false;
    if (value.toInt() == Qt::Checked)
    {
        // Keeps each name in the list once; the removal below relies on it, as removeOne takes out
        // a single entry.
        if (!m_selectedSystems.contains(system))
        {
            m_selectedSystems.append(system);
            changed = true;
        }
    }
    else
    {
        changed = m_selectedSystems.removeOne(system);
    }
    if (changed)
    {
        emit dataChanged(index, index, {Qt::CheckStateRole});
        reportSelection();
    }
    // True also when the cell already had the wanted state; the signals above are sent only for a
    // real change.
    return true;
}

QVariant SystemSelectionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The same title stands above each column, since the columns merely continue one list.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return tr("System");
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags SystemSelectionModel::flags(const QModelIndex& index) const
{
    // The root is no cell: it has no flags.
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

int SystemSelectionModel::getTotalCount() const
{
    return SysOracleArchive::getSystems().size();
}

int SystemSelectionModel::setFilter(const QString& filter)
{
    m_filter.setPattern(filter);
    // The whole grid is announced, because cells that matched the former pattern must lose their
    // colour as well.
    gridChanged(Qt::BackgroundRole);
    if (filter.isEmpty())
        return 0;
    int matching = 0;
    const QStringList systems = SysOracleArchive::getSystems();
    for (const QString& system : systems)
    {
        // The pattern must cover the whole name, ignoring case: "ab*" matches "AB1" but not
        // "XAB1".
        if (isFilterMatch(system))
            ++matching;
    }
    return matching;
}

void SystemSelectionModel::setSelection(bool select)
{
    // Without a usable pattern nothing is selected or cleared, rather than everything.
    if (m_filter.pattern().isEmpty() || !m_filter.isValid())
        return;
    bool changed = false;
    const QStringList systems = SysOracleArchive::getSystems();
    for (const QString& system : systems)
    {
        // Systems outside the filter keep their state. With A1 and B1 selected out of A1, A2 and
        // B1, the filter "A*" adds A2 on selecting, and leaves only B1 on clearing.
        if (!isFilterMatch(system))
            continue;
        if (select)
        {
            if (!m_selectedSystems.contains(system))
            {
                m_selectedSystems.append(system);
                changed = true;
            }
        }
        else if (m_selectedSystems.removeOne(system))
        {
            changed = true;
        }
    }
    if (changed)
    {
        gridChanged(Qt::CheckStateRole);
        reportSelection();
    }
}

QString SystemSelectionModel::setSelectedSystems(const QStringList& names)
{
    // An empty list means no request: the selection stays, so this method cannot be used to clear
    // it.
    if (names.isEmpty())
        return QString();
    const QStringList systems = SysOracleArchive::getSystems();
    // All names are checked before the selection is touched, so one unknown name leaves it as it
    // was.
    for (const QString& name : names)
    {
        if (!systems.contains(name))
            return tr("Unknwon system name: %1").arg(name);
    }
    QStringList selection;
    for (const QString& name : names)
    {
        // A name given twice would be counted twice and would survive one uncheck: S1, S1, S2
        // becomes S1, S2.
        if (!selection.contains(name))
            selection.append(name);
    }
    m_selectedSystems = selection;
    gridChanged(Qt::CheckStateRole);
    reportSelection();
    return QString();
}

QString SystemSelectionModel::setInitial(const QStringList& names)
{
    if (m_initialSelectionDone)
        return QString();
    // Set before the names are tried, so the first call uses up the initial selection even if its
    // list is empty or refused.
    m_initialSelectionDone = true;
    return setSelectedSystems(names);
}

void SystemSelectionModel::systemListChanged()
{
    beginResetModel();
    const QStringList systems = SysOracleArchive::getSystems();
    // Runs backwards so that a removal does not shift entries still to be visited. With S1, S2, S3
    // selected and S1, S3, S4 now known, only S2 goes and the report is 2 of 3.
    for (int index = m_selectedSystems.size() - 1; index >= 0; --index)
    {
        if (!systems.contains(m_selectedSystems.at(index)))
            m_selectedSystems.removeAt(index);
    }
    endResetModel();
    // Reported even if no selected name was dropped, because the total may have changed.
    reportSelection();
}

QString SystemSelectionModel::systemAt(const QModelIndex& index, const QStringList& systems) const
{
    // With 3 columns, row 2 and column 1 give position 7, the eighth system; a list of 7 has none
    // there and the result is null. The column test stops a column beyond the grid from reaching a
    // system of the next row.
    const int position = index.row() * m_columnCount + index.column();
    if (index.column() >= m_columnCount || position >= systems.size())
        return QString();
    return systems.at(position);
}

bool SystemSelectionModel::isFilterMatch(const QString& system) const
{
    return !m_filter.pattern().isEmpty() && m_filter.isValid() && m_filter.exactMatch(system);
}

void SystemSelectionModel::gridChanged(int role)
{
    // An empty grid has no valid corner cells to announce.
    const int rows = rowCount();
    if (rows == 0)
        return;
    emit dataChanged(index(0, 0), index(rows - 1, m_columnCount - 1), {role});
}

void SystemSelectionModel::reportSelection()
{
    emit selectionChanged(m_selectedSystems.size(), getTotalCount());
}
