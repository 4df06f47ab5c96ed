/*
 * Runs plain Qt SQL queries over one named QIBASE connection and puts their rows into stock Qt
 * models and views, or straight into a CSV file. QtSqlPeer owns the connection and must outlive
 * whatever queries through it. The list hands its SQL to a query model that loads rows in batches,
 * while the tree, the compare and the CSV read a forward-only query to its end. The views are
 * shown on construction, so a caller can time a change up to its painting. Failures to open, query
 * or write are thrown as Error.
 */
#include "QtSqlPeer.h"

#include "core/Error.h"

#include <QCollator>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarvela::bench {

namespace {

// One fixed name means one peer at a time: Qt replaces an existing connection when another is
// added under its name.
const QString connectionName = u"peer"_s;
// The order carries meaning twice: it matches the flags of the class filters, and it is the order
// in which the compare sorts classes.
const char16_t* const classWords[5] = {u"Прибор", u"Модуль", u"Узел", u"Деталь", u"Материал"};

// Prepares, binds by position and executes; the query comes back before its first row, so callers
// begin with next(). Forward-only must be set before the execution, and spares Qt from keeping the
// rows already read.
QSqlQuery run(QtSqlPeer& peer, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(peer.database());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw Error(u"peer: %1: %2"_s.arg(sql, query.lastError().text()));
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec())
        throw Error(u"peer: %1: %2"_s.arg(sql, query.lastError().text()));
    return query;
}

int classRankOf(const QString& word)
{
    for (int i = 0; i < 5; ++i)
        if (word == QStringView(classWords[i]))
            return i;
    // An unknown word ranks after the five known classes instead of failing.
    return 5;
}

} // namespace

QtSqlPeer::QtSqlPeer(const QString& databaseFile)
{
    if (!QSqlDatabase::isDriverAvailable(u"QIBASE"_s))
        throw Error(u"peer: Qt's QIBASE driver is not installed (libqt6sql6-ibase)"_s);
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, connectionName);
    db.setDatabaseName(databaseFile);
    db.setUserName(u"SYSDBA"_s);
    db.setConnectOptions(u"ISC_DPB_LC_CTYPE=UTF8"_s);
    if (!db.open())
        throw Error(u"peer: %1: %2"_s.arg(databaseFile, db.lastError().text()));
}

// The inner block ends the local handle before the name is removed; Qt warns of a connection still
// in use if a handle or query is left. The false keeps the lookup from opening a closed
// connection.
QtSqlPeer::~QtSqlPeer()
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

QSqlDatabase QtSqlPeer::database() const
{
    return QSqlDatabase::database(connectionName, false);
}

// For CLASS and 20 it gives "cast(CLASS as varchar(20) character set WIN1251)". The length must
// hold the longest value, since Firebird raises an error rather than cut text that does not fit.
QString QtSqlPeer::text(const QString& column, int length)
{
    return u"cast(%1 as varchar(%2) character set WIN1251)"_s.arg(column).arg(length);
}

QString QtSqlPeer::classWhere(const std::array<bool, 5>& classes)
{
    QStringList words;
    for (int i = 0; i < 5; ++i)
        if (classes[std::size_t(i)])
            words.append(u"'%1'"_s.arg(QStringView(classWords[i])));
    // With no class chosen the condition must still be valid SQL, and an empty "in ()" is not; "1
    // = 0" gives an empty list.
    return words.isEmpty() ? u"1 = 0"_s : u"%1 in (%2)"_s.arg(text(u"CLASS"_s, 20), words.join(u", "_s));
}

// ---------------------------------------------------------------- PeerList

PeerList::PeerList(QtSqlPeer& peer) : m_peer(peer)
{
    m_view.setModel(&m_model);
    m_view.setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view.resize(297, 321);
    m_view.show();
}

