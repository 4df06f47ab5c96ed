/*
 * Gives the browser, usage and comparison views their export commands, and the statistics window
 * its own copy, print and PDF commands. The title functions read the widgets and the data module
 * and return a heading, a line of options and a short sheet name. installExportCommands() wraps
 * them in lambdas, so a title describes the view at the moment it is asked for, not at
 * installation. The statistics commands all start from classRows(), which turns the chart's points
 * into table rows.
 */
#include "app/ExportInstall.h"

#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "browser/StructureRows.h"
#include "browser/StructureTable.h"
#include "browser/StructureTreeModel.h"
#include "browser/StructureTreePage.h"
#include "core/ErrorDisplay.h"
#include "core/WaitCursor.h"
#include "data/DataUnit.h"
#include "export/ExportCommands.h"
#include "export/PrintLayout.h"
#include "export/TextFormats.h"
#include "stats/ChartLogic.h"
#include "stats/PieChart.h"
#include "stats/StatUnit.h"
#include "usage/CompareUnit.h"
#include "usage/UsageCommands.h"
#include "usage/UsageUnit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTreeView>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// An id of 12 with the name Насос gives "12 «Насос»", and an empty name gives just "12". The name
// is filled in last, so a "%1" inside it stays as it is.
QString mechanismText(qint32 id, const QString& name)
{
    return name.isEmpty() ? QString::number(id) : u"%1 «%2»"_s.arg(id).arg(name);
}

// A label's or a check box's caption as the screen shows it: without the '&'
// that marks its Alt letter ("&&" shows one '&').
QString shownCaption(const QString& caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // The character after a '&' is copied without being tested, which is how "A&&B" becomes
        // "A&B". A '&' at the very end has nothing to mark and is kept.
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

} // namespace

ViewTitle mechanismListTitle(const MechanismList& list)
{
    QStringList classes;
    const ClassFlags flags = list.flags();
    // The flags and mechanismClass() share one index, so the captions come out in class order.
    for (int i = 0; i < ClassCount; ++i)
        if (flags[std::size_t(i)])
            classes.append(QString::fromUtf16(mechanismClass(i).caption));
    return {u"Список механизмов"_s, classes.isEmpty() ? u"Классы не выбраны"_s : classes.join(u", "_s),
            u"Механизмы"_s};
}

ViewTitle structureTableTitle(const StructureTable& table, const TMainDM& dm)
{
    QStringList optionList{table.Str_ShowTypeCB->currentText(), table.Str_ShowModeCB->currentText(),
                           table.Str_ShowOrderCB->currentText()};
    // The date is added only when a moment is set; it follows the three combo box texts.
    if (const std::optional<QDateTime>& moment = dm.structureMoment())
        optionList.append(u"на "_s + momentText(*moment));
    const QString options = optionList.join(u", "_s);
    const std::optional<TData> shown = shownMechanism(dm);
    if (!shown)
        return {u"Состав механизма (механизм не выбран)"_s, options, u"Состав"_s};
    // The sheet name carries the id alone, so its length does not depend on the mechanism's name.
    return {u"Состав механизма "_s + mechanismText(shown->ID, shown->Name), options,
            u"Состав %1"_s.arg(shown->ID)};
}

ViewTitle structureTreeTitle(const StructureTreePage& tree, const TMainDM& dm)
{
    QStringList options;
    if (tree.Tree_ModeMaterialsMI->isChecked())
        options.append(tree.Tree_ModeMaterialsMI->text());
    if (tree.Tree_ModeComponentsMI->isChecked())
        options.append(tree.Tree_ModeComponentsMI->text());
    if (tree.Tree_QuantityAbsoluteMI->isChecked())
        options.append(u"количество абсолютное"_s);
    if (tree.Tree_QuantityRelativeMI->isChecked())
        options.append(u"количество относительное"_s);
    if (const std::optional<QDateTime>& moment = dm.structureMoment())
        options.append(u"на "_s + momentText(*moment));
    const StructureTree& nodes = tree.model->tree();
    // Must come before topLevel(0) is read: an empty tree has no root to name. The heading is
    // taken from the tree's own root, not from shownMechanism(), so it names what the tree holds.
    if (nodes.topLevelCount() == 0)
        return {u"Дерево состава (механизм не выбран)"_s, options.join(u", "_s), u"Дерево"_s};
    const TData& root = nodes.node(nodes.topLevel(0)).data;
    return {u"Дерево состава механизма "_s + mechanismText(root.ID, root.Name), options.join(u", "_s),
            u"Дерево %1"_s.arg(root.ID)};
}

