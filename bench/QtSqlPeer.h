#pragma once

// The peer: the same views written the way a competent Qt developer writes
// them with Qt's own SQL stack, the QIBASE driver of Debian's
// libqt6sql6-ibase. One connection; the mechanism list as a QSqlQueryModel
// with the class filter in its WHERE clause; the tree, the where-used tree and
// the compare as QStandardItemModels built detached from the catalogue's
// procedures; the CSV by iterating a forward-only query. Qt 6.4's driver
// decodes every text as UTF-8 whatever the connection's character set, so the
// connection is UTF8 and each text column is cast to WIN1251 on the server,
// which then sends it transliterated.

#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QString>
#include <QTableView>
#include <QTreeView>

#include <array>
#include <memory>

namespace tarvela::bench {

// The one connection of the peer, named "peer". Throws Error when the driver
// is missing or the database does not open.
class QtSqlPeer
{
public:
    explicit QtSqlPeer(const QString& databaseFile);
    ~QtSqlPeer();
    QSqlDatabase database() const;

    // A text column as the peer reads it: cast(X as varchar(N) character set WIN1251).
    static QString text(const QString& column, int length);
    // The class filter as a WHERE clause, with the classes' words as literals.
    static QString classWhere(const std::array<bool, 5>& classes);
};

// The mechanism list: a table view over a QSqlQueryModel.
class PeerList
{
public:
    explicit PeerList(QtSqlPeer& peer);
    QTableView* view() { return &m_view; }
    QSqlQueryModel& model() { return m_model; }
    // Runs the list's query with the filter; the view shows the first rows.
    void open(const std::array<bool, 5>& classes);
    // Runs the query of another filter and makes the mechanism current again:
    // rows are fetched until its identifier comes. Returns its row, -1 when
    // the filter leaves it out.
    int changeFilter(const std::array<bool, 5>& classes, qint32 keep);

private:
    QtSqlPeer& m_peer;
    QSqlQueryModel m_model;
    QTableView m_view;
};

// A tree of a procedure's rows (ID, CLASS, NAME, QUANTITY, PARENT_ID in
// depth-first pre-order under the root) as a QStandardItemModel built
// detached and then shown, expanded, in a tree view: one row of two items
// (caption and quantity) per node.
class PeerTree
{
public:
    PeerTree();
    QTreeView* view() { return &m_view; }
    int nodes() const { return m_nodes; }
    // Reads the statement (its one input is the root's identifier) and shows the tree.
    void build(QtSqlPeer& peer, const QString& sql, qint32 root);

private:
    std::unique_ptr<QStandardItemModel> m_model;
    QTreeView m_view;
    int m_nodes = 0;
};

// The compare of two full compositions down to materials: read both, merge by
// identifier, sort by class in the list's order and then by name, shown in a
// table view.
class PeerCompare
{
public:
    PeerCompare();
    QTableView* view() { return &m_view; }
    int rows() const { return m_model ? m_model->rowCount() : 0; }
    void compare(QtSqlPeer& peer, qint32 first, qint32 second);

private:
    std::unique_ptr<QStandardItemModel> m_model;
    QTableView m_view;
};

// The mechanism list of a filter to a CSV file (UTF-8 with a byte-order mark,
// ';' between fields, quoted where needed) by iterating a forward-only query.
// Returns the rows written.
qint64 peerListToCsv(QtSqlPeer& peer, const std::array<bool, 5>& classes, const QString& file);

} // namespace tarvela::bench
