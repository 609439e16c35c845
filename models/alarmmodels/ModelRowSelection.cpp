/*
 * Builds a tree of row maps from a flat list of view indexes and answers lookups in it one level
 * at a time.
 */
#include "ModelRowSelection.h"

#include <QAbstractItemModel>

ModelRowSelection::ModelRowSelection() = default;

void ModelRowSelection::init(const QList<QModelIndex>& indexes)
{
    m_children.clear();
    if (indexes.isEmpty()) {
        // The -1 entry keeps the map from being empty, which getChildRowSelection would take as
        // everything selected.
        m_children.insert(-1, ModelRowSelection());
        return;
    }
    for (const QModelIndex& index : indexes)
        addSelectionOfIndex(index, this);
}

ModelRowSelection* ModelRowSelection::addSelectionOfIndex(const QModelIndex& index, ModelRowSelection* root)
{
    if (const QAbstractItemModel* model = index.model()) {
        const QModelIndex parent = model->parent(index);
        // Ancestors are entered from the top down.
        if (parent.row() >= 0 && parent.column() >= 0 && parent.model())
            root = addSelectionOfIndex(parent, root);
    }
    // The operator creates a missing entry and reuses a present one, so several columns of one row
    // share an entry.
    return &root->m_children[index.row()];
}

const ModelRowSelection* ModelRowSelection::getChildRowSelection(int row) const
{
    if (m_children.isEmpty())
        return this;
    const auto entry = m_children.constFind(row);
    return entry == m_children.constEnd() ? nullptr : &entry.value();
}
