/*
 * Records which groups of a tree view are expanded in a tree of nodes keyed by group value, and
 * applies that record to the view on request. The view's signals lead through
 * nodeExpansionChanged() to the node of the group; restoreState() walks the model's rows and the
 * remembered nodes side by side in the other direction. Both directions read Qt::EditRole and must
 * go on using the same role, or the keys no longer match. Because values are stored and not
 * indexes, the record outlives a model reset; restoreState() has to be called once the model holds
 * its rows again. expandAll() and collapseAll() change only the record, not the view.
 */
#include "TreeNodesState.h"

#include "MsgLoggingMessage.h"

#include <QTreeView>

// ---- one remembered group ------------------------------------------------------------------------

TreeNodesState::SingleNodeState::SingleNodeState() : m_expanded(false)
{
}

TreeNodesState::SingleNodeState::SingleNodeState(const QVariant& value) : m_mainValue(value), m_expanded(false)
{
}

void TreeNodesState::SingleNodeState::reset()
{
    m_children.clear();
    m_expanded = false;
}

void TreeNodesState::SingleNodeState::setExpanded(const QList<QVariant>& path, int level, bool expanded)
{
    // Level -1 means that the path is used up and this node is the group itself.
    if (level < 0) {
        m_expanded = expanded;
        return;
    }
    if (level >= path.size())
        return;
    const QVariant& value = path.at(level);
    auto child = m_children.find(value);
    // A group gets its node when it, or a group below it, first reports a change; a node created
    // on the way starts as collapsed.
    if (child == m_children.end())
        child = m_children.insert(value, SingleNodeState(value));
    child->setExpanded(path, level - 1, expanded);
}

void TreeNodesState::SingleNodeState::setForAll(bool expanded)
{
    // Reaches only groups that already have a node.
    m_expanded = expanded;
    for (SingleNodeState& child : m_children)
        child.setForAll(expanded);
}

void TreeNodesState::SingleNodeState::truncateIncompatibleLevels(int lastCompatibleLevel, int level)
{
    // The root is level 0 and its children are the groups of grouping level 0. With
    // lastCompatibleLevel 0 the root keeps its groups, and these, being level 1, lose their
    // children; with -1 the root itself is emptied.
    if (level > lastCompatibleLevel) {
        m_children.clear();
        return;
    }
    for (SingleNodeState& child : m_children)
        child.truncateIncompatibleLevels(lastCompatibleLevel, level + 1);
}

void TreeNodesState::SingleNodeState::restoreState(QTreeView* view, const QModelIndex& index) const
{
    // The root node stands for the invisible top of the tree and has no index to expand.
    if (index.isValid())
        view->setExpanded(index, m_expanded);
    if (m_children.isEmpty())
        return;
    // Groups the model no longer holds are skipped and stay remembered.
    const QAbstractItemModel* model = view->model();
    // Rows without a remembered node keep the state the view gives them; sibling rows with equal
    // values share one node and so get the same state.
    for (int row = 0; row < model->rowCount(index); ++row) {
        const QModelIndex childIndex = model->index(row, 0, index);
        if (!childIndex.isValid())
            continue;
        const auto child = m_children.constFind(childIndex.data(Qt::EditRole));
        if (child != m_children.constEnd())
            child->restoreState(view, childIndex);
    }
}

void TreeNodesState::SingleNodeState::printState(const MsgLoggingProducer* producer, const QString& indent) const
{
    MSG_LOG(producer, MsgLoggerEnums::Warning) << indent << "mainValue: " << m_mainValue.toString() << ", expanded "
                                               << (m_expanded ? 1 : 0);
    const QString childIndent = indent + QStringLiteral("  ");
    for (const SingleNodeState& child : m_children)
        child.printState(producer, childIndent);
}

// ---- the whole tree ------------------------------------------------------------------------------

TreeNodesState::TreeNodesState(const MsgLoggingProducer* producer, QObject* parent)
    : QObject(parent)
    , MsgLoggingProducer(producer)
    , m_root(QVariant())
    , m_groupingConfig(producer, QString())
    , m_allExpanded(false)
    , m_restoring(false)
{
}

TreeNodesState::~TreeNodesState() = default;

