#pragma once

#include "browser/StructureRows.h"
#include "browser/StructureTree.h"
#include "browser/TypeAhead.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QTableWidget;
class QTreeView;
class QWidget;

namespace tarvela {

class StructureTreeModel;
class TMainDM;

// The structure tree on page TreeTS: the tree view, its popup menu of options
// (the marks of the items are the options), and the detail row StructureSG.
class StructureTreePage : public QObject
{
    Q_OBJECT

public:
    StructureTreePage(QTableWidget* StructureSG, TMainDM& dm, QObject* parent = nullptr);

    QTreeView* StructureTV;
    StructureTreeModel* model;
    QTableWidget* StructureSG;
    QMenu* TreePM;
    QMenu* Tree_ShowMenu;
    QMenu* Tree_ModeMenu;
    QMenu* Tree_QuantityMenu;
    QAction* Tree_ShowMI;
    QAction* Tree_ModeMI;
    QAction* Tree_QuantityMI;
    QAction* Tree_ShowIDMI;
    QAction* Tree_ShowClassMI;
    QAction* Tree_ShowNameMI;
    QAction* Tree_ShowQuantityMI;
    QAction* Tree_ModeMaterialsMI;
    QAction* Tree_ModeComponentsMI;
    QAction* Tree_QuantityAbsoluteMI;
    QAction* Tree_QuantityRelativeMI;
    // Expanding and collapsing; the level items have Ctrl+1 to Ctrl+9 while the tree has the focus.
    QAction* Tree_ExpandAllMI;
    QAction* Tree_CollapseAllMI;
    QMenu* Tree_ExpandToMenu;
    QList<QAction*> Tree_ExpandToMIs; // levels 1 to 9

    CaptionFields captionFields() const;
    StructureTreeOptions options() const;
    QString FormatNodeCaption(const TData& data) const;
    void RebuildStructureTree();
    void StructureTVClick();

    void Tree_ShowIDMIClick();
    void Tree_ShowClassMIClick();
    void Tree_ShowNameMIClick();
    void Tree_ShowQuantityMIClick();
    void Tree_ModeMaterialsMIClick();
    void Tree_ModeComponentsMIClick();
    void Tree_QuantityAbsoluteMIClick();
    void Tree_QuantityRelativeMIClick();
    // Shows the nodes down to a level (1: the root's constituents).
    void expandToLevel(int level);
    // Type-ahead over every node of the build, collapsed branches included:
    // selects the next node whose name (or ID, for digits) starts with the
    // typed text and opens the branches above it.
    void typeAhead(const QString& typed);

    // The start of the tree at login.
    void Start();
    // Rebuilds so far (for diagnostics and tests).
    int rebuildCount() const { return m_rebuilds; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The parts of the page, made in this order by the constructor.
    void buildView();
    // TreePM's three submenus of options: what the captions show, the mode, the quantity.
    void buildOptionsMenu();
    // TreePM's expand and collapse items, with their keys on the tree.
    void buildExpandCommands();

    // Sizes the tree's one column to its captions; a new build starts afresh.
    void fitColumn(bool newBuild);
    void showDetail(const TData& data);
    void clearDetail();
    void setDetail(const std::array<QString, 4>& values);

    TMainDM& m_dm;
    // The widest caption met on screen since the build, with its indentation.
    int m_captionsWidth = 0;
    QTimer m_fitLater;
    int m_rebuilds = 0;
    TypeAheadBuffer m_typeAhead;
};

} // namespace tarvela
