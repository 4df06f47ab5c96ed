/*
 * Offers the replacement and the copy of the selected mechanism in two windows and carries each
 * from the click to the refreshed views. A click handler requires the rights, reads what its
 * dialog shows, and writes only after the dialog is accepted. Both handlers end up in replace()
 * when compositions are to change, so a fresh copy goes through the same preview as any other
 * replacement. updateCommands keeps the actions in step with the account, the moment shown and the
 * selection.
 */
#include "engineering/EngineeringCommands.h"

#include "browser/StructureRows.h"
#include "core/ErrorDisplay.h"
#include "core/WaitCursor.h"
#include "data/DataUnit.h"
#include "editing/CatalogueEditing.h"
#include "engineering/CopyDialog.h"
#include "engineering/ReplacementDialog.h"
#include "usage/UsageCommands.h"
#include "usage/UsageUnit.h"

#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace tarvela {

EngineeringCommands::EngineeringCommands(QWidget* mainWindow, UsageCommands& usage, CatalogueEditing& editing,
                                         TMainDM& dm, GoTo goTo)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_goTo(std::move(goTo)), m_usage(usage),
      m_editing(editing), m_dm(dm), m_editor(dm)
{
    setObjectName(u"EngineeringCommands"_s);
    // Two actions share this key. Each has the window context and belongs to a different window,
    // so the key is not ambiguous.
    const QKeySequence replaceKey(Qt::CTRL | Qt::SHIFT | Qt::Key_U);
    N_EngineeringMI = new QAction(this);
    N_EngineeringMI->setSeparator(true);
    ReplaceMI = new QAction(u"Заменить в составах..."_s, this);
    ReplaceMI->setObjectName(u"ReplaceMI"_s);
    ReplaceMI->setShortcut(replaceKey);
    CopyMI = new QAction(u"Создать копию..."_s, this);
    CopyMI->setObjectName(u"CopyMI"_s);
    CopyMI->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    for (QAction* action : {ReplaceMI, CopyMI}) {
        // The keys work wherever the focus is in the main window.
        action->setShortcutContext(Qt::WindowShortcut);
        mainWindow->addAction(action);
    }
    // The where-used window's own item, in the menus of its views and on its key.
    TUsageForm* form = usage.UsageForm;
    // Owned by the where-used form and not by this object, unlike the actions above.
    UsageReplaceMI = new QAction(u"Заменить в составах..."_s, form);
    UsageReplaceMI->setObjectName(u"UsageReplaceMI"_s);
    UsageReplaceMI->setShortcut(replaceKey);
    UsageReplaceMI->setShortcutContext(Qt::WindowShortcut);
    form->addAction(UsageReplaceMI);
    // The one action serves both views, while each view gets a separator of its own.
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{form->UsageTV, form->TotalsSG}) {
        auto* separator = new QAction(view);
        separator->setSeparator(true);
        view->addActions({separator, UsageReplaceMI});
    }

    // Both replace items lead to one handler, which finds by the active window where to open the
    // preview.
    connect(ReplaceMI, &QAction::triggered, this, guard(this, &EngineeringCommands::ReplaceMIClick));
    connect(UsageReplaceMI, &QAction::triggered, this, guard(this, &EngineeringCommands::ReplaceMIClick));
    connect(CopyMI, &QAction::triggered, this, guard(this, &EngineeringCommands::CopyMIClick));
    // These three signals stand for what updateCommands reads: the right to edit, the moment shown
    // and the current mechanism.
    connect(&dm, &TMainDM::catalogueEditableChanged, this, &EngineeringCommands::updateCommands);
    connect(&dm, &TMainDM::structureMomentChanged, this, &EngineeringCommands::updateCommands);
    connect(dm.MechanismDSrc.get(), &DataSource::dataEvent, this, &EngineeringCommands::updateCommands);
    // Sets the first state, before any of the signals has come.
    updateCommands();
}

void EngineeringCommands::updateCommands()
{
    // Disabled, not hidden, while the catalogue at a moment is shown.
    const bool admin = m_dm.catalogueEditable();
    // Enabling also needs a selected mechanism, while visibility depends on the account alone. A
    // disabled action does not answer to its key either.
    const bool enabled = m_editor.allowed() && current().has_value();
    N_EngineeringMI->setVisible(admin);
    for (QAction* action : {ReplaceMI, CopyMI, UsageReplaceMI}) {
        action->setVisible(admin);
        action->setEnabled(enabled);
    }
}

