#pragma once

#include "export/ExportData.h"

#include <QObject>

class QAction;
class QImage;
class QWidget;

namespace tarvela {

class ExportCommands;
class MechanismList;
class StructureTable;
class StructureTreePage;
class TMainDM;
class TStatForm;
struct PrintDocument;

// What the browser's views show, as the exports describe it.
ViewTitle mechanismListTitle(const MechanismList& list);
ViewTitle structureTableTitle(const StructureTable& table, const TMainDM& dm);
ViewTitle structureTreeTitle(const StructureTreePage& tree);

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
    // The chart as the window shows it, drawn at a resolution fit for paper.
    QImage chartPicture(int scale) const;

private:
    TStatForm& m_form;
};

// The export commands of the program's windows: the mechanism list, the
// structure table and the structure tree get copy, export, print and PDF; the
// statistics window copy, print and PDF.
struct ExportCommandSet
{
    ExportCommands* mechanismList = nullptr;
    ExportCommands* structureTable = nullptr;
    ExportCommands* structureTree = nullptr;
    StatExportCommands* statistics = nullptr;
};
ExportCommandSet installExportCommands(MechanismList& list, StructureTable& table, StructureTreePage& tree,
                                       TStatForm* stats, TMainDM& dm, QWidget* window);

} // namespace tarvela
