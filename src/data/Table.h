#pragma once

#include "data/Dataset.h"

#include <memory>
#include <optional>

namespace tarvela {

// A dataset over one table of the database. Its SELECT is built at every
// opening from the server's catalogue: all columns and RDB$DB_KEY, the filter
// text as the WHERE condition, ordered by the primary key. Edited rows are
// written back by their RDB$DB_KEY and read back at once.
class Table : public Dataset
{
    Q_OBJECT

public:
    Table(QString name, Connection& connection, QObject* parent = nullptr);
    ~Table() override;

    void setTableName(const QString& tableName) { m_tableName = tableName; }
    const QString& tableName() const { return m_tableName; }

    bool isFiltered() const { return m_filtered; }
    void setFiltered(bool filtered) { m_filtered = filtered; }
    const QString& filter() const { return m_filter; }
    // Stores the text; with filtering on and a different text, re-queries at once.
    void setFilter(const QString& filter);

    // Runs the SELECT anew in place of the old one and finds the row that was
    // current (by its key, reading from the first row); the first row when it
    // is gone.
    void requery();

    // The SELECT of the last opening (for diagnostics and tests).
    const QByteArray& selectText() const { return m_selectText; }

    void dropStatements() override;

protected:
    // An update, insert or delete statement that the server refused for lack
    // of the right names the right and the table.
    QString ownChangeRefusal(RowChange change) const override;
    FbOwned<Firebird::IResultSet> openCursor() override;
    std::vector<char> applyPost(const char* row, bool insert) override;
    void applyDelete(const char* row) override;
    QByteArray rowKey(const char* row) const override;

private:
    struct CatalogColumn
    {
        QByteArray name;
        bool computed = false;
    };
    void readCatalog();
    // The row position of a primary key of one integer column; -1 for any other key.
    int integerKeyColumn() const;
    // Prepares a statement; a refusal of the server leaves it out. For the
    // statement of a change, a missing right is kept for changeRefusal.
    std::unique_ptr<Statement> tryPrepare(const QByteArray& sql, std::optional<RowChange> change = {});
    const std::unique_ptr<Statement>& statementFor(RowChange change) const;
    void prepareModifications();
    std::vector<char> reread(const char* row, bool byPrimaryKey);

    QString m_tableName;
    QString m_filter;
    bool m_filtered = false;
    QByteArray m_selectText;

    // From the catalogue, read at every opening.
    bool m_plainTable = false;
    std::vector<CatalogColumn> m_columns;
    QList<QByteArray> m_primaryKey;
    std::vector<int> m_keyColumns;      // positions of the primary key in the row
    std::vector<int> m_writableColumns; // positions of the columns that are not computed
    int m_dbKeyColumn = -1;

    std::unique_ptr<Statement> m_select;
    std::unique_ptr<Statement> m_update;
    std::unique_ptr<Statement> m_insert;
    std::unique_ptr<Statement> m_delete;
    std::unique_ptr<Statement> m_rereadByKey;
    std::unique_ptr<Statement> m_rereadByPrimaryKey;
    QString m_missingRight[3]; // by RowChange
    bool m_statementsDropped = false;
};

// The words for a change of a table that the connection's user has no right
// to make, the same wherever a change is refused so: "Добавление не
// разрешено: у пользователя базы данных «USER» нет права INSERT на таблицу T".
QString missingRightText(const Connection& connection, RowChange change, const QString& table);

// Whether the server grants the connection's user a change before it is
// made: the statement of the change (sql) is prepared in the connection's
// transaction, not run. The words above when the server refuses it for lack
// of the right; none when it prepares. Any other error is thrown.
std::optional<QString> missingRight(Connection& connection, const QByteArray& sql, RowChange change,
                                    const QString& table);

} // namespace tarvela
