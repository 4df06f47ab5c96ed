#pragma once

#include "export/ExportData.h"

#include <QObject>

class QAction;
class QWidget;

namespace tarvela {

class ExportCommands;
class MechanismList;
class StructureTable;
class StructureTreePage;
class TMainDM;
class TStatForm;
class UsageCommands;
struct PrintDocument;

// What the views show, as the exports describe it.
ViewTitle mechanismListTitle(const MechanismList& list);
ViewTitle structureTableTitle(const StructureTable& table, const TMainDM& dm);
ViewTitle structureTreeTitle(const StructureTreePage& tree, const TMainDM& dm);
ViewTitle usageTreeTitle(const UsageCommands& usage);
ViewTitle usageTotalsTitle(const UsageCommands& usage);
ViewTitle compareTitle(const UsageCommands& usage);

// The statistics window's commands: "Копировать" (Ctrl+C: the chart as a
// picture and the classes with their counts and shares as text), "Печать..."
// (Ctrl+P) and "Сохранить в PDF...", in the chart's menu.
class StatExportCommands : public QObject
{
    Q_OBJECT

public:
    explicit StatExportCommands(TStatForm& form);

    QAction* Stat_CopyMI;
    QAction* Stat_PrintMI;
    QAction* Stat_PdfMI;

    void Stat_CopyMIClick();
    void Stat_PrintMIClick();
    void Stat_PdfMIClick();

    // The classes with counts and shares, the total last.
    ListRows classRows() const;
    PrintDocument document() const;

private:
    TStatForm& m_form;
};

// The export commands of the program's windows: the mechanism list, the
// structure table, the structure tree and the views of the where-used and
// compare windows get copy, export, print and PDF; the statistics window
// copy, print and PDF. In the grid's menu they come before the where-used
// items.
struct ExportCommandSet
{
    ExportCommands* mechanismList = nullptr;
    ExportCommands* structureTable = nullptr;
    ExportCommands* structureTree = nullptr;
    ExportCommands* usageTree = nullptr;
    ExportCommands* usageTotals = nullptr;
    ExportCommands* compare = nullptr;
    StatExportCommands* statistics = nullptr;
};
ExportCommandSet installExportCommands(MechanismList& list, StructureTable& table, StructureTreePage& tree,
                                       TStatForm* stats, UsageCommands* usage, TMainDM& dm, QWidget* window);

} // namespace tarvela
