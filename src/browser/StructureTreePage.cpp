#include "browser/StructureTreePage.h"

#include "browser/CompositionCycle.h"
#include "browser/Menus.h"
#include "browser/StructureTreeModel.h"
#include "core/Error.h"
#include "core/ErrorDisplay.h"
#include "core/WaitCursor.h"
#include "data/DataUnit.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QTreeView>

#include <algorithm>

namespace tarvela {

// ---------------------------------------------------------------- StructureTreePage

StructureTreePage::StructureTreePage(QTableWidget* detail, TMainDM& dm, QObject* parent)
    : QObject(parent), StructureSG(detail), m_dm(dm)
{
    buildView();
    buildOptionsMenu();
    buildExpandCommands();

    StructureTV->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StructureTV, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { TreePM->popup(StructureTV->viewport()->mapToGlobal(at)); });

    m_dm.setStructureTreeRebuild([this] { RebuildStructureTree(); });
}

void StructureTreePage::buildView()
{
    StructureTV = new QTreeView;
    StructureTV->setObjectName(QStringLiteral("StructureTV"));
    StructureTV->setAccessibleName(QStringLiteral("Дерево состава"));
    StructureTV->setAccessibleDescription(QStringLiteral("Состав выделенного механизма в виде дерева"));
    model = new StructureTreeModel(this);
    StructureTV->setModel(model);
    StructureTV->setHeaderHidden(true);
    StructureTV->setIndentation(19);
    StructureTV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StructureTV->setUniformRowHeights(true);
    // Deep nodes stay readable: the one column is as wide as the captions at
    // their indentation (see fitColumn), and the view scrolls sideways when
    // that is wider than the view.
    StructureTV->header()->setStretchLastSection(false);
    // Measured are the rows on screen, whatever the size of the tree.
    StructureTV->header()->setResizeContentsPrecision(0);
    connect(StructureTV->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fitColumn(false); });
    // Branches opened by the user or the expand commands: measured once the
    // view has laid them out, however many open at once.
    m_fitLater.setSingleShot(true);
    connect(&m_fitLater, &QTimer::timeout, this, [this] { fitColumn(false); });
    connect(StructureTV, &QTreeView::expanded, &m_fitLater, qOverload<>(&QTimer::start));
    StructureTV->setSelectionMode(QAbstractItemView::SingleSelection);
    StructureTV->setEnabled(false);
    StructureTV->viewport()->installEventFilter(this);
}

void StructureTreePage::buildOptionsMenu()
{
    TreePM = new QMenu(StructureTV);
    TreePM->setObjectName(QStringLiteral("TreePM"));
    Tree_ShowMenu = TreePM->addMenu(QStringLiteral("Показывать"));
    Tree_ModeMenu = TreePM->addMenu(QStringLiteral("Режим"));
    Tree_QuantityMenu = TreePM->addMenu(QStringLiteral("Количество"));
    Tree_ShowMI = Tree_ShowMenu->menuAction();
    Tree_ModeMI = Tree_ModeMenu->menuAction();
    Tree_QuantityMI = Tree_QuantityMenu->menuAction();
    const QList<QAction*> show =
        addCheckItems(Tree_ShowMenu, {QStringLiteral("ID"), QStringLiteral("Класс"),
                                      QStringLiteral("Название"), QStringLiteral("Количество")});
    Tree_ShowIDMI = show[0];
    Tree_ShowClassMI = show[1];
    Tree_ShowNameMI = show[2];
    Tree_ShowQuantityMI = show[3];
    const QList<QAction*> mode =
        addRadioGroup(Tree_ModeMenu, {QStringLiteral("До материалов"), QStringLiteral("До деталей")});
    Tree_ModeMaterialsMI = mode[0];
    Tree_ModeComponentsMI = mode[1];
    const QList<QAction*> quantity =
        addRadioGroup(Tree_QuantityMenu, {QStringLiteral("Абсолютное"), QStringLiteral("Относительное")});
    Tree_QuantityAbsoluteMI = quantity[0];
    Tree_QuantityRelativeMI = quantity[1];

    const std::pair<QAction*, void (StructureTreePage::*)()> handlers[] = {
        {Tree_ShowIDMI, &StructureTreePage::Tree_ShowIDMIClick},
        {Tree_ShowClassMI, &StructureTreePage::Tree_ShowClassMIClick},
        {Tree_ShowNameMI, &StructureTreePage::Tree_ShowNameMIClick},
        {Tree_ShowQuantityMI, &StructureTreePage::Tree_ShowQuantityMIClick},
        {Tree_ModeMaterialsMI, &StructureTreePage::Tree_ModeMaterialsMIClick},
        {Tree_ModeComponentsMI, &StructureTreePage::Tree_ModeComponentsMIClick},
        {Tree_QuantityAbsoluteMI, &StructureTreePage::Tree_QuantityAbsoluteMIClick},
        {Tree_QuantityRelativeMI, &StructureTreePage::Tree_QuantityRelativeMIClick},
    };
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this, guard(this, handler));
}

