/*
 * Presents a finished StructureTree to Qt's views. Each model index carries its node's number as
 * internal id, so moving between parent, child and row is a lookup by number in the tree. Those
 * numbers hold for one build only, so a change of tree is always wrapped in a model reset.
 */
#include "browser/StructureTreeModel.h"

using namespace Qt::StringLiterals;

namespace tarvela {

void StructureTreeModel::setTree(StructureTree tree, const CaptionFields& fields)
{
    beginResetModel();
    m_tree = std::move(tree);
    // A copy, so the captions keep to these fields until the next setTree().
    m_fields = fields;
    endResetModel();
}

void StructureTreeModel::clear()
{
    beginResetModel();
    m_tree.clear();
    endResetModel();
}

const TData* StructureTreeModel::record(const QModelIndex& index) const
{
    // The internal id of another model's index would be no node number of this tree.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return &m_tree.node(int(index.internalId())).data;
}

QModelIndex StructureTreeModel::nodeIndex(int node) const
{
    if (node < 0 || node >= m_tree.size())
        return {};
    return createIndex(m_tree.node(node).row, 0, quintptr(node));
}

int StructureTreeModel::node(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this ? int(index.internalId()) : -1;
}

QModelIndex StructureTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    // An invalid parent stands for the invisible root above the top-level nodes.
    if (!parent.isValid())
        return row < m_tree.topLevelCount() ? createIndex(row, 0, quintptr(m_tree.topLevel(row)))
                                            : QModelIndex();
    const int node = int(parent.internalId());
    if (row >= m_tree.childCount(node))
        return {};
    return createIndex(row, 0, quintptr(m_tree.child(node, row)));
}

QModelIndex StructureTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const int parent = m_tree.node(int(child.internalId())).parent;
    if (parent < 0)
        return {};
    // The row comes from the parent's own node, so this index equals the one that index() makes
    // for it.
    return createIndex(m_tree.node(parent).row, 0, quintptr(parent));
}

int StructureTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_tree.topLevelCount();
    // Children hang under column 0 only, as Qt expects of a tree model.
    return parent.column() == 0 ? m_tree.childCount(int(parent.internalId())) : 0;
}

int StructureTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool StructureTreeModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant StructureTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::AccessibleDescriptionRole) {
        // A screen reader reads a node's level from the accessibility bus only
        // where the toolkit tells it; it reads this after the node's caption.
        int level = 1;
        // Counts the steps up to the top: a top-level node has parent -1 and is level 1, its child
        // level 2.
        for (int node = m_tree.node(int(index.internalId())).parent; node >= 0;
             node = m_tree.node(node).parent)
            ++level;
        return u"уровень %1"_s.arg(level);
    }
    if (role != Qt::DisplayRole)
        return {};
    return FormatNodeCaption(m_tree.node(int(index.internalId())).data, m_fields);
}

Qt::ItemFlags StructureTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without the editable flag the view offers no editing.
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A build never changes: a leaf stays a leaf. Telling the view so keeps
    // expandAll() from recording every leaf as an expanded node.
    return m_tree.childCount(int(index.internalId())) == 0 ? flags | Qt::ItemNeverHasChildren : flags;
}

} // namespace tarvela
