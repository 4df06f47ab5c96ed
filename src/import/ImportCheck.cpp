/*
 * Checks a table read from a file against the catalogue, works out the changes an import would
 * make, and later stores them. Checker turns rows into references and edges, resolves the
 * references to catalogue or new mechanisms, groups the edges into compositions, looks for cycles
 * and compares with the stored rows. Problems gather in the plan along the way, and one problem is
 * enough to empty it of changes. storeImport takes only a plan without problems, turns it into a
 * batch, and hands the editor a check that the compositions are still as the plan found them.
 */
#include "import/ImportCheck.h"

#include "browser/StructureTree.h"
#include "core/Codec.h"
#include "core/Error.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "export/ExportData.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// Compared with the length of the name encoded in Windows-1251, where a character takes one byte,
// so the message can speak of characters.
constexpr int nameBytes = 80;

// A mechanism as a row names it, before it is looked up.
struct Reference
{
    std::optional<qint32> id;
    QString name;
    QString mechanismClass; // a class word; empty when not given
    // The columns are kept so that a problem found later, in resolve, can still be reported at the
    // right cell; -1 means that the mapping has no such column.
    int idColumn = -1;
    int nameColumn = -1;
    bool valid = true; // false when a cell of it was already reported
};

// A composition row of the file, before its mechanisms are looked up.
struct FileEdge
{
    int row = 0;
    int whole = -1; // index into the references; -1: the mechanism of the options
    int part = -1;
    // A quantity of 0 marks one already reported as wrong; buildCompositions passes over such an
    // edge.
    qint32 quantity = 0;
    int node = -1; // indented: the occurrence of the whole (its row index) the row belongs to
};

// Where a mechanism of the file is: in the catalogue or created by the import.
struct Resolved
{
    qint32 id = 0;
    bool created = false;
};

// A catalogue row whose ID the file or the options mention.
struct CatalogueMechanism
{
    QString mechanismClass;
    QString name;
};

// Holds the state of one check. The connection, transaction, table and mapping are held by
// reference and must outlive it, and run is for a single use, since finish moves the plan out.
class Checker
{
public:
    Checker(Connection& connection, Transaction& transaction, const SourceTable& table,
            const ImportMapping& mapping, const ImportOptions& options, ExportProgress* progress)
        : m_connection(connection), m_transaction(transaction), m_table(table), m_mapping(mapping),
          m_options(options), m_progress(progress)
    {
        // This program's export names the mechanism of a table in its title line.
        if (!m_options.mechanism)
            m_options.mechanism = titleMechanism(table, mapping);
    }

    // The stages depend on their order: readCatalogue looks for what readRows collected, resolve
    // needs both, and everything after works with resolved IDs.
    ImportPlan run()
    {
        m_transaction.ensureStarted();
        // Every stage runs on the rows that the ones before found sound, so
        // that all problems come out at once.
        readRows();
        readCatalogue();
        resolve();
        buildCompositions();
        readCompositions();
        findCycles();
        // The changes are computed only from a file without problems, so makeChanges can rely on
        // every reference being resolved and every quantity being valid.
        if (m_plan.problems.isEmpty())
            makeChanges();
        return finish();
    }

private:
    // ------------------------------------------------------------ reading the rows

    void problem(int row, int column, const QString& text)
    {
        // Row 0 and column -1 stand for a problem of the whole file or of the choices made for it;
        // an empty column name goes with them.
        m_plan.problems.append(
            {row, column < 0 ? QString() : importColumnName(m_table, m_mapping, column), text});
    }

    QString cell(const SourceRow& row, ImportRole role) const
    {
        // Skip is no column of its own (the columns not read all have it).
        const int column = role == ImportRole::Skip ? -1 : m_mapping.column(role);
        // A row shorter than the mapped column gives an empty cell, the same as a column that is
        // not mapped.
        return column < 0 ? QString() : row.cells.value(column).trimmed();
    }

    void advance(qint64 done, qint64 total)
    {
        // Reports at multiples of 1000 only, so that the progress display does not slow the loop.
        if (m_progress && done % 1000 == 0)
            m_progress->advance(done, total);
    }

    // The mechanism that a row names through its ID, name and class columns.
    int reference(const SourceRow& row, ImportRole idRole, ImportRole nameRole, ImportRole classRole)
    {
        // Checks the form of the cells only; whether the mechanism exists is for resolve to say.
        // Each bad cell is reported by itself, so one row can yield several problems.
        Reference ref;
        ref.idColumn = m_mapping.column(idRole);
        ref.nameColumn = m_mapping.column(nameRole);
        const QString idText = cell(row, idRole);
        if (!idText.isEmpty()) {
            bool ok = false;
            const qint32 id = idText.toInt(&ok);
            if (ok)
                ref.id = id;
            else {
                problem(row.number, ref.idColumn,
                        u"ID «%1» не целое число от -2147483648 до 2147483647"_s.arg(idText));
                ref.valid = false;
            }
        }
        ref.name = cell(row, nameRole);
        if (!ref.name.isEmpty()) {
            try {
                // Encoding comes first because the limit is in bytes, and because a character
                // outside Windows-1251 makes encodeChecked throw; its message becomes the problem
                // of this cell.
                const QByteArray bytes = cp1251::encodeChecked(ref.name);
                if (bytes.size() > nameBytes) {
                    problem(row.number, ref.nameColumn,
                            u"Название длиннее %1 знаков (%2)"_s.arg(nameBytes).arg(bytes.size()));
                    ref.valid = false;
                }
            } catch (const Error& e) {
                problem(row.number, ref.nameColumn, e.message());
                ref.valid = false;
            }
        }
        const QString classText = cell(row, classRole);
        if (!classText.isEmpty()) {
            ref.mechanismClass = importClassWord(classText);
            if (ref.mechanismClass.isEmpty()) {
                problem(row.number, m_mapping.column(classRole),
                        u"Неизвестный класс «%1»: нужен один из Прибор, Модуль, Узел, Деталь, Материал"_s.arg(
                            classText));
                ref.valid = false;
            }
        }
        // Reported only while the reference is still valid: a row whose ID could not be read has
        // had its problem already and should not also be called nameless.
        if (!ref.id && ref.name.isEmpty() && ref.valid) {
            problem(row.number, ref.idColumn >= 0 ? ref.idColumn : ref.nameColumn,
                    u"Не указан механизм: нет ни ID, ни названия"_s);
            ref.valid = false;
        }
        // An invalid reference is stored too, so that the returned index exists and m_refs and
        // m_refRows stay in step. Later stages skip it by its valid flag.
        m_refs.append(ref);
        m_refRows.append(row.number);
        return int(m_refs.size() - 1);
    }

