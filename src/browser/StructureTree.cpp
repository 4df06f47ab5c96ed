/*
 * Formats captions and stores a composition as a flat list of nodes that refer to each other by
 * number. AddTreeChildren() turns ordered rows into addNode() calls; finish() must follow the last
 * one before children are looked up by row.
 */
#include "browser/StructureTree.h"

namespace tarvela {

QString mechanismTitle(qint32 id, const QString& name)
{
    // The name goes in last, so a percent mark within it is not taken for a placeholder.
    return QStringLiteral("%1 «%2»").arg(id).arg(name.trimmed());
}

// With every field marked: "301 - [A] Корпус (2)". Without the ID the leading blank is trimmed.
QString FormatNodeCaption(const TData& data, const CaptionFields& fields)
{
    QString text;
    if (fields.Class)
        text += QStringLiteral(" [") + data.Class + u']';
    if (fields.Name)
        text += u' ' + data.Name;
    if (fields.Quantity)
        text += QStringLiteral(" (") + QString::number(data.Quantity) + u')';
    if (fields.ID) {
        if (!text.isEmpty())
            text = QString::number(data.ID) + QStringLiteral(" -") + text;
        else
            text = QString::number(data.ID);
    }
    return text.trimmed();
}

void StructureTree::clear()
{
    m_nodes.clear();
    m_topLevel.clear();
    m_childCount.clear();
    m_childStart.clear();
    m_children.clear();
}

int StructureTree::addNode(int parent, TData data)
{
    const int index = int(m_nodes.size());
    Node node{std::move(data), parent, 0};
    if (parent < 0) {
        node.row = int(m_topLevel.size());
        m_topLevel.push_back(index);
    } else {
        // The count before this child is its row, so siblings keep the order of adding.
        node.row = m_childCount[std::size_t(parent)]++;
    }
    m_nodes.push_back(std::move(node));
    m_childCount.push_back(0);
    return index;
}

void StructureTree::finish()
{
    const std::size_t n = m_nodes.size();
    m_childStart.assign(n, 0);
    int start = 0;
    // Child counts 2, 1, 0, 0 give starts 0, 2, 3, 3; each node's children fill one unbroken run.
    for (std::size_t i = 0; i < n; ++i) {
        m_childStart[i] = start;
        start += m_childCount[i];
    }
    m_children.assign(std::size_t(start), 0);
    for (std::size_t i = 0; i < n; ++i) {
        const Node& node = m_nodes[i];
        if (node.parent >= 0)
            m_children[std::size_t(m_childStart[std::size_t(node.parent)] + node.row)] = int(i);
    }
}

int AddTreeChildren(StructureTree& tree, int parentNode, qint32 parentId, TreeRowSource& rows)
{
    struct PathEntry
    {
        int node;
        qint32 id;
    };
    std::vector<PathEntry> path{{parentNode, parentId}};
    int added = 0;
    while (!rows.atEnd()) {
        const qint32 parent = rows.parentId();
        // With path 1, 5, 7, a row whose parent is 1 drops 7 and 5 and becomes a sibling of 5.
        while (!path.empty() && path.back().id != parent)
            path.pop_back();
        if (path.empty())
            break; // a row that belongs nowhere on the path ends the build
        TData data = rows.record();
        rows.next();
        const qint32 id = data.ID;
        const int node = tree.addNode(path.back().node, std::move(data));
        path.push_back({node, id});
        ++added;
    }
    return added;
}

} // namespace tarvela
