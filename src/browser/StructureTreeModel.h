#pragma once

#include "browser/StructureTree.h"

#include <QAbstractItemModel>

namespace tarvela {

// The nodes of one tree build for a tree view. Captions follow the caption
// fields that were marked when the tree was built.
class StructureTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    using QAbstractItemModel::QAbstractItemModel;

    void setTree(StructureTree tree, const CaptionFields& fields);
    void clear();
    const StructureTree& tree() const { return m_tree; }
    // The caption fields the captions of this build follow.
    const CaptionFields& captionFields() const { return m_fields; }
    // The record of the node at an index; nullptr for an invalid index.
    const TData* record(const QModelIndex& index) const;
    // The index of a node of the build (its position in pre-order), and back.
    QModelIndex nodeIndex(int node) const;
    int node(const QModelIndex& index) const; // -1 for an invalid index

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    StructureTree m_tree;
    CaptionFields m_fields;
};

} // namespace tarvela