    // The quantity of a row; 0 after a problem was reported.
    qint32 quantity(const SourceRow& row)
    {
        const int column = m_mapping.column(ImportRole::Quantity);
        const QString text = cell(row, ImportRole::Quantity);
        if (text.isEmpty()) {
            problem(row.number, column, u"Не указано количество"_s);
            return 0;
        }
        bool ok = false;
        // Read as 64 bits, so that 3000000000 parses and is then refused by the range check. As 1
        // is the least allowed, 0 is free to mean a reported problem.
        const qint64 value = text.toLongLong(&ok);
        if (!ok || value < 1 || value > std::numeric_limits<qint32>::max()) {
            problem(row.number, column, u"Количество «%1» не целое число от 1 до 2147483647"_s.arg(text));
            return 0;
        }
        return qint32(value);
    }

    // A row's level in the indented layout: the level column (a number, or
    // numbers joined by dots: "1.2.3" is level 3), else the indentation of
    // the name; -1 after a problem was reported.
    int level(const SourceRow& row)
    {
        const int column = m_mapping.column(ImportRole::Level);
        if (column < 0) {
            const int nameColumn = m_mapping.column(ImportRole::Name);
            // Takes the raw cell, since cell() would trim away the very blanks being counted. A
            // tab counts as four, so a tab and two spaces give 6; readRows later turns such widths
            // into levels.
            const QString name = nameColumn < 0 ? QString() : row.cells.value(nameColumn);
            int blanks = 0;
            for (QChar c : name) {
                if (c == u' ')
                    ++blanks;
                else if (c == u'\t')
                    blanks += 4;
                else
                    break;
            }
            return blanks;
        }
        const QString text = cell(row, ImportRole::Level);
        const QStringList parts = text.split(u'.', Qt::SkipEmptyParts);
        bool ok = !parts.isEmpty();
        int value = 0;
        // A single number is the level itself, while a dotted one counts its parts: "3" and
        // "1.2.3" are both level 3. Empty parts are skipped, so "1.2." is level 2, but each
        // remaining part must be a number.
        if (parts.size() == 1) {
            value = parts.first().toInt(&ok);
        } else {
            value = int(parts.size());
            for (const QString& part : parts) {
                bool partOk = false;
                part.toInt(&partOk);
                ok = ok && partOk;
            }
        }
        if (!ok || value < 0) {
            problem(row.number, column,
                    text.isEmpty() ? u"Не указан уровень"_s
                                   : u"Уровень «%1» не целое число от 0"_s.arg(text));
            return -1;
        }
        return value;
    }