void StructureTreePage::buildExpandCommands()
{
    TreePM->addSeparator();
    Tree_ExpandAllMI = TreePM->addAction(QStringLiteral("Развернуть всё"));
    Tree_ExpandAllMI->setObjectName(QStringLiteral("Tree_ExpandAllMI"));
    Tree_ExpandAllMI->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    Tree_CollapseAllMI = TreePM->addAction(QStringLiteral("Свернуть всё"));
    Tree_CollapseAllMI->setObjectName(QStringLiteral("Tree_CollapseAllMI"));
    Tree_CollapseAllMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    Tree_ExpandToMenu = TreePM->addMenu(QStringLiteral("Развернуть до уровня"));
    Tree_ExpandToMenu->menuAction()->setObjectName(QStringLiteral("Tree_ExpandToMI"));
    for (int level = 1; level <= 9; ++level) {
        QAction* item = Tree_ExpandToMenu->addAction(QString::number(level));
        item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + level)));
        connect(item, &QAction::triggered, this,
                [this, level] { runGuarded([&] { expandToLevel(level); }); });
        Tree_ExpandToMIs.append(item);
    }
    connect(Tree_ExpandAllMI, &QAction::triggered, this, [this] {
        WaitCursor wait;
        StructureTV->expandAll();
        m_fitLater.start();
    });
    connect(Tree_CollapseAllMI, &QAction::triggered, this, [this] { StructureTV->collapseAll(); });
    // The keys work while the tree has the focus, and the menu shows them.
    QList<QAction*> keyed{Tree_ExpandAllMI, Tree_CollapseAllMI};
    keyed += Tree_ExpandToMIs;
    for (QAction* item : std::as_const(keyed)) {
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        StructureTV->addAction(item);
    }
    StructureTV->installEventFilter(this);
}

StructureTreeOptions StructureTreePage::options() const
{
    return {{Tree_ShowIDMI, Tree_ShowClassMI, Tree_ShowNameMI, Tree_ShowQuantityMI, Tree_QuantityAbsoluteMI,
             Tree_QuantityRelativeMI},
            [this] { return captionFields(); },
            [this] { return Tree_QuantityRelativeMI->isChecked(); }};
}

CaptionFields StructureTreePage::captionFields() const
{
    // The values are positional and must follow the declaration order of CaptionFields: ID, Class,
    // Name, Quantity.
    return {Tree_ShowIDMI->isChecked(), Tree_ShowClassMI->isChecked(), Tree_ShowNameMI->isChecked(),
            Tree_ShowQuantityMI->isChecked()};
}

QString StructureTreePage::FormatNodeCaption(const TData& data) const
{
    // The qualified name is needed, as the plain one would find this member function. The marks
    // are read as they are now, while the model keeps those of its build.
    return tarvela::FormatNodeCaption(data, captionFields());
}

