#pragma once

#include "browser/StructureRows.h"
#include "usage/UsageViews.h"

#include <QPointer>

#include <optional>

class QLabel;
class QTableView;
class QTimer;
class QTreeView;

namespace tarvela {

class RecordTableModel;
class StructureTreeModel;
class TMainDM;

// "12 - [Деталь] Винт", the mechanism as the windows name it.
QString mechanismCaption(const TData& mechanism);

// The message of a where-used whose totals are in part beyond the range.
QString overflowMessage(qsizetype totals);

// The line under the where-used views.
QString usageSummaryText(int directUses, int topLevel);

// The where-used window ("Применяемость"), not modal: for the current
// mechanism of the list, the tree of the mechanisms that contain it, up to
// those that nothing contains, and the table of those top-level mechanisms
// with the total quantity of it in one of each. While it is shown it follows
// the current row of the list, and the tree's caption and quantity options of
// the structure tree.
class TUsageForm : public ToolWindow
{
    Q_OBJECT

public:
    TUsageForm(TMainDM& dm, StructureTreeOptions treeOptions, QWidget* parent = nullptr);
    ~TUsageForm() override;

    QLabel* MechanismL;
    QLabel* UsageL;
    QTreeView* UsageTV;
    StructureTreeModel* UsageModel;
    QLabel* TotalsL;
    QTableView* TotalsSG;
    RecordTableModel* TotalsModel;

    // Reads both views anew for the current mechanism. Throws DatabaseError;
    // the views are then left empty. A total beyond the range is the
    // exception: the tree and the other totals are shown, the total is marked
    // "переполнение", and an Error tells of it once the views are shown.
    void RefreshUsage();
    // The mechanism the views were last read for.
    const std::optional<TData>& shownMechanism() const { return m_shown; }
    int refreshCount() const { return m_refreshes; }

private:
    // Refreshes once the event that asked for it is over, so that the several
    // reports of one change of the list cost one refresh.
    void followList();
    void clearViews(const QString& caption);
    void describe();

    QPointer<TMainDM> m_dm;
    StructureTreeOptions m_treeOptions;
    QTimer* m_follow;
    std::optional<TData> m_shown;
    int m_refreshes = 0;
};

} // namespace tarvela
