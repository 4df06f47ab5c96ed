/*
 * Wires three commands to the change journal: one opens the history window, the other two take a
 * change back or repeat it through ChangeUndo. Signals from ChangeUndo and TMainDM lead to
 * updateCommands, which settles what is visible and enabled. The labels that name a change are
 * fetched separately in updateCaptions, when a menu is about to open. After a revert the mechanism
 * list is requeried if it was touched, and the editing code then shows the selection again.
 */
#include "history/HistoryCommands.h"

#include "core/ErrorDisplay.h"
#include "core/WaitCursor.h"
#include "data/DataUnit.h"
#include "editing/CatalogueEditing.h"
#include "editing/CatalogueEditor.h"
#include "history/ChangeUndo.h"
#include "history/HistoryUnit.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace tarvela {

HistoryCommands::HistoryCommands(QWidget* mainWindow, TMainDM& dm, CatalogueEditing& editing)
    : QObject(mainWindow), undo(new ChangeUndo(dm, this)), m_dm(dm), m_editing(editing),
      m_mainWindow(mainWindow)
{
    setObjectName(u"HistoryCommands"_s);
    HistoryMI = new QAction(u"История изменений"_s, this);
    HistoryMI->setObjectName(u"HistoryMI"_s);
    HistoryMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    UndoMI = new QAction(u"Отменить"_s, this);
    UndoMI->setObjectName(u"UndoMI"_s);
    UndoMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoMI = new QAction(u"Повторить"_s, this);
    RedoMI->setObjectName(u"RedoMI"_s);
    RedoMI->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* action : {HistoryMI, UndoMI, RedoMI}) {
        // The keys work wherever the focus is in the main window.
        action->setShortcutContext(Qt::WindowShortcut);
        mainWindow->addAction(action);
    }
    connect(HistoryMI, &QAction::triggered, this, guard(this, &HistoryCommands::HistoryMIClick));
    connect(UndoMI, &QAction::triggered, this, guard(this, &HistoryCommands::UndoMIClick));
    connect(RedoMI, &QAction::triggered, this, guard(this, &HistoryCommands::RedoMIClick));
    connect(undo, &ChangeUndo::stacksChanged, this, &HistoryCommands::updateCommands);
    // currentSelection() is evaluated after the requery, not before it, so the order of the two
    // steps matters. A mechanism dataset that is not open is left closed.
    connect(undo, &ChangeUndo::reverted, this, [this](bool mechanisms) {
        if (mechanisms && m_dm.MechanismT->isActive())
            m_dm.MechanismT->requery();
        m_editing.showChange(m_editing.currentSelection());
    });
    connect(&dm, &TMainDM::catalogueEditableChanged, this, &HistoryCommands::updateCommands);
    connect(&dm, &TMainDM::structureMomentChanged, this, &HistoryCommands::updateCommands);
    // No signal has arrived yet, so the first state is set by hand.
    updateCommands();
}

void HistoryCommands::updateCommands()
{
    const bool editable = m_dm.catalogueEditable();
    // Disabled while the catalogue at a moment is shown.
    const bool allowed = CatalogueEditor(m_dm).allowed();
    UndoMI->setVisible(editable);
    RedoMI->setVisible(editable);
    UndoMI->setEnabled(allowed && undo->canUndo());
    RedoMI->setEnabled(allowed && undo->canRedo());
    // An empty stack gets its plain caption back here, since its last label names a change that
    // can no longer be taken. A stack with entries keeps its text until updateCaptions runs.
    if (!undo->canUndo())
        UndoMI->setText(u"Отменить"_s);
    if (!undo->canRedo())
        RedoMI->setText(u"Повторить"_s);
}

void HistoryCommands::updateCaptions()
{
    // Runs first, so that empty stacks already have their plain captions and only the others need
    // a label below.
    updateCommands();
    if (!CatalogueEditor(m_dm).allowed())
        return;
    if (undo->canUndo())
        UndoMI->setText(u"Отменить: "_s + undo->undoLabel());
    if (undo->canRedo())
        RedoMI->setText(u"Повторить: "_s + undo->redoLabel());
}

THistoryForm* HistoryCommands::historyForm()
{
    // Not at start-up: a window that is not open costs the start its making.
    if (!m_historyForm)
        m_historyForm = new THistoryForm(m_dm, m_mainWindow);
    return m_historyForm;
}

void HistoryCommands::HistoryMIClick()
{
    THistoryForm* form = historyForm();
    form->show();
    form->raise();
    form->activateWindow();
    // Called directly and not through the form's timer, so an error from the read passes through
    // the guard that the constructor put round this slot.
    form->RefreshHistory();
}

void HistoryCommands::UndoMIClick()
{
    // Tested again because this method is public and can be called without going through the
    // action's enabled state.
    if (!CatalogueEditor(m_dm).allowed() || !undo->canUndo())
        return;
    WaitCursor wait;
    undo->undo();
}

void HistoryCommands::RedoMIClick()
{
    if (!CatalogueEditor(m_dm).allowed() || !undo->canRedo())
        return;
    WaitCursor wait;
    undo->redo();
}

void HistoryCommands::addUndoItems(QMenu* menu)
{
    menu->addSeparator();
    // The same two actions go into each menu, so a caption or state set once holds in all of them.
    menu->addAction(UndoMI);
    menu->addAction(RedoMI);
    connect(menu, &QMenu::aboutToShow, this, guard(this, &HistoryCommands::updateCaptions));
}

} // namespace tarvela