    // Fills m_refs and m_edges. In the pairs layout a row is an edge by itself; in the indented
    // one a row's whole depends on the rows above it, so all levels are read before any edge is
    // made.
    void readRows()
    {
        const qint64 total = m_table.rows.size();
        if (m_mapping.layout == ImportLayout::Pairs) {
            if (m_mapping.column(ImportRole::Id) < 0 && m_mapping.column(ImportRole::Name) < 0)
                problem(0, -1, u"Не выбран столбец ID или названия составляющей"_s);
            if (m_mapping.column(ImportRole::Quantity) < 0)
                problem(0, -1, u"Не выбран столбец количества"_s);
            const bool wholeColumns = m_mapping.column(ImportRole::MechanismId) >= 0 ||
                                      m_mapping.column(ImportRole::MechanismName) >= 0;
            if (!wholeColumns && !m_options.mechanism)
                problem(0, -1, u"Не выбран механизм, в состав которого входят строки файла"_s);
            // A missing column would bring the same problem on every row, so the rows are not read
            // at all.
            if (!m_plan.problems.isEmpty())
                return;
            for (qsizetype r = m_mapping.firstDataRow(); r < total; ++r) {
                const SourceRow& row = m_table.rows[r];
                FileEdge edge;
                edge.row = row.number;
                // Without columns for the whole, edge.whole stays -1 and wholeOf later puts the
                // mechanism of the options in its place.
                if (wholeColumns)
                    edge.whole =
                        reference(row, ImportRole::MechanismId, ImportRole::MechanismName, ImportRole::Skip);
                edge.part = reference(row, ImportRole::Id, ImportRole::Name, ImportRole::Class);
                edge.quantity = quantity(row);
                m_edges.append(edge);
                ++m_plan.rowsRead;
                advance(r, total);
            }
            return;
        }

        if (m_mapping.column(ImportRole::Id) < 0 && m_mapping.column(ImportRole::Name) < 0)
            problem(0, -1, u"Не выбран столбец ID или названия"_s);
        if (m_mapping.column(ImportRole::Quantity) < 0)
            problem(0, -1, u"Не выбран столбец количества"_s);
        if (!m_plan.problems.isEmpty())
            return;
        // Levels and mechanisms first; the parents once the top is known.
        struct Line
        {
            int row;
            int level;
            int ref;
            // Points into m_table, which is constant here; the quantity is read from it once the
            // row's parent is known.
            const SourceRow* source;
        };
        QList<Line> lines;
        for (qsizetype r = m_mapping.firstDataRow(); r < total; ++r) {
            const SourceRow& row = m_table.rows[r];
            lines.append({row.number, level(row),
                          reference(row, ImportRole::Id, ImportRole::Name, ImportRole::Class), &row});
            ++m_plan.rowsRead;
            advance(r, total);
        }
        if (lines.isEmpty())
            return;
        if (m_mapping.column(ImportRole::Level) < 0) {
            // Indentation: each width of blanks is one level deeper than the narrower ones.
            QList<int> widths;
            // Ranks the distinct widths from narrow to wide: widths 0, 3 and 8 become levels 0, 1
            // and 2, so the file need not indent by a fixed step. With ranks in place of widths,
            // going one step deeper is always plus one.
            for (const Line& line : std::as_const(lines))
                if (!widths.contains(line.level))
                    widths.append(line.level);
            std::sort(widths.begin(), widths.end());
            for (Line& line : lines)
                line.level = int(widths.indexOf(line.level));
        }
        // Rows whose level could not be read have -1 and must not pass for the top.
        int lowest = std::numeric_limits<int>::max();
        for (const Line& line : lines)
            if (line.level >= 0)
                lowest = std::min(lowest, line.level);
        // The file brings its own top when the first row alone has the lowest level: levels 0, 1,
        // 2, 1 do, and the first row is then the root. Levels 1, 2, 1 do not, and their level 1
        // rows go under the mechanism of the options.
        const bool ownTop = lines.first().level == lowest &&
                            std::count_if(lines.cbegin(), lines.cend(),
                                          [&](const Line& l) { return l.level == lowest; }) == 1;
        if (!ownTop && !m_options.mechanism) {
            problem(lines.first().row, -1,
                    u"Не выбран верхний механизм: в файле несколько строк верхнего уровня"_s);
            return;
        }
        // The open branch: the row index (into lines) of the nearest row at each level; -1 is the top.
        QList<std::pair<int, int>> branch; // (level, line index)
        // The file's own top row is part of no whole, so it makes no edge and its quantity is not
        // read.
        const int start = ownTop ? 1 : 0;
        // The branch starts with a base entry that is never removed: the top row itself, or a
        // stand for the mechanism of the options one level above the lowest.
        if (ownTop)
            branch.append({lowest, 0});
        else
            branch.append({lowest - 1, -1});
        for (qsizetype i = start; i < lines.size(); ++i) {
            const Line& line = lines[i];
            if (line.level < 0)
                continue;
            // Closes the rows at the same level or deeper, which leaves the parent last. With
            // levels 0, 1, 2, 1 the fourth row removes the entries of level 2 and level 1 and
            // finds row 0 as its parent.
            while (branch.size() > 1 && branch.last().first >= line.level)
                branch.removeLast();
            if (branch.last().first >= line.level) {
                problem(line.row, m_mapping.column(ImportRole::Level),
                        u"Уровень %1 не ниже уровня верхнего механизма"_s.arg(line.level));
                continue;
            }
            // The gap is reported, yet the row still goes under the nearest open one, so that its
            // quantity and its pair are checked in the same run.
            if (line.level > branch.last().first + 1)
                problem(line.row, m_mapping.column(ImportRole::Level),
                        u"Уровень %1 идёт после уровня %2: пропущен уровень"_s.arg(line.level)
                            .arg(branch.last().first));
            FileEdge edge;
            edge.row = line.row;
            const int parent = branch.last().second;
            edge.whole = parent < 0 ? -1 : lines[parent].ref;
            // Remembers the occurrence and not only the mechanism: a mechanism listed twice has
            // two nodes, whose compositions are compared later.
            edge.node = parent;
            edge.part = line.ref;
            edge.quantity = quantity(*line.source);
            m_edges.append(edge);
            branch.append({line.level, int(i)});
        }
    }

    // ------------------------------------------------------------ the catalogue

    void readCatalogue()
    {
        // Reads TMECHANISM once from end to end instead of asking for each reference, and keeps
        // only the rows that the file or the options mention.
        QSet<qint32> ids;
        QHash<QByteArray, int> names; // index into m_nameMatches
        if (m_options.mechanism)
            ids.insert(*m_options.mechanism);
        for (const Reference& ref : std::as_const(m_refs)) {
            if (!ref.valid)
                continue;
            // A row with an ID is looked up by it alone; the name serves the lookup only when
            // there is no ID.
            if (ref.id)
                ids.insert(*ref.id);
            else if (!names.contains(cp1251::encode(ref.name)))
                names.insert(cp1251::encode(ref.name), int(names.size()));
        }
        m_nameMatches.resize(names.size());
        qint64 done = 0;
        forEachRow(m_connection, m_transaction.handle(), "select ID, CLASS, NAME from TMECHANISM", {},
                   [&](const MessageLayout& out, const char* row) {
                       const qint32 id = qint32(out.readInteger(row, 0));
                       // Taken over every row, wanted or not, because resolve numbers the new
                       // mechanisms from it.
                       m_largestId = std::max(m_largestId, qint64(id));
                       const QByteArrayView name =
                           out.isNull(row, 2) ? QByteArrayView() : cp1251::trimmed(out.readBytes(row, 2));
                       const bool wanted = ids.contains(id);
                       // Names are compared as encoded bytes, so rows that nobody asked for need
                       // no decoding. When the file has no names to find, the key is not even
                       // built.
                       const auto named =
                           names.isEmpty() ? names.cend() : names.constFind(name.toByteArray());
                       if (wanted || named != names.cend()) {
                           const CatalogueMechanism m{cp1251::decode(cp1251::trimmed(out.readBytes(row, 1))),
                                                      cp1251::decode(name)};
                           if (wanted)
                               m_catalogue.insert(id, m);
                           // Several mechanisms may bear one name, so all their IDs are gathered,
                           // and resolve decides whether the name is ambiguous.
                           if (named != names.cend())
                               m_nameMatches[named.value()].append(id);
                           m_titles.insert(id, m.name);
                       }
                       // The number of rows is not known beforehand, hence -1 as the total.
                       if (m_progress && ++done % 50000 == 0)
                           m_progress->advance(0, -1);
                   });
        m_names = names;
    }