void StructureTreePage::RebuildStructureTree()
{
    ++m_rebuilds;
    WaitCursor wait;
    Query& q = *m_dm.StructureTreeQ;
    q.close();

    // At a moment the root is named as it was then, as its constituents are.
    const std::optional<TData> root = shownMechanism(m_dm);
    if (!root) {
        model->clear();
        clearDetail();
        return;
    }
    const qint32 id = root->ID;
    // By name: the query of the catalogue at a moment has the moment in front.
    q.paramByName(QStringLiteral("Mechanism_ID")).setAsInteger(id);
    q.paramByName(QStringLiteral("Multiply")).setAsInteger(1);
    Param& follow = q.paramByName(QStringLiteral("IsFollowMultiply"));
    if (Tree_QuantityAbsoluteMI->isChecked())
        follow.setAsString(QStringLiteral("T"));
    if (Tree_QuantityRelativeMI->isChecked())
        follow.setAsString(QStringLiteral("F"));
    Param& till = q.paramByName(QStringLiteral("IsTillMaterials"));
    if (Tree_ModeMaterialsMI->isChecked())
        till.setAsString(QStringLiteral("T"));
    if (Tree_ModeComponentsMI->isChecked())
        till.setAsString(QStringLiteral("F"));
    auto explained = [&](const DatabaseError& e) {
        return explainedCompositionError(*m_dm.TarvelaDB, e, id, CompositionWay::Constituents,
                                         m_dm.structureMoment());
    };
    StructureTV->setEnabled(true);
    StructureTree tree;
    const int rootNode = tree.addNode(-1, *root);
    // What was read before a failure is shown, and the detail follows the
    // tree shown: its root, never a node of the tree before; a query that
    // does not even open leaves both empty.
    bool shown = false;
    auto show = [&] {
        shown = true;
        tree.finish();
        model->setTree(std::move(tree), captionFields());
        StructureTV->expandAll();
        fitColumn(true);
        showDetail(*root);
    };
    try {
        q.open();
    } catch (...) {
        model->clear();
        clearDetail();
        try {
            throw;
        } catch (const DatabaseError& e) {
            throw explained(e);
        }
    }
    try {
        q.first();
        QueryTreeRows rows(q);
        AddTreeChildren(tree, rootNode, id, rows);
        show();
        if (rows.failure())
            std::rethrow_exception(rows.failure());
    } catch (...) {
        if (!shown)
            show();
        try {
            throw;
        } catch (const DatabaseError& e) {
            throw explained(e);
        }
    }
}

void StructureTreePage::fitColumn(bool newBuild)
{
    // The column grows as deeper or longer captions come on screen and keeps
    // its width while the build lasts, so the scroll bar does not jump back;
    // it is never narrower than the view, so a click anywhere on a row selects
    // it.
    QHeaderView* header = StructureTV->header();
    StructureTV->resizeColumnToContents(0);
    // The caption width is remembered apart from the view's width. With captions of 420 in a view
    // of 500 the column is 500; if the view shrinks to 350, it falls back to 420, not to 350.
    m_captionsWidth = std::max(newBuild ? 0 : m_captionsWidth, header->sectionSize(0));
    header->resizeSection(0, std::max(m_captionsWidth, StructureTV->viewport()->width()));
    // A new build starts at its root, as at the top so at the left.
    if (newBuild)
        StructureTV->horizontalScrollBar()->setValue(0);
}

void StructureTreePage::showDetail(const TData& data)
{
    setDetail({QString::number(data.ID), data.Class, data.Name, QString::number(data.Quantity)});
}

void StructureTreePage::clearDetail()
{
    setDetail({QString(), QString(), QString(), QString()});
}

void StructureTreePage::setDetail(const std::array<QString, 4>& values)
{
    for (int column = 0; column < 4; ++column) {
        // Values go into row 1, the second row of the table. A cell has no item until one is set,
        // so the first call creates it and the table takes ownership; later calls only change the
        // text.
        if (QTableWidgetItem* item = StructureSG->item(1, column))
            item->setText(values[std::size_t(column)]);
        else
            StructureSG->setItem(1, column, new QTableWidgetItem(values[std::size_t(column)]));
    }
}