// Replaces the query in the model that the view already shows. Only the first batch of rows is
// read here, because the driver does not report a result's size; the view or changeFilter asks for
// the rest.
void PeerList::open(const std::array<bool, 5>& classes)
{
    m_model.setQuery(
        u"select ID, %1 as CLASS, %2 as NAME from TMECHANISM where %3 order by ID"_s.arg(
            QtSqlPeer::text(u"CLASS"_s, 20), QtSqlPeer::text(u"NAME"_s, 80), QtSqlPeer::classWhere(classes)),
        m_peer.database());
    // setQuery returns nothing, so a failed statement shows only in lastError().
    if (m_model.lastError().isValid())
        throw Error(u"peer: %1"_s.arg(m_model.lastError().text()));
}

// Opens the list anew, then fetches until the row with the kept identifier is loaded, makes it
// current and returns its number. The cost grows with the row's position, and an identifier the
// filter drops costs the whole list before the -1.
int PeerList::changeFilter(const std::array<bool, 5>& classes, qint32 keep)
{
    open(classes);
    // Declared outside the loop so that each row is examined once: after a first batch of 256 the
    // search goes on at row 256.
    int row = 0;
    for (;;) {
        for (; row < m_model.rowCount(); ++row) {
            if (m_model.data(m_model.index(row, 0)).toInt() == keep) {
                m_view.setCurrentIndex(m_model.index(row, 0));
                m_view.scrollTo(m_model.index(row, 0));
                return row;
            }
        }
        if (!m_model.canFetchMore())
            return -1;
        m_model.fetchMore();
    }
}

// ---------------------------------------------------------------- PeerTree

PeerTree::PeerTree() : m_model(std::make_unique<QStandardItemModel>())
{
    m_view.setModel(m_model.get());
    m_view.setHeaderHidden(true);
    // Every node is one line of text, so the view may measure one row and skip the others.
    m_view.setUniformRowHeights(true);
    m_view.resize(340, 321);
    m_view.show();
}

// Needs the rows depth first, each parent before its children. With root 1 and the rows 2 under 1,
// 3 under 2 and 4 under 1, the path grows to 1, 2, 3; row 4 then drops 3 and 2 and goes under 1.
void PeerTree::build(QtSqlPeer& peer, const QString& sql, qint32 root)
{
    auto model = std::make_unique<QStandardItemModel>();
    QSqlQuery query = run(peer, sql, {root});
    // The path from the root to the node added last: a row goes under the
    // deepest node of it whose identifier is the row's parent.
    std::vector<std::pair<qint32, QStandardItem*>> path{{root, model->invisibleRootItem()}};
    int nodes = 0;
    while (query.next()) {
        const qint32 parent = query.value(4).toInt();
        // The root entry is never popped, so back() stays valid.
        while (path.size() > 1 && path.back().first != parent)
            path.pop_back();
        // A parent that is not on the path ends the build, and the node count covers only the rows
        // added until then.
        if (path.back().first != parent)
            break;
        auto* item =
            new QStandardItem(query.value(2).toString().trimmed() + u' ' + query.value(3).toString());
        item->setEditable(false);
        path.back().second->appendRow(item);
        path.emplace_back(query.value(0).toInt(), item);
        ++nodes;
    }
    m_view.setModel(model.get());
    m_model = std::move(model); // the one before goes only now that the view has let it go
    m_nodes = nodes;
    // Expansion belongs to the view and is lost with the old model, so it comes after the new one
    // is set.
    m_view.expandAll();
}

// ---------------------------------------------------------------- PeerCompare

PeerCompare::PeerCompare()
{
    m_view.resize(660, 400);
    m_view.show();
}

