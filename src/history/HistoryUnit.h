#pragma once

#include "export/ExportData.h"
#include "history/HistoryModel.h"
#include "usage/UsageViews.h"

class QCheckBox;
class QDateEdit;
class QTableView;
class QTimer;

namespace tarvela {

class ExportCommands;
class TMainDM;

// "История изменений": a window, not modal, with the changes of the list's
// current mechanism (its own row, its composition rows and the rows where it
// is a constituent), newest first, following the current row while it is
// open; "Весь каталог" shows every change instead, "За период" only those of
// the days from and to. Copy, export and print through the export commands.
class THistoryForm : public ToolWindow
{
    Q_OBJECT

public:
    explicit THistoryForm(TMainDM& dm, QWidget* parent = nullptr);

    QCheckBox* WholeCatalogueCB;
    QCheckBox* PeriodCB;
    QDateEdit* FromDE;
    QDateEdit* ToDE;
    QTableView* HistorySG;
    HistoryModel* model;
    ExportCommands* HistoryExport;

    // Reads the history anew for the list's current mechanism (or the whole catalogue).
    void RefreshHistory();
    // What the window shows, for its title and the exports.
    ViewTitle title() const;
    HistoryFilter filter() const;

private:
    void follow();

    TMainDM& m_dm;
    QTimer* m_follow;
    QString m_subject;
};

} // namespace tarvela