void StructureTreePage::StructureTVClick()
{
    // With no current node there is no record, and the detail row keeps its contents.
    if (const TData* data = model->record(StructureTV->currentIndex()))
        showDetail(*data);
}

void StructureTreePage::expandToLevel(int level)
{
    WaitCursor wait;
    StructureTV->collapseAll();
    // Qt counts depth from 0 at the top: level 1 opens the root and shows its direct children,
    // level 3 opens depths 0 to 2. A level of 0 or less leaves everything collapsed.
    if (level > 0)
        StructureTV->expandToDepth(level - 1);
    m_fitLater.start();
}

void StructureTreePage::typeAhead(const QString& typed)
{
    const StructureTree& tree = model->tree();
    const TypeAheadBuffer::Search wanted = m_typeAhead.add(typed, QApplication::keyboardInputInterval());
    const int current = model->node(StructureTV->currentIndex());
    const int start = current < 0 ? 0 : wanted.fromCurrent ? current : current + 1;
    // Nodes are numbered in pre-order, the order in which they are shown.
    const int found = findWrapped(tree.size(), start, [&](int node) {
        const TData& data = tree.node(node).data;
        return typeAheadMatches(wanted.text, data.ID, data.Name);
    });
    if (found < 0 || found == current)
        return;
    const QModelIndex index = model->nodeIndex(found);
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
        StructureTV->expand(above);
    StructureTV->setCurrentIndex(index);
    StructureTV->scrollTo(index);
}

bool StructureTreePage::eventFilter(QObject* watched, QEvent* event)
{
    // Printable keys without Ctrl or Alt search the whole tree, not only the
    // branches that are open, as the view's own search would.
    if (event->type() == QEvent::KeyPress && watched == StructureTV) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Enter, arrows and similar keys yield no printable text and go on to the view, as does
        // the space bar.
        if (!text.isEmpty() && text.front().isPrint() && !text.front().isSpace() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            runGuarded([&] { typeAhead(text); });
            // Consuming the key keeps the view from running its own search on the same character.
            return true;
        }
    }
    // The column is at least as wide as the viewport, so it has to follow each change of the
    // viewport's size.
    if (event->type() == QEvent::Resize && watched == StructureTV->viewport())
        fitColumn(false);
    // Only a click fills the detail row; moving with the keyboard does not. The
    // event type comes first: while the tree is destroyed its viewport is gone.
    if (event->type() == QEvent::MouseButtonRelease && watched == StructureTV->viewport() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        runGuarded([this] { StructureTVClick(); });
    // Clicks and resizes are only observed here and still reach the view for its normal handling.
    return QObject::eventFilter(watched, event);
}

// The model formats captions with the fields stored at build time, so a changed mark shows only
// after a rebuild, which also runs the query again and expands the whole tree.
void StructureTreePage::Tree_ShowIDMIClick()
{
    RebuildStructureTree();
}

void StructureTreePage::Tree_ShowClassMIClick()
{
    RebuildStructureTree();
}

void StructureTreePage::Tree_ShowNameMIClick()
{
    RebuildStructureTree();
}

void StructureTreePage::Tree_ShowQuantityMIClick()
{
    RebuildStructureTree();
}

// The mode is a query parameter, so switching it changes which rows are fetched and cannot be done
// on the tree already built.
void StructureTreePage::Tree_ModeMaterialsMIClick()
{
    RebuildStructureTree();
}

void StructureTreePage::Tree_ModeComponentsMIClick()
{
    RebuildStructureTree();
}

void StructureTreePage::Tree_QuantityAbsoluteMIClick()
{
    RebuildStructureTree();
}

void StructureTreePage::Tree_QuantityRelativeMIClick()
{
    RebuildStructureTree();
}

void StructureTreePage::Start()
{
    // Every option gets its mark even when a rebuild fails.
    FirstFailure failure;
    for (QAction* item :
         {Tree_ShowNameMI, Tree_ShowQuantityMI, Tree_ModeMaterialsMI, Tree_QuantityAbsoluteMI})
        failure.run([item] { invoke(item); });
    failure.rethrow();
}

} // namespace tarvela
