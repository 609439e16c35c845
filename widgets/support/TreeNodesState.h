#ifndef TREENODESSTATE_H
#define TREENODESSTATE_H

#include "GroupingConfiguration.h"
#include "MsgLoggingProducer.h"

#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QTreeView;

// Remembers which groups of the grouped alarm tree the operator expanded or
// collapsed, each identified by the group values on its path from the top level
// down, so that the same groups can be expanded again after the tree's model was
// reset or replaced. A change of grouping keeps what was remembered for the leading
// levels whose rules did not change. GUI thread only.
class TreeNodesState : public QObject, public MsgLoggingProducer
{
    Q_OBJECT

public:
    // One remembered group and the remembered groups below it.
    class SingleNodeState
    {
    public:
        SingleNodeState();
        explicit SingleNodeState(const QVariant& value);

        // Forgets the children and the expansion; the value stays.
        void reset();
        // Walks the path from the element at level down to element 0, creating the
        // nodes on the way, and records the state in the node at its end.
        void setExpanded(const QList<QVariant>& path, int level, bool expanded);
        void setForAll(bool expanded);
        // Keeps the nodes of levels up to lastCompatibleLevel and drops deeper ones.
        void truncateIncompatibleLevels(int lastCompatibleLevel, int level);
        // Applies this node (at index) and its remembered descendants to the view.
        void restoreState(QTreeView* view, const QModelIndex& index) const;
        void printState(const MsgLoggingProducer* producer, const QString& indent) const;

        QVariant m_mainValue;
        // Keyed by group value, in QVariant's order.
        QMap<QVariant, TreeNodesState::SingleNodeState> m_children;
        bool m_expanded;
    };

    TreeNodesState(const MsgLoggingProducer* producer, QObject* parent);
    ~TreeNodesState() override;

    // Follows the view's expansions from now on; forgets everything remembered.
    void setTreeView(QTreeView* view);
    void reset();
    // Drops the remembered groups of the levels whose rules changed.
    void setGroupingConfig(const GroupingConfiguration& config);
    // The last grouping level that config shares with the current grouping; -1 for none.
    int findGrooupingCompatibility(const GroupingConfiguration& config) const;
    void expandAll();
    void collapseAll();
    // Expands and collapses the remembered groups in the view.
    void restoreState() const;
    void nodeExpansionChanged(const QModelIndex& index, bool expanded);

private slots:
    void nodeCollapsed(const QModelIndex& index);
    void nodeExpanded(const QModelIndex& index);

private:
    SingleNodeState m_root;
    GroupingConfiguration m_groupingConfig;
    QPointer<QTreeView> m_treeView;
    bool m_allExpanded;
    // Set while restoreState() runs: the view's own signals are not recorded.
    mutable bool m_restoring;
};

#endif // TREENODESSTATE_H
