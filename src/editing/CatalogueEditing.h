#pragma once

#include "browser/StructureTree.h"
#include "editing/CatalogueEditor.h"

#include <QList>
#include <QObject>

#include <array>
#include <optional>

class QAction;
class QMenu;
class QModelIndex;
class QWidget;

namespace tarvela {

class MechanismList;
class StructureTable;
class StructureTreePage;
class TMainDM;

// The administrator's commands on the catalogue in the browser's windows. In
// the structure table (type "Прямой": its rows are the selected mechanism's
// own composition rows) and in the tree: add a constituent (Insert), change
// its quantity (F2, Enter), remove it (Delete). In the tree they act on the
// selected node: adding puts a constituent into the node's composition, the
// other two act on the node's own row in its parent's composition. After a
// change both views show it at once, each keeping its selected row or node.
// For any other account the commands are hidden and disabled, and the editor
// refuses them as well.
class CatalogueEditing : public QObject
{
    Q_OBJECT

public:
    CatalogueEditing(TMainDM& dm, MechanismList& list, StructureTable& table, StructureTreePage& tree,
                     QObject* parent = nullptr);

    CatalogueEditor editor;

    QAction* Str_AddConstituentMI;
    QAction* Str_ChangeQuantityMI;
    QAction* Str_RemoveConstituentMI;
    QAction* Tree_AddConstituentMI;
    QAction* Tree_ChangeQuantityMI;
    QAction* Tree_RemoveConstituentMI;
    // The mechanism list's two commands, shown to the administrator only.
    QAction* Mech_NewMI;
    QAction* Mech_DeleteMI;

    void Str_AddConstituentMIClick();
    void Str_ChangeQuantityMIClick();
    void Str_RemoveConstituentMIClick();
    void Tree_AddConstituentMIClick();
    void Tree_ChangeQuantityMIClick();
    void Tree_RemoveConstituentMIClick();

    // Shows, hides, enables and disables the commands for the account and the selection.
    void updateCommands();

    // The question Ctrl+Delete asks in the mechanism grid about its current row.
    QString deleteQuestion() const;

    // Where each view's selection is to land after a change.
    struct Selection
    {
        std::optional<qint32> tableId; // the table's row of this constituent
        int tableRow = -1;             // else this position
        QList<qint32> treePath;        // the tree's node of these identifiers from the root
    };
    // Shows a change of the catalogue in both views, as each command does after
    // its statement: the table's query runs anew, which rebuilds the tree; then
    // the selections are put back.
    void showChange(const Selection& selection);
    // Where the views' selections are now.
    Selection currentSelection() const;

private:
    // One composition row as a view shows it: the whole and the constituent.
    struct Row
    {
        TData whole;
        TData constituent;
    };

    QList<QAction*> addCommands(QMenu* menu, QWidget* view,
                                const std::array<void (CatalogueEditing::*)(), 3>& handlers);
    QWidget* window() const;

    std::optional<Row> tableRow() const;
    QModelIndex treeCurrent() const;
    std::optional<TData> treeWhole() const;
    std::optional<Row> treeRow() const;
    QList<qint32> treePath(const QModelIndex& index) const;

    // The commands, for a whole or a row wherever it was chosen; each returns
    // whether it changed something.
    std::optional<qint32> addConstituentTo(const TData& whole);
    bool changeQuantityOf(const Row& row);
    bool removeConstituent(const Row& row);

    void selectTableRow(const Selection& selection);
    void selectTreeNode(const QList<qint32>& path);

    TMainDM& m_dm;
    StructureTable& m_table;
    StructureTreePage& m_tree;
};

// Adds the administrator's catalogue commands to the browser's windows: the
// composition commands of the structure table and the tree, the new row of the
// mechanism grid, and the question with the count of uses before the grid
// deletes a mechanism.
CatalogueEditing* installCatalogueEditing(TMainDM& dm, MechanismList& list, StructureTable& table,
                                          StructureTreePage& tree);

} // namespace tarvela
