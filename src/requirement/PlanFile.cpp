/*
 * Turns an imported table, or a CSV or XLSX file, into a production plan, all or nothing.
 * readPlanFile picks the reader and hands the table to readPlan, which works in two passes. The
 * first parses identifiers and quantities; the second matches them with the catalogue and merges
 * repeated mechanisms through addToPlan. Both passes collect their complaints in one list, and a
 * single entry in it makes the whole call throw.
 */
#include "requirement/PlanFile.h"

#include "core/Error.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "import/ImportFile.h"
#include "import/ImportLayout.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

struct Mechanism
{
    QString className;
    QString name;
};

// The mechanisms of these identifiers that the catalogue holds, read in batches.
QHash<qint32, Mechanism> readMechanisms(Connection& connection, const QList<qint32>& ids)
{
    // Limits the placeholders in one statement: 250 identifiers are read by three queries of 100,
    // 100 and 50. An empty list runs no query at all.
    constexpr qsizetype batch = 100;
    QHash<qint32, Mechanism> found;
    Transaction& transaction = connection.defaultTransaction();
    transaction.ensureStarted();
    for (qsizetype at = 0; at < ids.size(); at += batch) {
        const QList<qint32> part = ids.mid(at, batch);
        // The first placeholder is part of the text and the loop adds one for each further
        // identifier, so three give "in (?, ?, ?)". A batch inside this loop has at least one.
        QByteArray sql = "select ID, CLASS, NAME from TMECHANISM where ID in (?";
        for (qsizetype i = 1; i < part.size(); ++i)
            sql += ", ?";
        sql += ')';
        QVariantList parameters;
        for (qint32 id : part)
            parameters.append(id);
        for (const QVariantList& row : selectRows(connection, transaction.handle(), sql, parameters))
            found.insert(qint32(row[0].toLongLong()),
                         {row[1].toString().trimmed(), row[2].toString().trimmed()});
    }
    return found;
}

} // namespace

QList<PlanLine> readPlan(Connection& connection, const SourceTable& table, const QString& fileName)
{
    const QString file = QFileInfo(fileName).fileName();
    const ImportMapping mapping = recogniseMapping(table);
    const int idColumn = mapping.column(ImportRole::Id);
    const int quantityColumn = mapping.column(ImportRole::Quantity);
    // A negative index means that the header row or the column was not found; without both columns
    // no line could be read.
    if (mapping.headerRow < 0 || idColumn < 0 || quantityColumn < 0)
        throw Error(
            u"План не открыт: в файле «%1» нет строки заголовков с колонками «ID» и «Кол-во»."_s.arg(file));

    struct Read
    {
        int number;
        qint32 id;
        qint64 quantity;
    };
    QList<Read> read;
    QList<std::pair<int, QString>> problems; // the line's number, what is wrong
    QList<qint32> ids;
    for (qsizetype r = mapping.firstDataRow(); r < table.rows.size(); ++r) {
        const SourceRow& row = table.rows[r];
        const QString idText = row.cells.value(idColumn).trimmed();
        const QString quantityText = row.cells.value(quantityColumn).trimmed();
        bool idOk = false;
        // An identifier must fit 32 bits: 3000000000 fails here and is reported as not being a
        // whole number.
        const qint32 id = idText.toInt(&idOk);
        bool quantityOk = false;
        const qint64 quantity = quantityText.toLongLong(&quantityOk);
        // Both cells are judged before the line is given up, so a line with two faults reports
        // both, joined by "; ".
        QStringList wrong;
        if (!idOk)
            wrong.append(idText.isEmpty() ? u"нет ID"_s : u"ID «%1» не целое число"_s.arg(idText));
        if (!quantityOk || quantity < 1)
            wrong.append(quantityText.isEmpty() ? u"нет количества"_s
                                                : u"количество «%1» не целое число от 1"_s.arg(quantityText));
        if (!wrong.isEmpty()) {
            problems.append({row.number, wrong.join(u"; "_s)});
            continue;
        }
        read.append({row.number, id, quantity});
        // Keeps each identifier once, so a mechanism on several lines is asked for only once.
        if (!ids.contains(id))
            ids.append(id);
    }
    const QHash<qint32, Mechanism> mechanisms = readMechanisms(connection, ids);
    QList<PlanLine> plan;
    // Goes through the lines rather than the mechanisms found, so that an unknown identifier is
    // reported for every line that uses it.
    for (const Read& line : std::as_const(read)) {
        const auto found = mechanisms.constFind(line.id);
        if (found == mechanisms.cend()) {
            problems.append({line.number, u"в каталоге нет механизма с ID %1"_s.arg(line.id)});
            continue;
        }
        // addToPlan throws when the sum for a repeated mechanism leaves the 64-bit range. Catching
        // it here ties the message to its line and lets the remaining lines be checked too.
        try {
            addToPlan(plan, {line.id, found->className, found->name, line.quantity});
        } catch (const Error& e) {
            problems.append({line.number, e.message()});
        }
    }
    if (!problems.isEmpty()) {
        // In the order of the file's lines.
        std::stable_sort(problems.begin(), problems.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList lines;
        for (const auto& [number, what] : std::as_const(problems))
            lines.append(u"строка %1: %2"_s.arg(number).arg(what));
        throw Error(u"План не открыт: в файле «%1» строк с ошибками: %2.\n%3"_s.arg(file)
                        .arg(problems.size())
                        .arg(lines.join(u'\n')));
    }
    // Reached when the headers were found but no data rows follow them.
    if (plan.isEmpty())
        throw Error(u"План не открыт: в файле «%1» нет ни одной строки плана."_s.arg(file));
    return plan;
}

QList<PlanLine> readPlanFile(Connection& connection, const QString& fileName)
{
    // Any name that does not end in .xlsx, in whatever letter case, is read as CSV.
    const SourceTable table = fileName.endsWith(u".xlsx"_s, Qt::CaseInsensitive)
                                  ? readXlsxSheet(fileName, 0)
                                  : readCsvFile(fileName, {}).table;
    return readPlan(connection, table, fileName);
}

} // namespace tarvela