void PeerCompare::compare(QtSqlPeer& peer, qint32 first, qint32 second)
{
    struct Line
    {
        qint32 id = 0;
        QString className;
        QString name;
        // -1 means absent from that device, which a quantity of 0 would not tell apart.
        qint64 first = -1;
        qint64 second = -1;
    };
    std::vector<Line> lines;
    // Holds positions, not pointers, because the vector moves its lines as it grows.
    QHash<qint32, std::size_t> byId;
    const QString sql = u"select ID, %1, %2, QUANTITY from GetStructure_AsFull_TG(?, 'T')"_s.arg(
        QtSqlPeer::text(u"CLASS"_s, 20), QtSqlPeer::text(u"NAME"_s, 80));
    for (int side = 0; side < 2; ++side) {
        QSqlQuery query = run(peer, sql, {side == 0 ? first : second});
        while (query.next()) {
            const qint32 id = query.value(0).toInt();
            auto found = byId.find(id);
            if (found == byId.end()) {
                found = byId.insert(id, lines.size());
                lines.push_back(
                    {id, query.value(1).toString().trimmed(), query.value(2).toString().trimmed()});
            }
            (side == 0 ? lines[*found].first : lines[*found].second) = query.value(3).toLongLong();
        }
    }
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    // Class rank, then name in Russian alphabetical order, then identifier, so that equal names
    // still have a fixed order.
    std::sort(lines.begin(), lines.end(), [&](const Line& a, const Line& b) {
        const int ra = classRankOf(a.className);
        const int rb = classRankOf(b.className);
        if (ra != rb)
            return ra < rb;
        if (const int c = collator.compare(a.name, b.name); c != 0)
            return c < 0;
        return a.id < b.id;
    });
    auto model = std::make_unique<QStandardItemModel>(int(lines.size()), 7);
    model->setHorizontalHeaderLabels(
        {u"ID"_s, u"Класс"_s, u"Название"_s, u"В первом"_s, u"Во втором"_s, u"Разница"_s, u"Изменение"_s});
    int row = 0;
    for (const Line& l : lines) {
        // An absent side counts as 0 in the difference but leaves its cell empty: absent and 4
        // give 4 and "добавлен", 5 and absent give -5 and "удалён", 5 and 2 give -3 and "изменено
        // количество".
        const qint64 a = qMax<qint64>(0, l.first);
        const qint64 b = qMax<qint64>(0, l.second);
        const QString change = l.first < 0    ? u"добавлен"_s
                               : l.second < 0 ? u"удалён"_s
                               : a != b       ? u"изменено количество"_s
                                              : QString();
        const QString values[7] = {QString::number(l.id),
                                   l.className,
                                   l.name,
                                   l.first < 0 ? QString() : QString::number(a),
                                   l.second < 0 ? QString() : QString::number(b),
                                   QString::number(b - a),
                                   change};
        for (int c = 0; c < 7; ++c)
            model->setItem(row, c, new QStandardItem(values[c]));
        ++row;
    }
    // The view takes the new model before the assignment below deletes the old one.
    m_view.setModel(model.get());
    m_model = std::move(model);
}

// ---------------------------------------------------------------- CSV

qint64 peerListToCsv(QtSqlPeer& peer, const std::array<bool, 5>& classes, const QString& file)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(u"peer: cannot write %1"_s.arg(file));
    QSqlQuery query = run(peer, u"select ID, %1, %2 from TMECHANISM where %3 order by ID"_s.arg(
                                    QtSqlPeer::text(u"CLASS"_s, 20), QtSqlPeer::text(u"NAME"_s, 80),
                                    QtSqlPeer::classWhere(classes)));
    // Quotes a field only if it holds a separator, a quote or a line break, and doubles the quotes
    // inside: a;"b" becomes "a;""b""".
    auto field = [](QString value) {
        if (value.contains(u';') || value.contains(u'"') || value.contains(u'\n') || value.contains(u'\r'))
            return u'"' + value.replace(u"\""_s, u"\"\""_s) + u'"';
        return value;
    };
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding of the Cyrillic
    // text.
    out.write("\xEF\xBB\xBF");
    out.write(QStringLiteral("ID;Класс;Название\r\n").toUtf8());
    qint64 rows = 0;
    const int columns = query.record().count();
    while (query.next()) {
        QString line;
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                line += u';';
            line += field(query.value(c).toString().trimmed());
        }
        line += u"\r\n"_s;
        out.write(line.toUtf8());
        ++rows;
    }
    // QFile buffers its writes, so the last bytes reach the system, and may fail, only here. The
    // count returned leaves out the heading.
    if (!out.flush())
        throw Error(u"peer: cannot write %1"_s.arg(file));
    return rows;
}

} // namespace tarvela::bench
