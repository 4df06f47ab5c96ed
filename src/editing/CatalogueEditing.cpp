/*
 * Puts editing commands into the menus of the structure table, the tree and the mechanism list,
 * and runs the composition commands from start to finish. Such a command takes its whole and
 * constituent from the view it was chosen in, asks the user through a dialog, lets the editor run
 * the statement, and then hands a remembered selection to showChange, which refreshes both views
 * and puts the selections back. Table and tree commands share the dialogs and statements; they
 * differ in how they find the row and where the selection lands. The two mechanism commands just
 * start the grid's own insertion or deletion. Signals of the data module, the datasets and the
 * tree lead to updateCommands, which works out the state of the actions anew each time.
 */
#include "editing/CatalogueEditing.h"

#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "browser/StructureTable.h"
#include "browser/StructureTreeModel.h"
#include "browser/StructureTreePage.h"
#include "core/Accessibility.h"
#include "core/ErrorDisplay.h"
#include "core/Messages.h"
#include "core/WaitCursor.h"
#include "data/DataUnit.h"
#include "editing/NewMechanismRow.h"
#include "editing/QuantityDialog.h"
#include "search/MechanismPicker.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSpinBox>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace tarvela {

// editor is declared before m_dm in the class and so is built first; that is why it takes the
// parameter dm and not the member, which has no value yet at that point.
CatalogueEditing::CatalogueEditing(TMainDM& dm, MechanismList& list, StructureTable& table,
                                   StructureTreePage& tree, QObject* parent)
    : QObject(parent), editor(dm), m_dm(dm), m_table(table), m_tree(tree)
{
    setObjectName(u"CatalogueEditing"_s);
    // The handlers go in as add, change, remove, the order of the captions and keys in
    // addCommands, and the actions come back in that order too. The indexes 0 to 2 below depend on
    // it.
    const QList<QAction*> tableItems = addCommands(m_table.StrPM, m_table.StructureDBG,
                                                   {&CatalogueEditing::Str_AddConstituentMIClick,
                                                    &CatalogueEditing::Str_ChangeQuantityMIClick,
                                                    &CatalogueEditing::Str_RemoveConstituentMIClick});
    Str_AddConstituentMI = tableItems[0];
    Str_ChangeQuantityMI = tableItems[1];
    Str_RemoveConstituentMI = tableItems[2];
    Str_AddConstituentMI->setObjectName(u"Str_AddConstituentMI"_s);
    Str_ChangeQuantityMI->setObjectName(u"Str_ChangeQuantityMI"_s);
    Str_RemoveConstituentMI->setObjectName(u"Str_RemoveConstituentMI"_s);
    const QList<QAction*> treeItems = addCommands(m_tree.TreePM, m_tree.StructureTV,
                                                  {&CatalogueEditing::Tree_AddConstituentMIClick,
                                                   &CatalogueEditing::Tree_ChangeQuantityMIClick,
                                                   &CatalogueEditing::Tree_RemoveConstituentMIClick});
    Tree_AddConstituentMI = treeItems[0];
    Tree_ChangeQuantityMI = treeItems[1];
    Tree_RemoveConstituentMI = treeItems[2];
    Tree_AddConstituentMI->setObjectName(u"Tree_AddConstituentMI"_s);
    Tree_ChangeQuantityMI->setObjectName(u"Tree_ChangeQuantityMI"_s);
    Tree_RemoveConstituentMI->setObjectName(u"Tree_RemoveConstituentMI"_s);

    // The list's keys of the administrator, in its menu as well; the grid
    // keeps taking the keys themselves.
    list.MechPM->addSeparator();
    Mech_NewMI = list.MechPM->addAction(u"Новый механизм"_s);
    Mech_NewMI->setObjectName(u"Mech_NewMI"_s);
    // Ctrl+N for a screen reader user, whose reader takes Insert.
    Mech_NewMI->setShortcuts({QKeySequence(Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_N)});
    showEveryKey(Mech_NewMI);
    Mech_DeleteMI = list.MechPM->addAction(u"Удалить механизм..."_s);
    Mech_DeleteMI->setObjectName(u"Mech_DeleteMI"_s);
    Mech_DeleteMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    DBGrid* grid = list.MechanismDBG;
    // These two actions are added to the menu and not to the grid. With the widget context their
    // keys show in the menu but do not fire from other places in the window, where they would
    // compete with the grid's own handling.
    for (QAction* item : {Mech_NewMI, Mech_DeleteMI})
        item->setShortcutContext(Qt::WidgetShortcut);
    connect(Mech_NewMI, &QAction::triggered, this, [grid] {
        runGuarded([grid] {
            grid->setFocus();
            grid->insertRow();
        });
    });
    connect(Mech_DeleteMI, &QAction::triggered, this,
            [grid] { runGuarded([grid] { grid->deleteCurrentRow(); }); });
    connect(list.MechPM, &QMenu::aboutToShow, this, &CatalogueEditing::updateCommands);

    // The commands follow the account, the selected mechanism, the table's rows and the tree's selection.
    connect(&m_dm, &TMainDM::catalogueEditableChanged, this, &CatalogueEditing::updateCommands);
    connect(&m_dm, &TMainDM::structureMomentChanged, this, &CatalogueEditing::updateCommands);
    // The table's command states depend on the current row, so a move in either dataset has to
    // reach updateCommands.
    connect(m_dm.MechanismT.get(), &Dataset::dataEvent, this, &CatalogueEditing::updateCommands);
    connect(m_dm.StructureQ.get(), &Dataset::dataEvent, this, &CatalogueEditing::updateCommands);
    // A model reset clears the view's current index without a currentChanged signal, so the
    // connection below would miss a rebuilt tree.
    connect(m_tree.model, &QAbstractItemModel::modelReset, this, &CatalogueEditing::updateCommands);
    // This binds to the selection model the view has now. QTreeView gets a new one with setModel,
    // so the tree's model must be set before this object is made and must stay the same
    // afterwards.
    connect(m_tree.StructureTV->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CatalogueEditing::updateCommands);
    // None of the signals above stands for the structure type by itself, yet tableRow and the
    // table's add command depend on it. Working the states out again just before the menu opens
    // keeps the menu in step with it.
    connect(m_table.StrPM, &QMenu::aboutToShow, this, &CatalogueEditing::updateCommands);
    connect(m_tree.TreePM, &QMenu::aboutToShow, this, &CatalogueEditing::updateCommands);

    // The callback holds this object, so the object has to live as long as the grid may ask its
    // question.
    list.MechanismDBG->setDeleteQuestion([this] { return deleteQuestion(); });
    installNewMechanismRow(m_dm, list, editor);
    // An action starts visible and enabled. Without this first call the commands would stay so,
    // whatever the account, until one of the signals above came.
    updateCommands();
}

