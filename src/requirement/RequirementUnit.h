#pragma once

#include "browser/StructureTree.h"
#include "requirement/Requirement.h"
#include "usage/UsageViews.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace tarvela {

class Connection;
class ExportCommands;
class PlanModel;
class RequirementModel;
class SourceModel;

// The requirement window ("Потребность"), not modal: the plan (mechanisms of
// any class with the quantity to build) and below it the requirement of the
// whole plan, down to materials or down to parts, with the share of each plan
// line and a total line per class. Enter or a double click on a requirement
// line shows where it comes from. It computes the requirement again whenever
// the plan or the mode changes, and after every change of the catalogue and
// every refresh while it is shown. The plan is saved to a CSV or XLSX file
// through its export and opened from one.
class TRequirementForm : public ToolWindow
{
    Q_OBJECT

public:
    // currentMechanism: the mechanism list's current mechanism, if any.
    TRequirementForm(Connection& connection, std::function<std::optional<TData>()> currentMechanism,
                     QWidget* parent = nullptr);

    QLabel* PlanL;
    QTableView* PlanSG;
    PlanModel* Plan;
    QPushButton* AddCurrentB;
    QPushButton* AddB;
    QPushButton* ChangeB;
    QPushButton* RemoveB;
    QPushButton* OpenB;
    QPushButton* SaveB;
    QLabel* ModeL;
    QComboBox* ModeCB;
    QLabel* RequirementL;
    QTableView* RequirementSG;
    RequirementModel* Requirement;
    // The export commands of the two tables; the plan's export is its saving.
    ExportCommands* PlanExport;
    ExportCommands* RequirementExport;

    bool tillMaterials() const;
    const QList<PlanLine>& plan() const;
    void setPlan(QList<PlanLine> lines);
    // Adds a line (a mechanism planned already gets the quantity added).
    void addLine(const PlanLine& line);

    // The buttons' work.
    void AddCurrentBClick();
    void AddBClick();
    void ChangeBClick();
    void RemoveBClick();
    // Opens a plan from a CSV file or an XLSX workbook; saves it through the plan's export.
    void OpenBClick();
    void SaveBClick();
    void openPlan(const QString& fileName);

    // Computes the requirement of the plan anew. Throws Error; the table is
    // then left empty and the summary says why.
    void RefreshRequirement();
    // Shows where the requirement line at a row of the table comes from.
    void showSources(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::optional<qint64> askQuantity(const QString& what, qint64 quantity);
    void updateButtons();
    void catalogueChanged();

    Connection& m_connection;
    std::function<std::optional<TData>()> m_currentMechanism;
    bool m_stale = false;
};

// "Откуда": the plan lines and the paths of their compositions that bring one
// requirement line, with the quantity along each path.
class TRequirementSourcesDialog : public QDialog
{
    Q_OBJECT

public:
    TRequirementSourcesDialog(const RequirementRow& row, QList<RequirementSource> sources,
                              const QList<PlanLine>& plan, QWidget* parent = nullptr);

    QLabel* HeadL;
    QTableView* SourcesSG;
    SourceModel* Sources;
};

} // namespace tarvela
