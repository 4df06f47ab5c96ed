/*
 * Fills a window with the tree of the mechanisms that use the selected one and a table of totals
 * for the top-level ones. Changes in the mechanism list or in the tree options start a timer of
 * zero interval, which runs RefreshUsage when control is back in the event loop. RefreshUsage
 * empties the views, reads both results and only then hands them to the models, so a failed read
 * leaves no old rows under a new caption. If the totals cannot be read, they are worked out from
 * the relative tree, provided one of them really overflows.
 */
#include "usage/UsageUnit.h"

#include "browser/StructureRows.h"
#include "browser/StructureTreeModel.h"
#include "core/Error.h"
#include "core/ErrorDisplay.h"
#include "core/WaitCursor.h"
#include "data/DataUnit.h"
#include "usage/UsageModels.h"
#include "usage/UsageReading.h"
#include "usage/UsageViews.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvela {

QString mechanismCaption(const TData& mechanism)
{
    return FormatNodeCaption(mechanism, {true, true, true, false});
}

QString overflowMessage(qsizetype totals)
{
    return u"Общее количество в %1 из механизмов верхнего уровня больше 9223372036854775807 и не может быть "
           "показано; в таблице итогов оно отмечено «%2»"_s.arg(totals)
               .arg(RecordTableModel::overflowText());
}

QString usageSummaryText(int directUses, int topLevel)
{
    if (directUses == 0)
        return u"Не применяется ни в одном механизме"_s;
    return u"Прямых применений: %1, механизмов верхнего уровня: %2"_s.arg(directUses).arg(topLevel);
}

