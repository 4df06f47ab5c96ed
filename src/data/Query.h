#pragma once

#include "data/Dataset.h"

#include <QHash>
#include <QStringList>

#include <memory>

namespace tarvela {

class DataSource;

// A parameter of a query: found in the SQL text as ":name".
class Param
{
public:
    explicit Param(QString name) : m_name(std::move(name)) {}
    const QString& name() const { return m_name; }
    const QVariant& value() const { return m_value; }
    bool isNull() const { return m_value.isNull(); }
    void setAsString(const QString& value) { m_value = QVariant(value); }
    void setAsInteger(qint64 value) { m_value = QVariant(value); }
    void setValue(const QVariant& value) { m_value = value; }
    void clear() { m_value = QVariant(); }

private:
    QString m_name;
    QVariant m_value;
};

// The SQL text with every ":name" outside quotes and comments replaced by "?".
struct ParsedSql
{
    QString text;
    QStringList parameters; // the names, in order of appearance
};
ParsedSql parseParameters(const QString& sql);

// A dataset over a SELECT text, with named parameters and an optional master
// data source: on every change of the master's current row or rows an open
// query is closed and opened again, its parameters filled from the master's
// fields of the same name.
class Query : public Dataset
{
    Q_OBJECT

public:
    Query(QString name, Connection& connection, QObject* parent = nullptr);
    ~Query() override;

    // The SQL text as lines. Every change closes an open query (with its
    // after-close notification) and drops the prepared statement; clearing an
    // empty text changes nothing.
    const QStringList& sql() const { return m_sql; }
    QString sqlText() const { return m_sql.join(u'\n'); }
    void clearSql();
    void addSql(const QString& line);
    void setSql(const QString& text);

    // Parameters, read anew from the text after each change; a parameter
    // whose name existed before keeps its value.
    int paramCount() const { return int(m_params.size()); }
    Param& param(int index);
    Param* findParam(const QString& name);
    Param& paramByName(const QString& name);

    void setMasterSource(DataSource* master);
    DataSource* masterSource() const { return m_master; }

    void dropStatements() override;

protected:
    FbOwned<Firebird::IResultSet> openCursor() override;

private:
    void textChanged();
    void masterChanged(DataEvent event);

    QStringList m_sql;
    std::vector<std::unique_ptr<Param>> m_params;
    QStringList m_placeholders; // parameter name of every "?" in order
    QHash<QString, QVariant> m_rememberedValues;
    QString m_preparedText;
    std::unique_ptr<Statement> m_statement;
    MessageLayout m_inputLayout;
    std::vector<char> m_input;
    DataSource* m_master = nullptr;
    QMetaObject::Connection m_masterConnection;
};

} // namespace tarvela
