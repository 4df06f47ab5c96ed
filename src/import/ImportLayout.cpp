/*
 * Guesses from a table's header titles how its rows are to be read, and names roles and columns
 * for display. recogniseMapping turns the cells of an early row into roles, picks the layout from
 * them and then drops roles that the layout does not offer. Its result is the input of
 * titleMechanism and importColumnName, which use headerRow to find the lines above the header and
 * the titles. No state is kept between calls, so a mapping may be edited by its holder and passed
 * in again.
 */
#include "import/ImportLayout.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// The header titles each role is recognised by (letter case and blanks ignored).
struct RoleWords
{
    ImportRole role;
    std::initializer_list<const char16_t*> words;
};

// roleOfTitle compares whole titles, so the words here must be in lower case with single blanks; a
// word written otherwise would not match.
const RoleWords roleWords[] = {
    {ImportRole::MechanismId, {u"id механизма", u"механизм id", u"код механизма", u"parent id"}},
    {ImportRole::MechanismName,
     {u"механизм", u"название механизма", u"наименование механизма", u"сборка", u"parent", u"assembly"}},
    {ImportRole::Level, {u"уровень", u"level", u"ур."}},
    {ImportRole::Id,
     {u"id", u"код", u"id составляющей", u"код составляющей", u"child id", u"обозначение id"}},
    {ImportRole::Name,
     {u"название", u"наименование", u"составляющая", u"название составляющей", u"наименование составляющей",
      u"name", u"component", u"child"}},
    {ImportRole::Class, {u"класс", u"класс составляющей", u"class", u"тип"}},
    {ImportRole::Quantity, {u"кол-во", u"количество", u"кол.", u"qty", u"quantity", u"кол-во, шт."}},
};

ImportRole roleOfTitle(const QString& title)
{
    // "  ID   Механизма " becomes "id механизма" and gives MechanismId. A title that merely
    // contains a known word matches nothing and gives Skip.
    const QString key = title.simplified().toLower();
    for (const RoleWords& r : roleWords)
        for (const char16_t* word : r.words)
            if (key == QStringView(word))
                return r.role;
    return ImportRole::Skip;
}

// Counts in letters without a zero digit, hence the n - 1 in each step. For column 27, n is 28: 27
// % 26 gives B, n becomes 1 and gives A, so the result is "AB".
QString columnLetters(int column)
{
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

} // namespace

QList<ImportRole> importRoles(ImportLayout layout)
{
    // Skip has to stay first in both lists: TImportForm::showRows sets a role box to index 0 to
    // mean that the column is not loaded.
    if (layout == ImportLayout::Pairs)
        return {ImportRole::Skip, ImportRole::MechanismId, ImportRole::MechanismName, ImportRole::Id,
                ImportRole::Name, ImportRole::Class,       ImportRole::Quantity};
    return {ImportRole::Skip, ImportRole::Level, ImportRole::Id,
            ImportRole::Name, ImportRole::Class, ImportRole::Quantity};
}

QString importRoleTitle(ImportRole role, ImportLayout layout)
{
    const bool pairs = layout == ImportLayout::Pairs;
    switch (role) {
    case ImportRole::Skip:
        return u"Не загружать"_s;
    case ImportRole::MechanismId:
        return u"ID механизма"_s;
    case ImportRole::MechanismName:
        return u"Название механизма"_s;
    case ImportRole::Level:
        return u"Уровень"_s;
    case ImportRole::Id:
        return pairs ? u"ID составляющей"_s : u"ID"_s;
    case ImportRole::Name:
        return pairs ? u"Название составляющей"_s : u"Название"_s;
    case ImportRole::Class:
        return pairs ? u"Класс составляющей"_s : u"Класс"_s;
    case ImportRole::Quantity:
        return u"Кол-во"_s;
    }
    return {};
}

ImportMapping recogniseMapping(const SourceTable& table)
{
    ImportMapping mapping;
    // Ten rows match the range of the dialog's header box, so a header found here can be shown
    // there.
    const int looked = int(std::min<qsizetype>(table.rows.size(), 10));
    for (int r = 0; r < looked; ++r) {
        QList<ImportRole> roles;
        int named = 0;
        for (const QString& cell : table.rows[r].cells) {
            ImportRole role = roleOfTitle(cell);
            // The first column with a role keeps it; a later column with the same role becomes
            // Skip and does not count towards the two names needed.
            if (role != ImportRole::Skip && roles.contains(role))
                role = ImportRole::Skip;
            roles.append(role);
            named += role != ImportRole::Skip;
        }
        if (named < 2)
            continue;
        mapping.headerRow = r;
        mapping.roles = roles;
        mapping.layout = roles.contains(ImportRole::Level) ? ImportLayout::Indented : ImportLayout::Pairs;
        // A role the layout does not have is left out.
        const QList<ImportRole> offered = importRoles(mapping.layout);
        for (ImportRole& role : mapping.roles)
            if (!offered.contains(role))
                role = ImportRole::Skip;
        // Without a level or a mechanism column, names indented by blanks make a tree.
        const int name = mapping.column(ImportRole::Name);
        // The blanks are looked for only below the header, in the cells as read. One indented name
        // is enough to choose the tree.
        if (mapping.layout == ImportLayout::Pairs && name >= 0 &&
            mapping.column(ImportRole::MechanismId) < 0 && mapping.column(ImportRole::MechanismName) < 0 &&
            std::any_of(table.rows.cbegin() + r + 1, table.rows.cend(), [&](const SourceRow& row) {
                const QString cell = row.cells.value(name);
                return cell.startsWith(u' ') || cell.startsWith(u'\t');
            }))
            mapping.layout = ImportLayout::Indented;
        return mapping;
    }
    // No row named two roles: each column gets Skip, while headerRow stays -1 and the layout
    // Pairs.
    mapping.roles = QList<ImportRole>(table.columnCount(), ImportRole::Skip);
    return mapping;
}

std::optional<qint32> titleMechanism(const SourceTable& table, const ImportMapping& mapping)
{
    static const QRegularExpression title(u"^Состав механизма (\\d+) «"_s);
    QStringList lines{table.title};
    // With headerRow -1 the loop does not run and only the table's title is tried. The title comes
    // first in the list, so it wins over the lines above the header.
    for (int r = 0; r < mapping.headerRow && r < table.rows.size(); ++r)
        lines.append(table.rows[r].cells.value(0));
    for (const QString& line : std::as_const(lines)) {
        const QRegularExpressionMatch match = title.match(line.trimmed());
        bool ok = false;
        // A number too large for qint32 leaves ok false, and the search goes on with the next
        // line.
        const qint32 id = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
        if (ok)
            return id;
    }
    return std::nullopt;
}

QString importColumnName(const SourceTable& table, const ImportMapping& mapping, int column)
{
    const QString letters = columnLetters(column);
    // The header row can be set by hand past the end of a short table; the letters alone are used
    // then.
    if (mapping.headerRow < 0 || mapping.headerRow >= table.rows.size())
        return letters;
    const QString title = table.rows[mapping.headerRow].cells.value(column).simplified();
    return title.isEmpty() ? letters : u"%1 («%2»)"_s.arg(letters, title);
}

} // namespace tarvela