    // ------------------------------------------------------------ looking the mechanisms up

    QString title(qint32 id) const { return mechanismTitle(id, m_titles.value(id)); }

    // Gives each valid reference an ID: that of a catalogue mechanism, or of one entered in
    // m_plan.created. New mechanisms are gathered first and numbered after, because a number may
    // be given only when all the IDs written in the file are known.
    void resolve()
    {
        if (m_options.mechanism && !m_catalogue.contains(*m_options.mechanism))
            problem(0, -1, u"Механизма с ID %1 нет в каталоге"_s.arg(*m_options.mechanism));
        // New mechanisms: by ID when the file gives one, else by name; each once.
        QHash<qint32, int> newById;
        QHash<QString, int> newByName;
        QList<int> needingId; // indexes into m_plan.created
        // Holds indexes into m_plan.created, not IDs, since those named without an ID have no
        // number until the end of this method.
        QList<std::optional<int>> createdOf(m_refs.size());
        m_resolved.resize(m_refs.size());
        QList<qsizetype> unknown;
        for (qsizetype i = 0; i < m_refs.size(); ++i) {
            const Reference& ref = m_refs[i];
            if (!ref.valid)
                continue;
            // A known ID settles the reference; the name and class of the row are not consulted.
            if (ref.id && m_catalogue.contains(*ref.id)) {
                m_resolved[i] = Resolved{*ref.id, false};
                continue;
            }
            if (!ref.id) {
                const QList<qint32>& matches = m_nameMatches[m_names.value(cp1251::encode(ref.name))];
                if (matches.size() == 1) {
                    m_resolved[i] = Resolved{matches.first(), false};
                    continue;
                }
                if (matches.size() > 1) {
                    QStringList list;
                    // Names at most five of the IDs, followed by an ellipsis when there are more,
                    // to keep the message short.
                    for (qint32 id : matches.first(std::min<qsizetype>(matches.size(), 5)))
                        list.append(QString::number(id));
                    if (matches.size() > 5)
                        list.append(u"…"_s);
                    problem(
                        m_refRows[i], ref.nameColumn,
                        u"Название «%1» неоднозначно: его носят %2 механизма каталога (ID %3); укажите ID"_s
                            .arg(ref.name)
                            .arg(matches.size())
                            .arg(list.join(u", "_s)));
                    continue;
                }
            }
            // A new mechanism needs both class and name. A row lacking either may still mean one
            // that a later row creates, so the verdict waits until all rows are seen.
            if (ref.mechanismClass.isEmpty() || ref.name.isEmpty()) {
                unknown.append(i);
                continue;
            }
            // The first row to describe a new mechanism creates it, and later rows with the same
            // ID, or the same name when they have no ID, share the entry.
            int created = ref.id ? newById.value(*ref.id, -1) : newByName.value(ref.name, -1);
            if (created < 0) {
                created = int(m_plan.created.size());
                // The 0 only holds the place for a mechanism without an ID; its index goes into
                // needingId and the number follows below.
                m_plan.created.append({ref.id.value_or(0), ref.mechanismClass, ref.name});
                if (ref.id) {
                    newById.insert(*ref.id, created);
                } else {
                    newByName.insert(ref.name, created);
                    needingId.append(created);
                }
            }
            createdOf[i] = created;
        }
        // A mechanism named without its class is found among those another row creates.
        for (qsizetype i : std::as_const(unknown)) {
            const Reference& ref = m_refs[i];
            const int created = ref.id ? newById.value(*ref.id, -1) : newByName.value(ref.name, -1);
            if (created >= 0) {
                createdOf[i] = created;
            } else if (ref.id) {
                problem(m_refRows[i], ref.idColumn,
                        u"Механизма с ID %1 нет в каталоге, а класс и название для нового не указаны"_s.arg(
                            *ref.id));
            } else {
                problem(m_refRows[i], ref.nameColumn,
                        u"Механизма «%1» нет в каталоге, а класс для нового не указан"_s.arg(ref.name));
            }
        }
        // The next free identifiers, above the catalogue's and the file's.
        qint64 next = m_largestId;
        // With 500 as the largest ID in the catalogue and 700 given in the file, the first free
        // number is 701. Starting from the catalogue alone could run into the file's own IDs.
        for (const BatchMechanism& m : std::as_const(m_plan.created))
            next = std::max(next, qint64(m.id));
        for (int created : std::as_const(needingId)) {
            // Checked before the increment, so that the value still fits the 32-bit ID.
            if (next >= std::numeric_limits<qint32>::max()) {
                problem(0, -1, u"В каталоге не осталось свободных ID для новых механизмов"_s);
                return;
            }
            m_plan.created[created].id = qint32(++next);
        }
        // Done last, when the created entries have their final IDs.
        for (qsizetype i = 0; i < createdOf.size(); ++i)
            if (createdOf[i])
                m_resolved[i] = Resolved{m_plan.created[*createdOf[i]].id, true};
        for (const BatchMechanism& m : std::as_const(m_plan.created)) {
            // Lets title() and the later stages treat new mechanisms like the catalogue's, while
            // m_createdIds tells that they have no stored rows to read.
            m_titles.insert(m.id, m.name);
            m_createdIds.insert(m.id);
        }
    }