TUsageForm::TUsageForm(TMainDM& dm, StructureTreeOptions treeOptions, QWidget* parent)
    : ToolWindow(parent), m_dm(&dm), m_treeOptions(std::move(treeOptions))
{
    setObjectName(u"UsageForm"_s);
    setWindowTitle(u"Применяемость"_s);
    resize(480, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    MechanismL = new QLabel(this);
    MechanismL->setObjectName(u"MechanismL"_s);
    MechanismL->setTextFormat(Qt::PlainText);
    layout->addWidget(MechanismL);

    UsageL = new QLabel(u"&Где применяется:"_s, this);
    layout->addWidget(UsageL);
    UsageTV = new QTreeView(this);
    UsageTV->setObjectName(u"UsageTV"_s);
    UsageTV->setAccessibleName(u"Где применяется"_s);
    UsageTV->setAccessibleDescription(
        u"Механизмы, в которые входит выбранный, и те, в которые входят они, до механизмов верхнего уровня"_s);
    UsageModel = new StructureTreeModel(this);
    UsageTV->setModel(UsageModel);
    UsageTV->setHeaderHidden(true);
    // Long captions widen the column and bring a horizontal scroll bar.
    UsageTV->header()->setStretchLastSection(false);
    UsageTV->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    UsageTV->setIndentation(19);
    UsageTV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    UsageTV->setUniformRowHeights(true);
    UsageTV->setSelectionMode(QAbstractItemView::SingleSelection);
    UsageL->setBuddy(UsageTV);
    layout->addWidget(UsageTV, 3);

    TotalsL = new QLabel(u"&Итого в механизмах верхнего уровня:"_s, this);
    layout->addWidget(TotalsL);
    TotalsModel = new RecordTableModel(this);
    // Column 2 is the one that stretches, so its width of 0 in the list has no effect.
    TotalsSG = makeTable(TotalsModel, {40, 58, 0, 56}, 2, this);
    TotalsSG->setObjectName(u"TotalsSG"_s);
    TotalsSG->setAccessibleName(u"Итого в механизмах верхнего уровня"_s);
    TotalsSG->setAccessibleDescription(
        u"Механизмы, которые никуда не входят, с общим количеством выбранного механизма в каждом"_s);
    TotalsL->setBuddy(TotalsSG);
    layout->addWidget(TotalsSG, 2);

    // Creates SummaryL and CloseB, so it has to come before the tab order and clearViews, which
    // use them.
    addClosingRow(layout);

    setTabOrder(UsageTV, TotalsSG);
    setTabOrder(TotalsSG, CloseB);

    m_follow = new QTimer(this);
    m_follow->setSingleShot(true);
    m_follow->setInterval(0);
    // RefreshUsage can throw, and an exception must not leave a slot into Qt's event loop.
    connect(m_follow, &QTimer::timeout, this, [this] { runGuarded([this] { RefreshUsage(); }); });
    connect(dm.MechanismDSrc.get(), &DataSource::dataEvent, this, [this](DataEvent event) {
        if (event != DataEvent::FieldChanged)
            followList();
    });
    for (QAction* option : std::as_const(m_treeOptions.items))
        connect(option, &QAction::toggled, this, &TUsageForm::followList);
    clearViews(QString());
}

TUsageForm::~TUsageForm() = default;

void TUsageForm::followList()
{
    // Starting a timer that already runs restarts it, so several reports in a row end in one
    // timeout. A hidden window ignores them.
    if (isVisible())
        m_follow->start();
}

void TUsageForm::clearViews(const QString& caption)
{
    MechanismL->setText(caption);
    UsageModel->clear();
    TotalsModel->setRecords({});
    SummaryL->clear();
    describe();
}

void TUsageForm::describe()
{
    describeForReaders({MechanismL->text(), SummaryL->text()});
}

void TUsageForm::RefreshUsage()
{
    // A direct call does the work a pending timer was set for; without this the same read would
    // run again.
    m_follow->stop();
    ++m_refreshes;
    // Set again only near the end, so after a failed read no mechanism counts as shown.
    m_shown.reset();
    if (!m_dm)
        return;
    WaitCursor wait;
    const std::optional<TData> mechanism = selectedMechanism(*m_dm);
    if (!mechanism) {
        clearViews(u"Механизм не выбран"_s);
        tellReaders();
        return;
    }
    clearViews(u"Механизм: "_s + mechanismCaption(*mechanism));
    // Absolute unless the structure tree asks for relative quantities.
    const bool absolute = !m_treeOptions.relative();
    Connection& connection = *m_dm->TarvelaDB;
    StructureTree tree;
    QList<TData> totals;
    QList<int> overflowed;
    try {
        tree = readWhereUsedTree(connection, mechanism->ID, absolute);
        try {
            totals = readWhereUsedTotals(connection, mechanism->ID);
        } catch (const DatabaseError&) {
            // A total beyond the range hides neither the tree nor the totals that
            // fit: they are worked out from the tree. Any other fault stands.
            const QList<UsageTotal> worked =
                whereUsedTotalsOfTree(absolute ? readWhereUsedTree(connection, mechanism->ID, false) : tree);
            // No total overflowed, so the procedure failed for another reason and its own error
            // goes on to the outer handler.
            if (std::none_of(worked.begin(), worked.end(), [](const UsageTotal& t) { return t.overflow; }))
                throw;
            for (const UsageTotal& total : worked) {
                // The size before the append is the row this record is about to take: with two
                // totals already listed, an overflowing third one is noted as row 2.
                if (total.overflow)
                    overflowed.append(int(totals.size()));
                totals.append(total.record);
            }
        }
    } catch (const Error&) {
        // The views stay empty, and say why.
        SummaryL->setText(u"Применяемость не прочитана"_s);
        describe();
        throw;
    }
    const int directUses = tree.topLevelCount();
    UsageModel->setTree(std::move(tree), m_treeOptions.captionFields());
    UsageTV->expandAll();
    // The counts are taken before the lists are moved into the model, after which their contents
    // can't be relied on.
    const int topLevel = int(totals.size());
    const qsizetype overflows = overflowed.size();
    TotalsModel->setRecords(std::move(totals), std::move(overflowed));
    SummaryL->setText(usageSummaryText(directUses, topLevel));
    describe();
    tellReaders();
    // Set before the overflow is thrown, since the views do show this mechanism by then.
    m_shown = mechanism;
    if (overflows > 0)
        throw Error(overflowMessage(overflows));
}

} // namespace tarvela