std::optional<MechanismMatch> EngineeringCommands::current() const
{
    const std::optional<TData> mechanism = selectedMechanism(m_dm);
    if (!mechanism)
        return std::nullopt;
    return MechanismMatch{mechanism->ID, mechanism->Class.trimmed(), mechanism->Name.trimmed()};
}

void EngineeringCommands::ReplaceMIClick()
{
    // A replacement changes rows and, where the composition holds the replacement already, removes them.
    m_editor.requireRights({CatalogueRight::ChangeRow, CatalogueRight::RemoveRow});
    const std::optional<MechanismMatch> part = current();
    if (!part)
        return;
    ReplacementPlan plan;
    plan.part = *part;
    {
        // The block ends the wait cursor before a message or the preview opens.
        WaitCursor wait;
        plan.uses = readUses(m_editor, part->id);
    }
    // Taken before anything opens, while the window the command came from is still the active one.
    QWidget* over =
        m_usage.UsageForm->isActiveWindow() ? static_cast<QWidget*>(m_usage.UsageForm) : m_mainWindow;
    if (plan.uses.isEmpty()) {
        showError(u"Механизм %1 не входит ни в один состав"_s.arg(mechanismTitle(part->id, part->name)));
        return;
    }
    replace(std::move(plan), over);
}

bool EngineeringCommands::replace(ReplacementPlan plan, QWidget* over)
{
    // The plan moves into the dialog, so the choices made there are read back through
    // dialog.plan(). An error of applyReplacement passes to the caller, and true is returned only
    // once the change is made.
    ReplacementDialog dialog(m_editor, std::move(plan), over);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    {
        WaitCursor wait;
        applyReplacement(m_editor, dialog.plan());
    }
    showChange();
    return true;
}

void EngineeringCommands::CopyMIClick()
{
    // The rights for adding are enough to open the dialog; those for replacing are required below
    // only if the box is ticked.
    m_editor.requireRights({CatalogueRight::AddMechanism, CatalogueRight::AddRow});
    const std::optional<MechanismMatch> original = current();
    if (!original)
        return;
    const int constituents =
        int(m_editor.select("select count(*) from TCOMPOSITION where MECHANISM_ID = ?", {original->id})
                .value(0)
                .value(0)
                .toLongLong());
    const MechanismUses uses = m_editor.usesOf(original->id, 0);
    // The ID is only a proposal: nothing reserves it while the dialog is open, and the insert can
    // still refuse it.
    CopyDialog dialog(*original, constituents, uses.count, m_editor.nextFreeId(), m_mainWindow);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Needs an accepted dialog to hold a valid ID, since the optional is dereferenced without a
    // test.
    const MechanismMatch copy{*dialog.id(), original->className, dialog.name()};
    // Required before the copy is made, so that a lack of these rights does not leave a copy
    // without its replacement.
    if (dialog.replaceInCompositions())
        m_editor.requireRights({CatalogueRight::ChangeRow, CatalogueRight::RemoveRow});
    {
        WaitCursor wait;
        copyMechanism(m_editor, *original, copy.id, copy.name);
        // Brings the copy into the mechanism rows before m_goTo has to find it.
        m_dm.MechanismT->requery();
    }
    // A separate change from the copy: cancelling the preview leaves the copy in place, and the
    // steps below follow either way.
    if (dialog.replaceInCompositions()) {
        ReplacementPlan plan;
        plan.part = *original;
        plan.uses = readUses(m_editor, original->id);
        setReplacement(m_editor, plan, copy);
        replace(std::move(plan), m_mainWindow);
    }
    // Moves the selection to the copy first, because showChange works from the current selection.
    m_goTo(copy.id, copy.className);
    showChange();
    // Quantity 1 on both sides compares one original with one copy.
    m_usage.compare({.ID = original->id, .Quantity = 1, .Class = original->className, .Name = original->name},
                    {.ID = copy.id, .Quantity = 1, .Class = copy.className, .Name = copy.name});
}

void EngineeringCommands::showChange()
{
    m_editing.showChange(m_editing.currentSelection());
    // A hidden where-used window is not read again.
    if (m_usage.UsageForm->isVisible())
        m_usage.UsageForm->RefreshUsage();
}

} // namespace tarvela