    // ------------------------------------------------------------ the compositions the file gives

    std::optional<qint32> wholeOf(const FileEdge& edge) const
    {
        // No value means that the whole could not be resolved. The caller then drops the edge, as
        // the problem has been reported already.
        if (edge.whole < 0)
            return m_options.mechanism;
        return m_resolved.value(edge.whole) ? std::optional<qint32>(m_resolved[edge.whole]->id)
                                            : std::nullopt;
    }

    struct Entry
    {
        qint32 quantity;
        // The row that first gave the pair, named when the pair comes again.
        int row;
    };
    // A composition as the file gives it, in the file's order.
    struct Composition
    {
        // The hash has no order of its own, so the list keeps the parts as the file gives them.
        QList<qint32> order;
        QHash<qint32, Entry> rows;
        int node = -2; // indented: the occurrence of the whole that gave it
        int firstRow = 0;
    };

    // Groups the edges into m_files, one composition for each whole, and settles repeated pairs.
    // The pairs layout merges all rows of a whole directly; the indented one first builds a
    // composition for each occurrence and then requires repeated occurrences to agree.
    void buildCompositions()
    {
        // Indented: the occurrences of a mechanism with constituents, each composition on its own.
        QHash<int, Composition> byNode;
        QList<int> nodeOrder;
        for (const FileEdge& edge : std::as_const(m_edges)) {
            const std::optional<qint32> whole = wholeOf(edge);
            const std::optional<Resolved> part = m_resolved.value(edge.part);
            // Edges with an unresolved side or a bad quantity are left out; their problems stand
            // already, and the rest of the file can still be checked.
            if (!whole || !part || edge.quantity == 0)
                continue;
            // In the indented layout the key is the row index of the whole, or -1 for the
            // mechanism of the options, so -3 cannot meet either.
            const int key = m_mapping.layout == ImportLayout::Indented ? edge.node : -3;
            auto node = byNode.find(key);
            if (node == byNode.end()) {
                node = byNode.insert(key, Composition{{}, {}, edge.node, edge.row});
                nodeOrder.append(key);
            }
            Composition& composition = *node;
            // Caught here because findCycles reports only components of more than one mechanism.
            if (whole == part->id) {
                problem(edge.row, -1,
                        u"Механизм %1 не может входить в собственный состав"_s.arg(title(*whole)));
                continue;
            }
            // Pairs: every whole in one composition of its own.
            Composition& target = m_mapping.layout == ImportLayout::Pairs ? m_files[*whole] : composition;
            if (m_mapping.layout == ImportLayout::Pairs && target.order.isEmpty() &&
                !m_wholeOrder.contains(*whole))
                m_wholeOrder.append(*whole);
            // A repeated pair is summed when the options say so, 3 and 4 giving 7, and is
            // otherwise a problem that points at the earlier row. The sum is made in 64 bits, as
            // two valid quantities together can exceed 32.
            auto existing = target.rows.find(part->id);
            if (existing == target.rows.end()) {
                target.rows.insert(part->id, {edge.quantity, edge.row});
                target.order.append(part->id);
            } else if (m_options.duplicates == DuplicatePairs::Sum) {
                const qint64 sum = qint64(existing->quantity) + edge.quantity;
                if (sum > std::numeric_limits<qint32>::max())
                    problem(
                        edge.row, m_mapping.column(ImportRole::Quantity),
                        u"Сумма количеств %1 в %2 больше 2147483647"_s.arg(title(part->id), title(*whole)));
                else
                    existing->quantity = qint32(sum);
            } else {
                problem(edge.row, -1,
                        u"Пара %1 → %2 уже есть в строке %3"_s.arg(title(*whole), title(part->id))
                            .arg(existing->row));
            }
            if (m_mapping.layout == ImportLayout::Indented)
                m_nodeWhole.insert(key, *whole);
        }
        if (m_mapping.layout == ImportLayout::Pairs)
            return;
        // A mechanism shown more than once in a tree gives its composition each time: the same one.
        for (int key : std::as_const(nodeOrder)) {
            const qint32 whole = m_nodeWhole.value(key);
            Composition& composition = byNode[key];
            auto given = m_files.find(whole);
            // The first occurrence becomes the composition of the mechanism; later ones are only
            // compared with it.
            if (given == m_files.end()) {
                m_files.insert(whole, composition);
                m_wholeOrder.append(whole);
                continue;
            }
            // The order of the parts does not matter. With equal sizes it is enough to look up
            // each part of one side in the other, with its quantity.
            const bool same =
                given->rows.size() == composition.rows.size() &&
                std::all_of(composition.order.cbegin(), composition.order.cend(), [&](qint32 id) {
                    const auto other = given->rows.constFind(id);
                    return other != given->rows.cend() && other->quantity == composition.rows[id].quantity;
                });
            if (!same)
                problem(composition.firstRow, -1,
                        u"Состав механизма %1 отличается от данного в строке %2"_s.arg(title(whole))
                            .arg(given->firstRow));
        }
    }

