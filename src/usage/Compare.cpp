/*
 * Compares two compositions, given as lists of constituents, and puts the result in the order the
 * catalogue's views use. compareCompositions matches the lists by identifier and builds one row
 * per match, then hands class, name and identifier to catalogueOrder, which returns positions
 * rather than moving data itself. Its rows can go on to summarize, whose counters summaryText
 * turns into a line of text. The functions share no mutable state, so their results depend on the
 * arguments and the fixed class list.
 */
#include "usage/Compare.h"

#include "browser/ClassFilter.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarvela {

// Equal has no text of its own: it leaves the switch and gives the empty string.
QString changeText(Change change)
{
    switch (change) {
    case Change::Added:
        return u"добавлен"_s;
    case Change::Removed:
        return u"удалён"_s;
    case Change::Changed:
        return u"изменено количество"_s;
    case Change::Equal:
        break;
    }
    return {};
}

// The rank is the index of the matching class word. An unknown or empty word that matches none
// gets ClassCount, one past the last index, and so sorts behind the known classes.
int classRank(const QString& classWord)
{
    for (int i = 0; i < ClassCount; ++i)
        if (classWord == QStringView(mechanismClass(i).word))
            return i;
    return ClassCount;
}

std::vector<qsizetype> catalogueOrder(const QList<CatalogueKey>& keys)
{
    // Names compare as a Russian reader expects them; the keys are made once
    // per row rather than once per comparison.
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    std::vector<QCollatorSortKey> names;
    names.reserve(std::size_t(keys.size()));
    std::vector<int> ranks;
    ranks.reserve(std::size_t(keys.size()));
    for (const CatalogueKey& key : keys) {
        names.push_back(collator.sortKey(key.name));
        ranks.push_back(classRank(key.className));
    }
    std::vector<qsizetype> order(std::size_t(keys.size()));
    std::iota(order.begin(), order.end(), 0);
    // Class rank decides first, then the collation key, then the identifier. std::sort is not
    // stable, so the identifier is what fixes the order of namesakes: two rows of equal rank and
    // name with identifiers 7 and 3 come out as 3, 7.
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const std::size_t i = std::size_t(a);
        const std::size_t j = std::size_t(b);
        if (ranks[i] != ranks[j])
            return ranks[i] < ranks[j];
        if (const int c = names[i].compare(names[j]); c != 0)
            return c < 0;
        return keys[a].id < keys[b].id;
    });
    return order;
}

// byId maps an identifier to its row's index. Rows from the first list start as Removed and are
// corrected when the second list has them too. With quantities {1: 2, 2: 5} against {2: 7, 3: 1},
// row 1 stays Removed, row 2 becomes Changed and row 3 is Added.
QList<CompareRow> compareCompositions(const QList<TData>& first, const QList<TData>& second)
{
    QList<CompareRow> rows;
    rows.reserve(first.size() + second.size());
    QHash<qint32, qsizetype> byId;
    byId.reserve(first.size() + second.size());
    for (const TData& d : first) {
        byId.insert(d.ID, rows.size());
        rows.append({d.ID, d.Class, d.Name, d.Quantity, std::nullopt, Change::Removed});
    }
    for (const TData& d : second) {
        const auto found = byId.constFind(d.ID);
        if (found == byId.cend()) {
            byId.insert(d.ID, rows.size());
            rows.append({d.ID, d.Class, d.Name, std::nullopt, d.Quantity, Change::Added});
            continue;
        }
        CompareRow& row = rows[*found];
        row.className = d.Class;
        row.name = d.Name;
        row.second = d.Quantity;
        row.change = row.first == row.second ? Change::Equal : Change::Changed;
    }

    QList<CatalogueKey> keys;
    keys.reserve(rows.size());
    for (const CompareRow& row : std::as_const(rows))
        keys.append({row.className, row.name, row.id});
    const std::vector<qsizetype> order = catalogueOrder(keys);
    QList<CompareRow> sorted;
    sorted.reserve(rows.size());
    // The order is a permutation, so a row is moved from just once; the keys hold their own copies
    // of the strings.
    for (qsizetype i : order)
        sorted.append(std::move(rows[i]));
    return sorted;
}

CompareSummary summarize(const QList<CompareRow>& rows)
{
    CompareSummary summary;
    for (const CompareRow& row : rows) {
        switch (row.change) {
        case Change::Added:
            ++summary.added;
            break;
        case Change::Removed:
            ++summary.removed;
            break;
        case Change::Changed:
            ++summary.changed;
            break;
        case Change::Equal:
            ++summary.equal;
            break;
        }
    }
    return summary;
}

// Each arg() fills the lowest marker left, so the calls must follow the order of the words.
QString summaryText(const CompareSummary& summary)
{
    return u"Добавлено: %1, удалено: %2, изменено: %3, без изменений: %4"_s.arg(summary.added)
        .arg(summary.removed)
        .arg(summary.changed)
        .arg(summary.equal);
}

} // namespace tarvela
