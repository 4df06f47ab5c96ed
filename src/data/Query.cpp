/*
 * Keeps a query's SQL text, its parameter values and its prepared statement in step, and reopens
 * the query when its master moves. Each change of the text closes the query, drops the statement
 * and rebuilds the parameters from the text. An opening goes through openCursor(), which prepares
 * the text if needed, fills parameters from the master's row and binds them in the order of the
 * "?" marks. Parameters are held once per distinct name, placeholders once per mark.
 */
#include "data/Query.h"

#include "core/Codec.h"
#include "core/Error.h"
#include "data/Connection.h"
#include "data/DataSource.h"

#include <exception>

namespace tarvela {

// Goes through the text once and copies quoted parts and comments whole, so that a colon inside
// them stays as it is. "a = :id and b = ':x'" gives the text "a = ? and b = ':x'" with the one
// parameter "id".
ParsedSql parseParameters(const QString& sql)
{
    ParsedSql parsed;
    QString& out = parsed.text;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    // A digit cannot start a name, so ":1" is copied unchanged.
    auto isNameStart = [](QChar c) { return c.isLetter() || c == u'_'; };
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // A quoted string or identifier; a doubled quote stays inside it.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            // Here j stands just past the closing quote, or at n when the quote is never closed;
            // the rest of the text is then copied without a search for parameters.
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype j = sql.indexOf(u'\n', i);
            j = j < 0 ? n : j;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u':' && i + 1 < n && isNameStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            // A name used twice is appended twice, because each "?" needs a value of its own.
            parsed.parameters.append(sql.mid(i + 1, j - i - 1));
            out += u'?';
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return parsed;
}

Query::Query(QString name, Connection& connection, QObject* parent)
    : Dataset(std::move(name), connection, parent)
{
}

Query::~Query()
{
    // Closes while the statement and the buffers of this class still exist; they are destroyed
    // right after this body.
    closeInDestructor();
}

void Query::clearSql()
{
    if (m_sql.isEmpty())
        return;
    m_sql.clear();
    textChanged();
}

void Query::addSql(const QString& line)
{
    m_sql.append(line);
    textChanged();
}

void Query::setSql(const QString& text)
{
    // An empty text still gives a list of one empty line, so a later clearSql() does not return
    // early.
    m_sql = text.split(u'\n');
    textChanged();
}

void Query::textChanged()
{
    // The new text is taken whatever the after-close handler does; its error
    // goes on once the query is consistent with the text.
    std::exception_ptr failure;
    try {
        close();
    } catch (...) {
        failure = std::current_exception();
    }
    m_statement.reset();
    m_preparedText.clear();
    const ParsedSql parsed = parseParameters(sqlText());
    // Values are remembered by name, also across a text in between without
    // them (clear, then add).
    for (const auto& p : m_params)
        m_rememberedValues.insert(p->name().toUpper(), p->value());
    // Names are compared without regard to case: ":Id" and ":ID" share one Param named "Id" but
    // leave two placeholders.
    std::vector<std::unique_ptr<Param>> params;
    for (const QString& name : parsed.parameters) {
        bool seen = false;
        for (const auto& p : params)
            seen = seen || p->name().compare(name, Qt::CaseInsensitive) == 0;
        if (seen)
            continue;
        auto param = std::make_unique<Param>(name);
        // A name not remembered gives an invalid QVariant, so a new parameter starts as null.
        param->setValue(m_rememberedValues.value(name.toUpper()));
        params.push_back(std::move(param));
    }
    // The old Param objects go here; references and pointers got from param(), findParam() or
    // paramByName() before a text change must not be used after it.
    m_params = std::move(params);
    m_placeholders = parsed.parameters;
    if (failure)
        std::rethrow_exception(failure);
}

Param& Query::param(int index)
{
    if (index < 0 || index >= paramCount())
        throw datasetError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return *m_params[std::size_t(index)];
}

Param* Query::findParam(const QString& name)
{
    for (const auto& p : m_params)
        if (p->name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

Param& Query::paramByName(const QString& name)
{
    if (Param* p = findParam(name))
        return *p;
    throw datasetError(QStringLiteral("Parameter '%1' not found").arg(name));
}

void Query::setMasterSource(DataSource* master)
{
    // Dropping the old connection keeps the query from following two sources. Setting a source
    // opens nothing by itself: its values are taken at the next opening.
    if (m_masterConnection)
        disconnect(m_masterConnection);
    m_master = master;
    if (m_master)
        m_masterConnection = connect(m_master, &DataSource::dataEvent, this, &Query::masterChanged);
}

void Query::masterChanged(DataEvent event)
{
    switch (event) {
    case DataEvent::Opened:
    case DataEvent::RowsChanged:
    case DataEvent::CurrentChanged:
    case DataEvent::StateChanged:
    case DataEvent::Posted:
    case DataEvent::Cancelled:
    case DataEvent::Deleted:
        break;
    case DataEvent::Closed:
    // An edit of a single field does not reopen the detail; the Posted event does. A master that
    // closes leaves the detail's rows as they are.
    case DataEvent::FieldChanged:
        return;
    }
    Dataset* master = m_master ? m_master->dataset() : nullptr;
    // A master never opens a detail that was closed on purpose; only an open one, or one whose
    // refresh broke off, goes on.
    if (!master || !master->isActive() || !(isActive() || refreshBroken()))
        return;
    // The detail follows its master even when the after-close handler fails
    // (the tree rebuild between the close and the opening): the opening runs
    // all the same, and the first error goes on after it. A refresh that such
    // an error broke off before is finished here, handler included, for the
    // master's row now current.
    FirstFailure failure;
    failure.run([this] {
        if (isActive())
            close();
        else
            notifyClosed();
    });
    failure.run([this] { open(); });
    failure.rethrow();
}

// The text and the parameter values stay, so the next opening simply prepares again.
void Query::dropStatements()
{
    m_statement.reset();
    m_preparedText.clear();
}

FbOwned<Firebird::IResultSet> Query::openCursor()
{
    const ParsedSql parsed = parseParameters(sqlText());
    // New parameter values alone do not need a new prepare. If preparing throws, m_statement stays
    // empty and the next opening tries again, even with the old text still in m_preparedText.
    if (!m_statement || m_preparedText != parsed.text) {
        m_statement.reset();
        m_statement = std::make_unique<Statement>(connection(), connection().defaultTransaction().handle(),
                                                  cp1251::encode(parsed.text));
        m_preparedText = parsed.text;
    }
    // The master's current row fills the parameters of the same name.
    if (Dataset* master = m_master ? m_master->dataset() : nullptr) {
        for (const auto& p : m_params) {
            Field* f = master->findField(p->name());
            if (!f)
                continue;
            // Without a current master row the parameter becomes null, so a comparison with "="
            // finds no rows. A parameter with no field of its name keeps the value set by the
            // caller.
            if (master->isActive() && master->hasCurrentRow())
                p->setValue(f->value());
            else
                p->clear();
        }
    }
    QVariantList values;
    // The marks for :id, :d, :id take three values from two parameters. findParam() finds each
    // name, since textChanged() builds both lists from the same parse.
    for (const QString& name : std::as_const(m_placeholders))
        values.append(findParam(name)->value());
    m_inputLayout = m_statement->bindParameters(values, m_input);
    // The dataset gets its own reference to the row description, which therefore outlives a
    // dropped statement.
    setLayout(MessageLayout::share(m_statement->output()));
    return m_statement->openCursor(connection().defaultTransaction().handle(),
                                   values.isEmpty() ? nullptr : &m_inputLayout, m_input.data());
}

} // namespace tarvela