    // ------------------------------------------------------------ the catalogue's compositions

    // Runs a one-parameter statement for many values, prepared once.
    void forEachOf(const QByteArray& sql, const QList<qint32>& values,
                   const std::function<void(qint32 value, const MessageLayout& out, const char* row)>& handle)
    {
        // The first value is needed below to build the parameters, so an empty list must leave
        // here.
        if (values.isEmpty())
            return;
        Statement statement(m_connection, m_transaction.handle(), sql);
        std::vector<char> input;
        // Binding the first value fixes the layout and size of the input buffer. The loop then
        // only overwrites the number in it, and the statement is not prepared again.
        const MessageLayout layout = statement.bindParameters({values.first()}, input);
        qint64 done = 0;
        for (qint32 value : values) {
            layout.writeInteger(input.data(), 0, value);
            statement.forEachRow(m_transaction.handle(), &layout, input.data(),
                                 [&](const MessageLayout& out, const char* row) { handle(value, out, row); });
            advance(++done, values.size());
        }
    }

    void readCompositions()
    {
        QList<qint32> existing;
        // Mechanisms that the import creates have nothing stored yet.
        for (qint32 whole : std::as_const(m_wholeOrder))
            if (!m_createdIds.contains(whole))
                existing.append(whole);
        forEachOf("select c.CONSTITUENT_ID, c.QUANTITY, m.NAME from TCOMPOSITION c"
                  " join TMECHANISM m on m.ID = c.CONSTITUENT_ID where c.MECHANISM_ID = ?",
                  existing, [&](qint32 whole, const MessageLayout& out, const char* row) {
                      const qint32 id = qint32(out.readInteger(row, 0));
                      m_stored[whole].append({id, qint32(out.readInteger(row, 1))});
                      // The stored rows can hold parts that the file does not mention; their
                      // titles are needed for the lines of removed parts.
                      if (!m_titles.contains(id))
                          m_titles.insert(id, cp1251::decode(cp1251::trimmed(out.readBytes(row, 2))));
                  });
    }

    // ------------------------------------------------------------ cycles

    void findCycles()
    {
        // The graph after the import: the file's compositions, and of the
        // catalogue every row above a mechanism whose composition the file
        // gives (only such rows can lead back to one; the catalogue itself
        // has no cycle). A replaced composition loses its rows that the file
        // does not give.
        QHash<qint32, QList<qint32>> down;
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
            down[it.key()] = it->order;
        // Adding keeps the stored rows that the file does not give, so they belong in the graph;
        // replacing drops them.
        if (m_options.mode == ImportMode::Add)
            for (auto it = m_stored.cbegin(); it != m_stored.cend(); ++it)
                for (const auto& [id, quantity] : *it)
                    if (!m_files[it.key()].rows.contains(id))
                        down[it.key()].append(id);
        QSet<qint32> seen;
        QList<qint32> frontier;
        for (qint32 whole : std::as_const(m_wholeOrder))
            if (!m_createdIds.contains(whole)) {
                // A new mechanism is in no stored composition, so the climb starts from the
                // existing wholes only.
                seen.insert(whole);
                frontier.append(whole);
            }
        // Climbs the catalogue one layer at a time, from each part to the wholes that contain it.
        // The seen set keeps a mechanism reached by several paths from being queried twice, and so
        // also ends the climb.
        while (!frontier.isEmpty()) {
            QList<qint32> next;
            forEachOf("select MECHANISM_ID from TCOMPOSITION where CONSTITUENT_ID = ?", frontier,
                      [&](qint32 part, const MessageLayout& out, const char* row) {
                          const qint32 whole = qint32(out.readInteger(row, 0));
                          // When replacing, a stored row of a whole that the file gives will be
                          // gone, so it must not enter the graph even if the file lacks that part.
                          if (m_files.contains(whole) &&
                              (m_options.mode == ImportMode::Replace || m_files[whole].rows.contains(part)))
                              return; // the file's own rows of that whole are in the graph already
                          down[whole].append(part);
                          if (!seen.contains(whole)) {
                              seen.insert(whole);
                              next.append(whole);
                          }
                      });
            frontier = next;
        }

        // Strongly connected components (Tarjan's, with an explicit stack): a
        // row of the file inside one closes a cycle.
        QHash<qint32, int> index;
        QHash<qint32, int> low;
        QSet<qint32> onStack;
        QList<qint32> stack;
        QHash<qint32, int> component;
        int counter = 0;
        int components = 0;
        // Stands in for a recursive call: the mechanism and the position of its next child. Deep
        // structures thus use the heap and not the call stack.
        struct Frame
        {
            qint32 node;
            qsizetype next;
        };
        for (auto root = down.cbegin(); root != down.cend(); ++root) {
            if (index.contains(root.key()))
                continue;
            std::vector<Frame> frames{{root.key(), 0}};
            index[root.key()] = low[root.key()] = counter++;
            stack.append(root.key());
            onStack.insert(root.key());
            while (!frames.empty()) {
                Frame& frame = frames.back();
                // value() gives an empty list for a mechanism without parts and, unlike the
                // subscript, adds nothing to the hash that the outer loop is walking.
                const QList<qint32> children = down.value(frame.node);
                if (frame.next < children.size()) {
                    const qint32 child = children[frame.next++];
                    if (!index.contains(child)) {
                        index[child] = low[child] = counter++;
                        stack.append(child);
                        onStack.insert(child);
                        // push_back may move the frames, so the reference to the current one must
                        // not be used after this; the loop fetches it anew.
                        frames.push_back({child, 0});
                    } else if (onStack.contains(child)) {
                        // Only a child still on the stack counts. One already taken off belongs to
                        // a finished component and closes no cycle here.
                        low[frame.node] = std::min(low[frame.node], index[child]);
                    }
                    continue;
                }
                const qint32 node = frame.node;
                frames.pop_back();
                // What a finished child could reach, its parent can reach too; a recursive version
                // would do this on return.
                if (!frames.empty())
                    low[frames.back().node] = std::min(low[frames.back().node], low[node]);
                // Nothing earlier is reachable from this mechanism, so it and all above it on the
                // stack are one complete component.
                if (low[node] == index[node]) {
                    qint32 member;
                    do {
                        member = stack.takeLast();
                        onStack.remove(member);
                        component[member] = components;
                    } while (member != node);
                    ++components;
                }
            }
        }
        QHash<int, int> sizes;
        for (int c : std::as_const(component))
            ++sizes[c];
        // Only the file's own rows are blamed, as these are what the user can correct. A row is at
        // fault when its whole and its part share a component.
        for (qint32 whole : std::as_const(m_wholeOrder)) {
            const Composition& composition = m_files[whole];
            for (qint32 part : composition.order) {
                const int c = component.value(whole, -1);
                // The differing defaults, -1 and -2, keep two mechanisms without a component from
                // seeming to share one.
                if (c >= 0 && c == component.value(part, -2) && sizes.value(c) > 1)
                    problem(
                        composition.rows[part].row, -1,
                        u"Механизм %1 не может входить в состав механизма %2, так как сам содержит его"_s.arg(
                            title(part), title(whole)));
            }
        }
    }

