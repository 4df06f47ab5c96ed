/*
 * Adds the where-used and compare commands to the mechanism list's menu and connects them to the
 * two windows they open. A command takes the mechanism selected in the data module; comparing also
 * asks for a second one in a modal picker, then sets both on the compare window before it is
 * opened and refreshed. The compare window's own button joins the same path, but keeps the first
 * mechanism already set there. Data events keep the two actions enabled only while a mechanism is
 * selected.
 */
#include "usage/UsageCommands.h"

#include "browser/StructureRows.h"
#include "core/ErrorDisplay.h"
#include "data/DataUnit.h"
#include "search/MechanismPicker.h"
#include "usage/CompareUnit.h"
#include "usage/UsageUnit.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace tarvela {

UsageCommands::UsageCommands(QWidget* mainWindow, QMenu* listMenu, StructureTreeOptions treeOptions,
                             TMainDM& dm)
    : QObject(mainWindow), m_dm(&dm)
{
    setObjectName(u"UsageCommands"_s);
    // Both windows are created once, with the main window as parent, and reused by later commands.
    // The database object must already exist, as it is dereferenced here.
    UsageForm = new TUsageForm(dm, std::move(treeOptions), mainWindow);
    CompareForm = new TCompareForm(*dm.TarvelaDB, mainWindow);

    N_UsageMI = listMenu->addSeparator();
    UsageMI = listMenu->addAction(u"Применяемость"_s);
    UsageMI->setObjectName(u"UsageMI"_s);
    UsageMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    CompareMI = listMenu->addAction(u"Сравнить с..."_s);
    CompareMI->setObjectName(u"CompareMI"_s);
    CompareMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    for (QAction* action : {UsageMI, CompareMI}) {
        // The keys work wherever the focus is in the main window.
        action->setShortcutContext(Qt::WindowShortcut);
        // A shortcut needs its action on a widget of the active window; being in a popup menu
        // alone would tie the keys to that menu.
        mainWindow->addAction(action);
    }
    connect(UsageMI, &QAction::triggered, this, guard(this, &UsageCommands::UsageMIClick));
    connect(CompareMI, &QAction::triggered, this, guard(this, &UsageCommands::CompareMIClick));
    connect(CompareForm, &TCompareForm::chooseRequested, this, [this] {
        // The picker and the refresh can throw, so the whole reaction runs guarded. A cancelled
        // picker leaves the comparison on show untouched.
        runGuarded([this] {
            if (const std::optional<TData> second = chooseSecond(CompareForm); second && CompareForm->first())
                compare(*CompareForm->first(), *second);
        });
    });
    connect(dm.MechanismDSrc.get(), &DataSource::dataEvent, this, &UsageCommands::updateCommands);
    // Sets the initial state, since the signal reports only later events.
    updateCommands();
}

void UsageCommands::updateCommands()
{
    const bool current = m_dm && selectedMechanism(*m_dm).has_value();
    UsageMI->setEnabled(current);
    CompareMI->setEnabled(current);
}

// The selection is checked again because the method is public and can be called without the action
// being enabled.
void UsageCommands::UsageMIClick()
{
    if (!m_dm || !selectedMechanism(*m_dm))
        return;
    UsageForm->openInFront([this] { UsageForm->RefreshUsage(); });
}

void UsageCommands::CompareMIClick()
{
    const std::optional<TData> first = m_dm ? selectedMechanism(*m_dm) : std::nullopt;
    if (!first)
        return;
    // The cast relies on the constructor, which passes a QWidget as the parent.
    auto* mainWindow = static_cast<QWidget*>(parent());
    if (const std::optional<TData> second = chooseSecond(mainWindow)) {
        // Both as they are now; "Сравнить с..." of the window keeps its moments.
        CompareForm->setMoments({}, {});
        compare(*first, *second);
    }
}

// Gives nothing when the data module is gone, the picker is cancelled, or it is accepted without a
// choice. The result is built while the local picker still exists.
std::optional<TData> UsageCommands::chooseSecond(QWidget* over)
{
    if (!m_dm)
        return std::nullopt;
    MechanismPicker picker(*m_dm->TarvelaDB, u"Сравнить с..."_s, over);
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    const std::optional<MechanismMatch> chosen = picker.chosen();
    if (!chosen)
        return std::nullopt;
    return TData{.ID = chosen->id, .Quantity = 1, .Class = chosen->className, .Name = chosen->name};
}

// The mechanisms must be set before opening, because the refresh passed to openInFront reads them
// from the form.
void UsageCommands::compare(const TData& first, const TData& second)
{
    CompareForm->setMechanisms(first, second);
    CompareForm->openInFront([this] { CompareForm->RefreshCompare(); });
}

// The main window owns the returned object through the QObject parent, so the caller must not
// delete it.
UsageCommands* installUsageCommands(QWidget* mainWindow, QMenu* listMenu, StructureTreeOptions treeOptions,
                                    TMainDM& dm)
{
    return new UsageCommands(mainWindow, listMenu, std::move(treeOptions), dm);
}

} // namespace tarvela
