#ifndef SYSTEMSELECTIONMODEL_H
#define SYSTEMSELECTIONMODEL_H

#include <QAbstractTableModel>
#include <QRegExp>
#include <QStringList>

// The systems of the relational archive as a grid of check boxes, laid out row by
// row, with the names the operator selected and a wildcard filter that highlights
// matching systems. The systems are not stored: every access reads the archive's
// current list, whose changes the model follows.
class SystemSelectionModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    SystemSelectionModel(QObject* parent, int columns);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int getTotalCount() const;
    const QStringList& getSelectedSystems() const { return m_selectedSystems; }

    // Selects (or unselects) every system that the filter matches as a whole.
    void setSelection(bool select);
    // The selection becomes exactly these names; an error text, and no change, for a
    // name that is not an archive system. An empty list changes nothing.
    QString setSelectedSystems(const QStringList& names);
    // Like setSelectedSystems on the first call only; later calls do nothing.
    QString setInitial(const QStringList& names);

signals:
    void selectionChanged(int nSelected, int nTotal);

public slots:
    // Returns the number of systems that the pattern matches as a whole; 0 for an empty pattern.
    int setFilter(const QString& filter);
    void systemListChanged();

private:
    // The system shown in the cell; empty past the end of the list.
    QString systemAt(const QModelIndex& index, const QStringList& systems) const;
    bool isFilterMatch(const QString& system) const;
    // dataChanged over the whole grid for the role.
    void gridChanged(int role);
    void reportSelection();

    QStringList m_selectedSystems;
    QRegExp m_filter;
    int m_columnCount;
    bool m_initialSelectionDone = false;
};

#endif // SYSTEMSELECTIONMODEL_H