    // ------------------------------------------------------------ the change

    void makeChanges()
    {
        // The plan carries the mode along, because the check made when storing is stricter for a
        // replacement.
        m_plan.mode = m_options.mode;
        for (qint32 whole : std::as_const(m_wholeOrder)) {
            const Composition& file = m_files[whole];
            ImportMechanismChange change;
            change.mechanism = whole;
            change.title = title(whole);
            change.created = m_createdIds.contains(whole);
            QHash<qint32, qint32> stored;
            for (const auto& [id, quantity] : m_stored.value(whole))
                stored.insert(id, quantity);
            for (qint32 part : file.order) {
                const qint32 after = file.rows[part].quantity;
                // 0 means that the pair is not stored. Stored 2 and given 5 makes a changed line,
                // stored 5 only raises the count of unchanged, and nothing stored makes an added
                // line.
                const qint32 before = stored.value(part, 0);
                const ImportChangeLine line{part, title(part), before, after};
                if (before == 0)
                    change.added.append(line);
                else if (before != after)
                    change.changed.append(line);
                else
                    ++change.unchanged;
            }
            // Adding leaves alone the stored rows that the file lacks; only a replacement lists
            // them for removal, with 0 as the quantity after.
            if (m_options.mode == ImportMode::Replace)
                for (const auto& [id, quantity] : m_stored.value(whole))
                    if (!file.rows.contains(id))
                        change.removed.append({id, title(id), quantity, 0});
            m_plan.changes.append(change);
        }
    }

    ImportPlan finish()
    {
        // By row, then by column as the letters go (B before AA).
        std::stable_sort(m_plan.problems.begin(), m_plan.problems.end(),
                         [](const ImportProblem& a, const ImportProblem& b) {
                             // The column text begins with its letters, up to the first blank.
                             // Comparing their number before the letters themselves puts B ahead
                             // of AA, and problems without a column come first in their row.
                             const auto letters = [](const QString& c) { return c.section(u' ', 0, 0); };
                             return std::tuple(a.row, letters(a.column).size(), letters(a.column)) <
                                    std::tuple(b.row, letters(b.column).size(), letters(b.column));
                         });
        // A plan with problems offers no changes, so that no caller can take a part of the file
        // for the whole.
        if (!m_plan.problems.isEmpty()) {
            m_plan.created.clear();
            m_plan.changes.clear();
        }
        // Moves the result out, which is why a Checker cannot be run again.
        return std::move(m_plan);
    }

    Connection& m_connection;
    Transaction& m_transaction;
    const SourceTable& m_table;
    const ImportMapping& m_mapping;
    // A copy, unlike the table and the mapping, because the constructor may fill in the mechanism
    // from the title line.
    ImportOptions m_options;
    ExportProgress* m_progress;

    ImportPlan m_plan;
    QList<Reference> m_refs;
    // Parallel to m_refs: the file's row number of each reference.
    QList<int> m_refRows;
    QList<FileEdge> m_edges;

    QHash<qint32, CatalogueMechanism> m_catalogue;
    // Encoded name to its index in m_nameMatches, where the catalogue IDs bearing that name are
    // listed.
    QHash<QByteArray, int> m_names;
    QList<QList<qint32>> m_nameMatches;
    QHash<qint32, QString> m_titles;
    qint64 m_largestId = 0;

    // Parallel to m_refs; an empty entry is a reference that could not be resolved.
    QList<std::optional<Resolved>> m_resolved;
    QSet<qint32> m_createdIds;

    QHash<qint32, Composition> m_files;
    // The wholes in the order of the file, which the hash cannot keep; the changes and the
    // messages follow it.
    QList<qint32> m_wholeOrder;
    QHash<int, qint32> m_nodeWhole;
    // For each existing whole, its stored parts as pairs of ID and quantity.
    QHash<qint32, QList<std::pair<qint32, qint32>>> m_stored;
};

} // namespace