ViewTitle usageTreeTitle(const UsageCommands& usage)
{
    const std::optional<TData>& shown = usage.UsageForm->shownMechanism();
    if (!shown)
        return {u"Применяемость"_s, {}, u"Применяемость"_s};
    return {
        u"Применяемость механизма "_s + mechanismCaption(*shown), {}, u"Применяемость %1"_s.arg(shown->ID)};
}

// Starts from the tree's title, so both exports of the usage window name the same mechanism; only
// the options and the sheet name differ.
ViewTitle usageTotalsTitle(const UsageCommands& usage)
{
    ViewTitle title = usageTreeTitle(usage);
    // The label's caption without the colon that leads to the table.
    title.options = shownCaption(usage.UsageForm->TotalsL->text());
    while (title.options.endsWith(u':'))
        title.options.chop(1);
    // Turns "Применяемость 12" into "Итого 12". The word must match the one usageTreeTitle() puts
    // in the sheet name, otherwise nothing is replaced and both exports get the same sheet name.
    title.sheet.replace(u"Применяемость"_s, u"Итого"_s);
    return title;
}

ViewTitle compareTitle(const UsageCommands& usage)
{
    const TCompareForm& form = *usage.CompareForm;
    QString options = form.ModeCB->currentText();
    if (form.OnlyDiffCB->isChecked())
        options += u", "_s + shownCaption(form.OnlyDiffCB->text()).toLower();
    // Both captions go into one arg() call, so a "%2" inside the first is not taken for a
    // placeholder.
    return {u"Сравнение составов: %1 и %2"_s.arg(form.FirstL->text(), form.SecondL->text()), options,
            u"Сравнение"_s};
}

// ---------------------------------------------------------------- statistics

StatExportCommands::StatExportCommands(TStatForm& form) : QObject(&form), m_form(form)
{
    // The action is added to the form itself as well as to the popup menu, so that its window
    // shortcut works while the menu is closed. The object is a child of the form and is deleted
    // with it, which keeps m_form valid for the handlers.
    const auto command = [this](const QString& caption, const QKeySequence& keys, const char* name) {
        QAction* action = makeExportCommand(this, caption, keys, name, Qt::WindowShortcut);
        m_form.addAction(action);
        return action;
    };
    Stat_CopyMI = command(u"Копировать"_s, QKeySequence(Qt::CTRL | Qt::Key_C), "Stat_CopyMI");
    Stat_PrintMI = command(u"Печать..."_s, QKeySequence(Qt::CTRL | Qt::Key_P), "Stat_PrintMI");
    Stat_PdfMI = command(u"Сохранить в PDF..."_s, {}, "Stat_PdfMI");
    m_form.StatPM->addSeparator();
    m_form.StatPM->addActions({Stat_CopyMI, Stat_PrintMI, Stat_PdfMI});
    connect(Stat_CopyMI, &QAction::triggered, this, guard(this, &StatExportCommands::Stat_CopyMIClick));
    connect(Stat_PrintMI, &QAction::triggered, this, guard(this, &StatExportCommands::Stat_PrintMIClick));
    connect(Stat_PdfMI, &QAction::triggered, this, guard(this, &StatExportCommands::Stat_PdfMIClick));
}

