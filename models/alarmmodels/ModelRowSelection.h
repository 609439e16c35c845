#ifndef MODELROWSELECTION_H
#define MODELROWSELECTION_H

#include <QList>
#include <QMap>
#include <QModelIndex>

// The selected rows of a (tree) model: for the rows of one parent, the selected row
// numbers, each with the selection of its own children. An empty map selects every
// row and everything below; a map whose only key is -1 selects nothing.
class ModelRowSelection
{
public:
    ModelRowSelection();

    // Rebuilds the tree from view indexes; an empty list selects nothing.
    void init(const QList<QModelIndex>& indexes);
    // Enters the index and its ancestors below root; returns the index's own entry.
    ModelRowSelection* addSelectionOfIndex(const QModelIndex& index, ModelRowSelection* root);
    // The selection below the row, null when the row is not selected.
    const ModelRowSelection* getChildRowSelection(int row) const;

    QMap<int, ModelRowSelection> m_children;
};

#endif // MODELROWSELECTION_H