// Accepts the class word, its plural or its short form in any letter case, and returns the word
// itself: "мт" gives "Материал". An empty result means that the word is unknown, which reference()
// reports.
QString importClassWord(const QString& cell)
{
    static const struct
    {
        const char16_t* word;
        std::initializer_list<const char16_t*> also;
    } classes[] = {
        {u"Прибор", {u"п", u"приборы"}}, {u"Модуль", {u"м", u"модули"}},       {u"Узел", {u"у", u"узлы"}},
        {u"Деталь", {u"д", u"детали"}},  {u"Материал", {u"мт", u"материалы"}},
    };
    const QString key = cell.trimmed().toLower();
    for (const auto& c : classes) {
        if (key == QString::fromUtf16(c.word).toLower())
            return QString::fromUtf16(c.word);
        // Only the cell is put into lower case here, so the words in this list must be written in
        // lower case.
        for (const char16_t* word : c.also)
            if (key == QStringView(word))
                return QString::fromUtf16(c.word);
    }
    return {};
}

namespace {

// The lines of one kind over every mechanism of a plan.
qint64 linesOf(const QList<ImportMechanismChange>& changes,
               QList<ImportChangeLine> ImportMechanismChange::*kind)
{
    // The pointer to member picks which list of each change is counted, so one loop serves all
    // three counts.
    qint64 n = 0;
    for (const ImportMechanismChange& c : changes)
        n += (c.*kind).size();
    return n;
}

} // namespace

qint64 ImportPlan::addedCount() const
{
    return linesOf(changes, &ImportMechanismChange::added);
}

qint64 ImportPlan::changedCount() const
{
    return linesOf(changes, &ImportMechanismChange::changed);
}

qint64 ImportPlan::removedCount() const
{
    return linesOf(changes, &ImportMechanismChange::removed);
}

// Flattens the changes into lists of pairs for the editor. Unchanged lines are left out, a removed
// pair carries 0, and the others carry the quantity after the import.
CatalogueBatch ImportPlan::batch() const
{
    CatalogueBatch batch;
    batch.mechanisms = created;
    for (const ImportMechanismChange& c : changes) {
        for (const ImportChangeLine& line : c.removed)
            batch.removed.append({c.mechanism, line.constituent, 0});
        for (const ImportChangeLine& line : c.changed)
            batch.changed.append({c.mechanism, line.constituent, line.after});
        for (const ImportChangeLine& line : c.added)
            batch.added.append({c.mechanism, line.constituent, line.after});
    }
    return batch;
}

namespace {

// Throws Error unless every composition the plan changes is, on the snapshot
// read now, as the plan found it: the rows it adds not there, those it changes
// or removes with the quantities it found, and, when it replaces a
// composition, no row besides those it knew.
void requireCompositionsAsPlanned(const CatalogueEditor& editor, const ImportPlan& plan)
{
    for (const ImportMechanismChange& change : plan.changes) {
        // A mechanism that the import itself creates has no earlier composition to compare.
        if (change.created)
            continue;
        QHash<qint32, qint32> stored;
        for (const QVariantList& row :
             editor.select("select CONSTITUENT_ID, QUANTITY from TCOMPOSITION where MECHANISM_ID = ?",
                           {change.mechanism}))
            stored.insert(qint32(row.value(0).toLongLong()), qint32(row.value(1).toLongLong()));
        bool same = std::none_of(change.added.begin(), change.added.end(), [&](const ImportChangeLine& line) {
            return stored.contains(line.constituent);
        });
        // A row gone since the check reads as 0, which differs from the quantity the plan found,
        // so a deletion is noticed as well as an edit.
        for (const QList<ImportChangeLine>* lines : {&change.changed, &change.removed})
            for (const ImportChangeLine& line : *lines)
                same = same && stored.value(line.constituent, 0) == line.before;
        // Adding does not touch other rows, so new ones may have appeared. A replacement must know
        // them all: 2 changed, 1 removed and 5 unchanged require exactly 8 stored rows.
        if (plan.mode == ImportMode::Replace)
            same = same && stored.size() == change.changed.size() + change.removed.size() + change.unchanged;
        if (!same)
            throw Error(u"Состав механизма %1 с тех пор изменил другой пользователь каталога. Импортируйте "
                        u"файл снова, чтобы сверить его с составом, каким он стал"_s.arg(change.title));
    }
}

} // namespace

void storeImport(CatalogueEditor& editor, Transaction& transaction, const ImportPlan& plan,
                 const std::function<void(qint64 done, qint64 total)>& progress)
{
    // finish() empties the changes of such a plan, so storing it would silently do nothing; the
    // caller gets an error instead.
    if (!plan.problems.isEmpty())
        throw Error(u"Файл с ошибками не импортируется"_s);
    const CatalogueBatch batch = plan.batch();
    // The editor gets two actions, the writing and the check against the plan. The check belongs
    // with the storing because others may have edited the catalogue while the user was looking at
    // the plan.
    editor.changeStructure(
        [&] {
            // The group lives until the end of the lambda, so it spans the whole batch.
            const ChangeGroup group(transaction, u"Импорт состава"_s);
            editor.applyBatch(batch, progress);
        },
        [&] { requireCompositionsAsPlanned(editor, plan); });
}

ImportPlan checkImport(Connection& connection, Transaction& transaction, const SourceTable& table,
                       const ImportMapping& mapping, const ImportOptions& options, ExportProgress* progress)
{
    // The Checker lasts for this one call, so the references it holds need to live no longer than
    // the arguments do.
    return Checker(connection, transaction, table, mapping, options, progress).run();
}

} // namespace tarvela