// Gives one row for each point, in the chart's order, and a closing total row that is there even
// when the chart has no points.
ListRows StatExportCommands::classRows() const
{
    const QList<ChartPoint>& points = m_form.Series1->points();
    const double sum = sumOfAbsoluteValues(points);
    const auto number = [](double value) -> ExportValue {
        // Whole numbers are exported as integers: 3.0 becomes 3, while 2.5 stays a double. The
        // size test comes first and keeps the conversion within the range of qint64; infinities
        // and NaN fail it and stay doubles.
        if (std::abs(value) < 1e15 && value == std::trunc(value))
            return qint64(value);
        return value;
    };
    std::vector<ExportRow> rows;
    double total = 0;
    for (const ChartPoint& point : points) {
        ExportRow row;
        row.values.append(point.label.trimmed());
        if (point.drawn) {
            row.values.append(number(point.value));
            // Rounds to two decimals: 33.3333 becomes 3333.33, then 3333, then 33.33.
            row.values.append(std::round(shareOf(point.value, sum) * 100.0) / 100.0);
            total += point.value;
        } else {
            // A point that is not drawn keeps its row with two empty cells, so the columns stay
            // aligned, and adds nothing to the total.
            row.values.append(ExportValue());
            row.values.append(ExportValue());
        }
        rows.push_back(std::move(row));
    }
    ExportRow all;
    // Appended one by one, as the rows above: the same values in a braced list
    // with a conditional made GCC's release build warn of a variant read
    // uninitialised.
    all.values.append(u"Всего"_s);
    all.values.append(number(total));
    // Written as a constant, because rounded shares need not add up: three of 33.33 make 99.99.
    // Without points the count is 0 and the share stays empty.
    all.values.append(points.isEmpty() ? ExportValue() : ExportValue(100.0));
    rows.push_back(std::move(all));
    return ListRows({{u"Класс"_s, false, false}, {u"Количество"_s, true, false}, {u"Доля, %"_s, true, false}},
                    std::move(rows));
}

PrintDocument StatExportCommands::document() const
{
    ListRows rows = classRows();
    // The time is read on each call, so every preview or PDF carries the moment it was made.
    PrintDocument document = printDocument(rows, {m_form.StatDBC->title(), {}, u"Статистика"_s},
                                           QDateTime::currentDateTime(), nullptr);
    document.picture = m_form.StatDBC->renderImage(4);
    return document;
}

void StatExportCommands::Stat_CopyMIClick()
{
    ListRows rows = classRows();
    // Picture and text travel in one object, so the program that pastes can take either. The
    // clipboard takes ownership of it in setMimeData(), so it is not deleted here.
    auto* data = new QMimeData;
    data->setImageData(m_form.StatDBC->renderImage());
    data->setText(tabText(rows));
    QApplication::clipboard()->setMimeData(data);
}

void StatExportCommands::Stat_PrintMIClick()
{
    showPrintPreview(document(), &m_form);
}

void StatExportCommands::Stat_PdfMIClick()
{
    savePdfAs(document(), &m_form);
}

// ---------------------------------------------------------------- install

ExportCommandSet installExportCommands(MechanismList& list, StructureTable& table, StructureTreePage& tree,
                                       TStatForm* stats, UsageCommands* usage, TMainDM& dm, QWidget* window)
{
    // Members for a null stats or usage are left as the set's default construction made them.
    ExportCommandSet set;
    set.mechanismList = attachExportCommands(
        list.MechanismDBG, [&list] { return mechanismListTitle(list); }, window, list.MechPM,
        usage ? usage->N_UsageMI : nullptr);
    // The title lambdas hold references to the views and to dm, which must therefore outlive the
    // commands.
    set.structureTable = attachExportCommands(
        table.StructureDBG, [&table, &dm] { return structureTableTitle(table, dm); }, window, table.StrPM);
    set.structureTree = attachExportCommands(
        tree.StructureTV, [&tree, &dm] { return structureTreeTitle(tree, dm); }, window, tree.TreePM);
    if (usage) {
        // usage is captured by value: it is a parameter, and a reference to it would dangle once
        // this function returns. These three views pass their own form as the window instead of
        // the main one, and no popup menu.
        set.usageTree = attachExportCommands(
            usage->UsageForm->UsageTV, [usage] { return usageTreeTitle(*usage); }, usage->UsageForm);
        set.usageTotals = attachExportCommands(
            usage->UsageForm->TotalsSG, [usage] { return usageTotalsTitle(*usage); }, usage->UsageForm);
        set.compare = attachExportCommands(
            usage->CompareForm->CompareSG, [usage] { return compareTitle(*usage); }, usage->CompareForm);
    }
    if (stats)
        set.statistics = new StatExportCommands(*stats);
    return set;
}

} // namespace tarvela
