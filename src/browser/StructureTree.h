#pragma once

#include <QString>
#include <QtGlobal>

#include <deque>
#include <vector>

namespace tarvela {

// The record of one tree node. The two numbers come first so that they share
// one 8-byte slot: a tree holds one record per node.
struct TData
{
    qint32 ID = 0;
    qint64 Quantity = 0;
    QString Class; // trimmed
    QString Name;  // trimmed
};

// Which fields make a node's caption: the marks of the "Показывать" items.
struct CaptionFields
{
    bool ID = false;
    bool Class = false;
    bool Name = false;
    bool Quantity = false;
};

QString FormatNodeCaption(const TData& data, const CaptionFields& fields);

// "301 «Корпус»": how messages name a mechanism.
QString mechanismTitle(qint32 id, const QString& name);

// The rows of the tree query as the builder reads them: in order, forward only.
class TreeRowSource
{
public:
    virtual ~TreeRowSource() = default;
    virtual bool atEnd() const = 0;
    virtual qint32 parentId() const = 0; // column 4; null reads as 0
    virtual TData record() const = 0;    // columns 0 to 3
    virtual void next() = 0;
};

// The nodes of one build, in the order they were added (pre-order), each with
// its parent; children are indexed once the build is finished.
class StructureTree
{
public:
    struct Node
    {
        TData data;
        int parent = -1;
        int row = 0; // position among its parent's children
    };

    void clear();
    int addNode(int parent, TData data); // parent -1: a top-level node
    void finish();                       // builds the child index

    int size() const { return int(m_nodes.size()); }
    bool isEmpty() const { return m_nodes.empty(); }
    const Node& node(int index) const { return m_nodes[std::size_t(index)]; }
    int topLevelCount() const { return int(m_topLevel.size()); }
    int topLevel(int row) const { return m_topLevel[std::size_t(row)]; }
    int childCount(int index) const { return m_childCount[std::size_t(index)]; }
    int child(int index, int row) const
    {
        return m_children[std::size_t(m_childStart[std::size_t(index)] + row)];
    }

private:
    // Blocks rather than one array: a large build grows without copying and
    // without the unused half that doubling leaves.
    std::deque<Node> m_nodes;
    std::vector<int> m_topLevel;
    std::vector<int> m_childCount;
    std::vector<int> m_childStart;
    std::vector<int> m_children;
};

// Adds the rows of the source under a node whose identifier is parentId: each
// row goes under the deepest node of the current path (from the node added
// last up to this one) whose identifier equals the row's parent; the first row
// whose parent matches no node of that path ends the build, and it and all
// rows after it are left out. Every row is read once, in order; the path is an
// explicit stack, so a composition of any depth builds without recursion.
// Returns the number of nodes added.
int AddTreeChildren(StructureTree& tree, int parentNode, qint32 parentId, TreeRowSource& rows);

} // namespace tarvela