void TreeNodesState::setTreeView(QTreeView* view)
{
    // The pointer is null when the previous view was already destroyed. A view that still exists
    // must be disconnected, or it would go on writing into the record of the new one.
    if (m_treeView) {
        disconnect(m_treeView.data(), SIGNAL(collapsed(const QModelIndex&)), this,
                   SLOT(nodeCollapsed(const QModelIndex&)));
        disconnect(m_treeView.data(), SIGNAL(expanded(const QModelIndex&)), this,
                   SLOT(nodeExpanded(const QModelIndex&)));
    }
    reset();
    m_treeView = view;
    if (view) {
        connect(view, SIGNAL(expanded(const QModelIndex&)), this, SLOT(nodeExpanded(const QModelIndex&)));
        connect(view, SIGNAL(collapsed(const QModelIndex&)), this, SLOT(nodeCollapsed(const QModelIndex&)));
    }
}

void TreeNodesState::reset()
{
    m_root.reset();
    m_allExpanded = false;
}

void TreeNodesState::setGroupingConfig(const GroupingConfiguration& config)
{
    // The comparison needs the previous grouping, so the new one may be stored only afterwards.
    m_root.truncateIncompatibleLevels(findGrooupingCompatibility(config), 0);
    m_groupingConfig = config;
}

int TreeNodesState::findGrooupingCompatibility(const GroupingConfiguration& config) const
{
    const QList<QSharedPointer<AlarmsGroupRule>>& newRules = config.getGroupingRules();
    const QList<QSharedPointer<AlarmsGroupRule>>& oldRules = m_groupingConfig.getGroupingRules();
    if (newRules.isEmpty())
        return -1;
    // Text format and sort order do not change which alarms form a group.
    for (int level = 0; level < newRules.size(); ++level) {
        // With old rules on properties A, B, C and new ones on A, B, D the third pair differs and
        // the result is 1. A missing or null rule counts as different. A shorter new list, such as
        // A alone, gives 0, so the groups of deeper levels are dropped.
        const AlarmsGroupRule* newRule = newRules.at(level).data();
        const AlarmsGroupRule* oldRule = level < oldRules.size() ? oldRules.at(level).data() : nullptr;
        if (!newRule || !oldRule || newRule->alarmPropId() != oldRule->alarmPropId() ||
            newRule->groupingRole() != oldRule->groupingRole())
            return level - 1;
    }
    return newRules.size() - 1;
}

void TreeNodesState::expandAll()
{
    m_allExpanded = true;
    m_root.setForAll(true);
}

void TreeNodesState::collapseAll()
{
    m_allExpanded = false;
    m_root.setForAll(false);
}

void TreeNodesState::restoreState() const
{
    if (!m_treeView) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "call to restoreState() without tree view";
        return;
    }
    if (!m_treeView->model()) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "call to restoreState() for tree view without model";
        return;
    }
    // Changing an expansion makes the view emit its signals while the call is still running; the
    // flag keeps them from being recorded as actions of the operator. Every way out after this
    // line must clear it, or later actions would be ignored.
    m_restoring = true;
    // Groups that never got a node must open too, so the view expands everything itself here and
    // the nodes are not consulted.
    if (m_allExpanded)
        m_treeView->expandAll();
    else
        m_root.restoreState(m_treeView.data(), QModelIndex());
    m_restoring = false;
}

void TreeNodesState::nodeExpansionChanged(const QModelIndex& index, bool expanded)
{
    if (!index.isValid())
        return;
    // The group's own value first, the top-level group's value last.
    QList<QVariant> path;
    for (QModelIndex node = index; node.isValid(); node = node.parent())
        path.append(node.data(Qt::EditRole));
    // For group B inside the top-level group A the path is [B, A]. The walk starts at the root
    // with level 1, goes to A, then with level 0 to B, and stores the state there at level -1.
    m_root.setExpanded(path, path.size() - 1, expanded);
}

void TreeNodesState::nodeCollapsed(const QModelIndex& index)
{
    if (!m_restoring)
        nodeExpansionChanged(index, false);
}

void TreeNodesState::nodeExpanded(const QModelIndex& index)
{
    if (!m_restoring)
        nodeExpansionChanged(index, true);
}