// Builds one view's three commands. The captions, keys and handlers are parallel lists: entry i of
// each belongs to the same command, so a new command or a new order has to be made in all of them
// and in the constructor that picks the actions by index.
QList<QAction*> CatalogueEditing::addCommands(QMenu* menu, QWidget* view,
                                              const std::array<void (CatalogueEditing::*)(), 3>& handlers)
{
    const QString captions[] = {u"Добавить в состав..."_s, u"Изменить количество..."_s,
                                u"Удалить из состава"_s};
    // Return and Enter are different keys to Qt, the main one and the one on the number pad, so
    // both are listed for changing the quantity.
    const QList<QKeySequence> keys[] = {
        // A screen reader takes Insert as its own modifier: a second key that it leaves alone.
        {QKeySequence(Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Insert)},
        {QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
        {QKeySequence(Qt::Key_Delete)}};
    QList<QAction*> actions;
    menu->addSeparator();
    for (int i = 0; i < 3; ++i) {
        QAction* action = menu->addAction(captions[i]);
        action->setShortcuts(keys[i]);
        // The keys act where the view has the focus, and only there.
        action->setShortcutContext(Qt::WidgetShortcut);
        // The menu alone is not enough for the keys: a shortcut with the widget context works for
        // the widgets that the action was added to, and the one with the focus is the view.
        view->addAction(action);
        connect(action, &QAction::triggered, this, guard(this, handlers[std::size_t(i)]));
        actions.append(action);
    }
    return actions;
}

QWidget* CatalogueEditing::window() const
{
    // The tree's commands use this window as the parent of their dialogs as well.
    return m_table.StructureDBG->window();
}

// ---------------------------------------------------------------- what is selected

std::optional<CatalogueEditing::Row> CatalogueEditing::tableRow() const
{
    // The row counts only with the direct type, where the selected mechanism is the immediate
    // whole of each row shown. With another type the pair of selected mechanism and row need not
    // be a composition row, and a statement for it would miss.
    const std::optional<TData> whole = selectedMechanism(m_dm);
    const Query& q = *m_dm.StructureQ;
    if (!whole || m_table.State.StructureType != StructureKind::Direct || !q.isActive() ||
        !q.hasCurrentRow() || m_dm.StructureQID->isNull())
        return std::nullopt;
    // The values are copied out of the dataset, so a command keeps working on the row it started
    // with while its dialog is open, even if the current row moves meanwhile.
    return Row{*whole,
               {.ID = m_dm.StructureQID->asInteger(),
                .Quantity = m_dm.StructureQQuantity->asInteger(),
                .Class = m_dm.StructureQClass->asString().trimmed(),
                .Name = m_dm.StructureQName->asString().trimmed()}};
}

QModelIndex CatalogueEditing::treeCurrent() const
{
    return m_tree.StructureTV->currentIndex();
}

std::optional<TData> CatalogueEditing::treeWhole() const
{
    // With no node selected, the root.
    const QModelIndex current = treeCurrent();
    // A copy is returned, not the model's pointer, because the tree is rebuilt after a change. A
    // null record gives no whole, which also disables the tree's add command.
    const TData* data = m_tree.model->record(current.isValid() ? current : m_tree.model->index(0, 0));
    return data ? std::optional<TData>(*data) : std::nullopt;
}

std::optional<CatalogueEditing::Row> CatalogueEditing::treeRow() const
{
    // The whole is the node's direct parent, not the root of the tree. With node 7 under 3 under 1
    // the row is whole 3 and constituent 7, and the statements then address that pair. Both
    // records must be there, or there is no row.
    const QModelIndex current = treeCurrent();
    const TData* constituent = m_tree.model->record(current);
    const TData* whole = m_tree.model->record(current.parent());
    if (!constituent || !whole)
        return std::nullopt;
    return Row{*whole, *constituent};
}

QList<qint32> CatalogueEditing::treePath(const QModelIndex& index) const
{
    // Walks from the node up to the root and puts each identifier in front: for node 7 under 3
    // under 1 it sees 7, 3, 1 and returns {1, 3, 7}. The whole path is kept because a constituent
    // can stand in several places of the tree, which its own identifier would not tell apart.
    QList<qint32> path;
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        path.prepend(m_tree.model->record(i)->ID);
    return path;
}

void CatalogueEditing::updateCommands()
{
    // The administrator sees them; while the catalogue at a moment is shown they are disabled.
    const bool visible = m_dm.catalogueEditable();
    const bool admin = editor.allowed();
    const bool whole = admin && selectedMechanism(m_dm).has_value();
    const bool direct = m_table.State.StructureType == StructureKind::Direct;
    const bool row = admin && tableRow().has_value();
    const bool treeNode = admin && treeRow().has_value();
    // Adding to the table needs no current row, just a selected mechanism and the direct type, so
    // an empty composition can get its first constituent. Changing and removing need a row.
    const std::pair<QAction*, bool> states[] = {
        {Str_AddConstituentMI, whole && direct},
        {Str_ChangeQuantityMI, row},
        {Str_RemoveConstituentMI, row},
        {Tree_AddConstituentMI, whole && treeWhole().has_value()},
        {Tree_ChangeQuantityMI, treeNode},
        {Tree_RemoveConstituentMI, treeNode},
        {Mech_NewMI, admin},
        {Mech_DeleteMI, whole},
    };
    for (const auto& [action, enabled] : states) {
        action->setVisible(visible);
        action->setEnabled(enabled);
    }
}

// ---------------------------------------------------------------- the commands

void CatalogueEditing::Str_AddConstituentMIClick()
{
    // The same conditions as in updateCommands are tested again, because the slot is public and
    // the state may have changed since the action was last enabled.
    const std::optional<TData> whole = selectedMechanism(m_dm);
    if (!whole || m_table.State.StructureType != StructureKind::Direct)
        return;
    // Taken before the change: the editor may refresh the data module while it adds, after which
    // the views no longer tell where the user was.
    Selection selection = currentSelection();
    const std::optional<qint32> added = addConstituentTo(*whole);
    if (!added)
        return;
    // The table is to land on the new constituent, while the tree keeps the node it had.
    selection.tableId = *added;
    showChange(selection);
}

void CatalogueEditing::Str_ChangeQuantityMIClick()
{
    // Here the selection can be read after the change. The update goes through change(), which
    // does not refresh, and the row keeps its identifier, so both views still stand where they
    // did.
    const std::optional<Row> row = tableRow();
    if (row && changeQuantityOf(*row))
        showChange(currentSelection());
}

void CatalogueEditing::Str_RemoveConstituentMIClick()
{
    const std::optional<Row> row = tableRow();
    if (!row)
        return;
    Selection selection = currentSelection();
    if (!removeConstituent(*row))
        return;
    // The row that takes its place.
    selection.tableId.reset();
    // Without the identifier selectTableRow goes by position. If row 4 was removed, the old row 5
    // is now at position 4 and becomes current.
    showChange(selection);
}

void CatalogueEditing::Tree_AddConstituentMIClick()
{
    const std::optional<TData> whole = treeWhole();
    if (!whole || !selectedMechanism(m_dm))
        return;
    Selection selection = currentSelection();
    // With no node selected treeWhole fell back to the root, so the path has to start there too.
    // For root 1 and new constituent 9 it becomes {1, 9}; with 9 alone selectTreeNode would look
    // for it at the top level and find nothing.
    if (selection.treePath.isEmpty())
        selection.treePath = {whole->ID};
    const std::optional<qint32> added = addConstituentTo(*whole);
    if (!added)
        return;
    selection.treePath.append(*added);
    showChange(selection);
}

void CatalogueEditing::Tree_ChangeQuantityMIClick()
{
    const std::optional<Row> row = treeRow();
    if (row && changeQuantityOf(*row))
        showChange(currentSelection());
}

void CatalogueEditing::Tree_RemoveConstituentMIClick()
{
    const std::optional<Row> row = treeRow();
    if (!row)
        return;
    // The path still ends with the node to be removed, such as {1, 3, 7}. Dropping its last entry
    // after the deletion leaves {1, 3}, the parent's path.
    Selection selection = currentSelection();
    if (!removeConstituent(*row))
        return;
    // The parent takes the place of the node that went.
    selection.treePath.removeLast();
    showChange(selection);
}

// Returns the constituent's identifier once a statement has run, whether it put in a new row or
// raised the quantity of an existing one. Nothing is returned when the picker is left without
// that. A missing right is thrown before the picker appears.
std::optional<qint32> CatalogueEditing::addConstituentTo(const TData& whole)
{
    // No dialog for a change that the database user cannot make.
    editor.requireRights({CatalogueRight::AddRow});
    // The title stays short; the mechanism, however long its name, is on a line of its own.
    MechanismPicker picker(*m_dm.TarvelaDB, u"Добавить в состав"_s, window());
    picker.setSubject(u"В состав механизма %1"_s.arg(mechanismTitle(whole.ID, whole.Name)));
    QuantityField* quantityField = makeQuantityField(&picker);
    picker.addField(u"&Количество:"_s, quantityField);
    std::optional<qint32> added;
    // A refusal (a cycle, a quantity out of range) is told over the picker,
    // which stays open with what was typed.
    picker.setTaking([&](const MechanismMatch& chosen) {
        // A text the field cannot take is told and stays, rather than a number it never showed.
        if (!quantityField->acceptTyped())
            return false;
        const qint32 quantity = qint32(quantityField->value());
        // Declared outside the block so that the wait cursor ends with the block, before the
        // question below can appear, while the result lives on.
        std::optional<qint32> present;
        {
            WaitCursor wait;
            present = editor.quantity(whole.ID, chosen.id);
        }
        if (present) {
            // This right is asked for only now, since a new row needs just the right to insert. It
            // comes before the question, so the user is not asked to confirm something that would
            // then be refused.
            editor.requireRights({CatalogueRight::ChangeRow});
            const QString question =
                u"Механизм %1 уже входит в состав %2 в количестве %3.\n\nДобавить %4 к его количеству?"_s
                    .arg(mechanismTitle(chosen.id, chosen.name), mechanismTitle(whole.ID, whole.Name))
                    .arg(*present)
                    .arg(quantity);
            if (!confirmYesNo(&picker, question)) {
                picker.reject(); // No changes nothing, as Cancel
                return false;
            }
            WaitCursor wait;
            // The typed number is added to the stored one: with 3 present and 2 typed the row ends
            // at 5.
            editor.addToQuantity(whole.ID, chosen.id, quantity);
        } else {
            WaitCursor wait;
            editor.addConstituent(whole.ID, chosen.id, quantity);
        }
        // Reached only when the editor did not throw, so added stays empty after a refusal and the
        // picker can be used again.
        added = chosen.id;
        return true;
    });
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return added;
}

bool CatalogueEditing::changeQuantityOf(const Row& row)
{
    editor.requireRights({CatalogueRight::ChangeRow});
    std::optional<qint32> now;
    {
        WaitCursor wait;
        // The dialog starts from the quantity in the database, not from the one the view holds,
        // and from 1 when the pair has no row.
        now = editor.quantity(row.whole.ID, row.constituent.ID);
    }
    QuantityDialog dialog(u"%1 в составе %2"_s.arg(mechanismTitle(row.constituent.ID, row.constituent.Name),
                                                   mechanismTitle(row.whole.ID, row.whole.Name)),
                          now.value_or(1), window());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    WaitCursor wait;
    editor.changeQuantity(row.whole.ID, row.constituent.ID, dialog.quantity());
    return true;
}

bool CatalogueEditing::removeConstituent(const Row& row)
{
    editor.requireRights({CatalogueRight::RemoveRow});
    const QString question =
        u"Удалить %1 из состава %2?"_s.arg(mechanismTitle(row.constituent.ID, row.constituent.Name),
                                           mechanismTitle(row.whole.ID, row.whole.Name));
    if (!confirmYesNo(window(), question))
        return false;
    // Created after the question is answered, so the wait cursor does not lie over the message
    // box.
    WaitCursor wait;
    editor.removeConstituent(row.whole.ID, row.constituent.ID);
    return true;
}

// ---------------------------------------------------------------- showing a change

CatalogueEditing::Selection CatalogueEditing::currentSelection() const
{
    Selection selection;
    const Query& q = *m_dm.StructureQ;
    if (q.isActive() && q.hasCurrentRow()) {
        // The position is kept even when the identifier is null, as a fallback for selectTableRow.
        // With no current row it stays at -1, which means no position.
        selection.tableRow = q.currentRow();
        if (!m_dm.StructureQID->isNull())
            selection.tableId = m_dm.StructureQID->asInteger();
    }
    if (treeCurrent().isValid())
        selection.treePath = treePath(treeCurrent());
    return selection;
}

void CatalogueEditing::showChange(const Selection& selection)
{
    WaitCursor wait;
    // Has to be read before the refresh, which may itself open the query and so hide that it was
    // closed.
    const bool open = m_dm.StructureQ->isActive();
    m_table.RefreshStructureTable();
    // A closed query rebuilds nothing when it opens: the tree is rebuilt here.
    if (!open)
        m_tree.RebuildStructureTree();
    // The selections come after both views have their new content, as rows and model indexes from
    // before the refresh no longer hold. updateCommands comes last because it reads the current
    // row and node set here.
    selectTableRow(selection);
    selectTreeNode(selection.treePath);
    updateCommands();
}

void CatalogueEditing::selectTableRow(const Selection& selection)
{
    Query& q = *m_dm.StructureQ;
    if (!q.isActive() || q.isEmpty())
        return;
    int target = -1;
    if (selection.tableId) {
        const int column = m_dm.StructureQID->column();
        // The dataset holds just the rows read so far, so the search fetches more whenever it
        // reaches their end: with 100 rows read, looking at row 100 triggers fetchMore, and a
        // result of 0 ends the search. The row buffers are read directly, so the current row does
        // not move during the search.
        for (int row = 0; target < 0; ++row) {
            if (row >= q.rowCount() && q.fetchMore() == 0)
                break;
            const char* buffer = q.rowBuffer(row);
            if (!q.layout().isNull(buffer, column) &&
                q.layout().readInteger(buffer, column) == *selection.tableId)
                target = row;
        }
    }
    // Used when no identifier was asked for or its row is gone.
    if (target < 0 && selection.tableRow >= 0)
        target = selection.tableRow;
    if (target >= 0)
        q.moveTo(target);
}

void CatalogueEditing::selectTreeNode(const QList<qint32>& path)
{
    // The deepest node of the path that is there.
    StructureTreeModel& model = *m_tree.model;
    QModelIndex found;
    QModelIndex parent;
    for (qsizetype depth = 0; depth < path.size(); ++depth) {
        QModelIndex next;
        // Compares the children of one level with the path's entry for that level, starting at the
        // top, where parent is still invalid. For path {1, 3, 7} with 7 gone, the loop stops at
        // the last level and found stays on 3.
        for (int row = 0, n = model.rowCount(parent); row < n && !next.isValid(); ++row) {
            const QModelIndex child = model.index(row, 0, parent);
            if (model.record(child)->ID == path[depth])
                next = child;
        }
        if (!next.isValid())
            break;
        found = parent = next;
    }
    if (!found.isValid())
        return;
    m_tree.StructureTV->setCurrentIndex(found);
    // As much of the node's own breakdown in view as there is room for, the node itself always.
    QModelIndex last = found;
    // Goes down the last child at each level to the lowest node of the breakdown. For a leaf this
    // is the node itself.
    while (model.rowCount(last) > 0)
        last = model.index(model.rowCount(last) - 1, 0, last);
    // The order matters: the second scroll has the last word, so when the breakdown is taller than
    // the view, the node wins over its end.
    m_tree.StructureTV->scrollTo(last);
    m_tree.StructureTV->scrollTo(found);
}

// ---------------------------------------------------------------- deleting a mechanism

QString CatalogueEditing::deleteQuestion() const
{
    const std::optional<TData> mechanism = selectedMechanism(m_dm);
    // With no mechanism selected the empty uses have a count of 0, which gives the plain question
    // without a list.
    if (!mechanism)
        return deleteMechanismQuestion({}, {});
    WaitCursor wait;
    return deleteMechanismQuestion({mechanism->ID, mechanism->Class, mechanism->Name},
                                   editor.usesOf(mechanism->ID));
}

CatalogueEditing* installCatalogueEditing(TMainDM& dm, MechanismList& list, StructureTable& table,
                                          StructureTreePage& tree)
{
    // The table becomes the parent and deletes this object with itself. The data module, the list
    // and the tree are not owned and have to live at least as long.
    return new CatalogueEditing(dm, list, table, tree, &table);
}

} // namespace tarvela
