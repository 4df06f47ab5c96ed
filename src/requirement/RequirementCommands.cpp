#include "requirement/RequirementCommands.h"

#include "browser/MechanismList.h"
#include "browser/StructureTreePage.h"
#include "core/ErrorDisplay.h"
#include "data/DataUnit.h"
#include "export/ExportCommands.h"
#include "requirement/RequirementModels.h"
#include "requirement/RequirementUnit.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QLocale>
#include <QMenu>
#include <QStringList>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// The plan's lines as a heading: "101 «Осциллограф» × 5; 205 «Модуль» × 12".
QString planText(const QList<PlanLine>& plan)
{
    QStringList lines;
    for (const PlanLine& line : plan)
        lines.append(planLineText(line));
    return lines.isEmpty() ? u"план пуст"_s : lines.join(u"; "_s);
}

} // namespace

RequirementCommands::RequirementCommands(QWidget* mainWindow, MechanismList& list, TMainDM& dm)
    : QObject(mainWindow), m_dm(&dm)
{
    setObjectName(u"RequirementCommands"_s);
    RequirementForm = new TRequirementForm(
        *dm.TarvelaDB, [this] { return m_dm ? selectedMechanism(*m_dm) : std::nullopt; }, mainWindow);

    list.MechPM->addSeparator();
    RequirementMI = list.MechPM->addAction(u"Потребность..."_s);
    RequirementMI->setObjectName(u"RequirementMI"_s);
    RequirementMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    RequirementMI->setShortcutContext(Qt::WindowShortcut);
    mainWindow->addAction(RequirementMI);
    connect(RequirementMI, &QAction::triggered, this, guard(this, &RequirementCommands::RequirementMIClick));

    TRequirementForm* form = RequirementForm;
    PlanExport = attachExportCommands(
        form->PlanSG,
        [form] {
            return ViewTitle{u"План производства"_s, planText(form->plan()), u"План"_s};
        },
        form);
    RequirementExport = attachExportCommands(
        form->RequirementSG,
        [form] {
            return ViewTitle{u"Потребность по плану: %1"_s.arg(planText(form->Requirement->plan())),
                             form->ModeCB->currentText(), u"Потребность"_s};
        },
        form);
}

void RequirementCommands::RequirementMIClick()
{
    RequirementForm->show();
    RequirementForm->raise();
    RequirementForm->activateWindow();
    RequirementForm->PlanSG->setFocus();
}

RequirementCommands* installRequirementCommands(QWidget* mainWindow, MechanismList& list, TMainDM& dm)
{
    return new RequirementCommands(mainWindow, list, dm);
}

} // namespace tarvela
