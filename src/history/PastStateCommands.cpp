/*
 * Binds the actions for viewing a past moment to the main window and to the compare form. A moment
 * chosen in a TMomentForm is checked by requireJournalAt, then either goes through showAt into the
 * data module or is set on the compare form, which is then refreshed. The data module holds the
 * moment the main window shows, so its signal, with that of the mechanism data source, drives
 * updateCommands. The compare form has two moments of its own.
 */
#include "history/PastStateCommands.h"

#include "browser/StructureRows.h"
#include "core/ErrorDisplay.h"
#include "core/WaitCursor.h"
#include "data/DataUnit.h"
#include "editing/CatalogueEditing.h"
#include "history/MomentDialog.h"
#include "history/PastState.h"
#include "usage/CompareUnit.h"
#include "usage/UsageCommands.h"
#include "usage/UsageUnit.h"

#include <QAction>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace tarvela {

PastStateCommands::PastStateCommands(QWidget* mainWindow, TMainDM& dm, CatalogueEditing& editing,
                                     UsageCommands& usage, std::function<void()> finishEditing)
    : QObject(mainWindow), m_window(mainWindow), m_dm(dm), m_editing(editing), m_usage(usage),
      m_finishEditing(std::move(finishEditing))
{
    setObjectName(u"PastStateCommands"_s);
    MomentMI = new QAction(u"На дату..."_s, this);
    MomentMI->setObjectName(u"MomentMI"_s);
    MomentMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    PresentMI = new QAction(u"Текущий состав"_s, this);
    PresentMI->setObjectName(u"PresentMI"_s);
    PresentMI->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    CompareNowMI = new QAction(u"Сравнить с текущим составом"_s, this);
    CompareNowMI->setObjectName(u"CompareNowMI"_s);
    CompareNowMI->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    for (QAction* action : {MomentMI, PresentMI, CompareNowMI}) {
        // The keys work wherever the focus is in the main window.
        action->setShortcutContext(Qt::WindowShortcut);
        // A shortcut fires only for an action that belongs to a widget, so the main window holds
        // the actions whether or not a menu lists them.
        mainWindow->addAction(action);
    }

    TCompareForm* compare = usage.CompareForm;
    // Belongs to the compare form, so that Ctrl+D in that window means this action and in the main
    // window MomentMI.
    CompareMomentMI = new QAction(u"На дату..."_s, compare);
    CompareMomentMI->setObjectName(u"CompareMomentMI"_s);
    CompareMomentMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    CompareMomentMI->setShortcutContext(Qt::WindowShortcut);
    compare->addAction(CompareMomentMI);
    auto* separator = new QAction(compare->CompareSG);
    separator->setSeparator(true);
    compare->CompareSG->addActions({separator, CompareMomentMI});

    connect(MomentMI, &QAction::triggered, this, guard(this, &PastStateCommands::MomentMIClick));
    connect(PresentMI, &QAction::triggered, this, guard(this, &PastStateCommands::PresentMIClick));
    connect(CompareNowMI, &QAction::triggered, this, guard(this, &PastStateCommands::CompareNowMIClick));
    connect(CompareMomentMI, &QAction::triggered, this,
            guard(this, &PastStateCommands::CompareMomentMIClick));
    connect(compare, &TCompareForm::momentRequested, this,
            guard(this, &PastStateCommands::CompareMomentMIClick));
    connect(&dm, &TMainDM::structureMomentChanged, this, &PastStateCommands::updateCommands);
    connect(dm.MechanismDSrc.get(), &DataSource::dataEvent, this, &PastStateCommands::updateCommands);
    // No signal has arrived yet, so the first enabled state is set here.
    updateCommands();
}

void PastStateCommands::updateCommands()
{
    const bool current = selectedMechanism(m_dm).has_value();
    const bool past = m_dm.structureMoment().has_value();
    MomentMI->setEnabled(m_dm.MechanismT->isActive());
    PresentMI->setEnabled(past);
    CompareNowMI->setEnabled(past && current);
}

void PastStateCommands::MomentMIClick()
{
    if (!m_dm.MechanismT->isActive())
        return;
    const std::optional<TData> current = selectedMechanism(m_dm);
    const QString caption =
        current ? u"Состав механизма "_s + mechanismCaption(*current) : u"Состав механизмов каталога"_s;
    // Optional, so that the dialog can be built inside the block where the wait cursor lives and
    // still exist for exec after the cursor is gone.
    std::optional<TMomentForm> dialog;
    {
        WaitCursor wait;
        dialog.emplace(QList<TMomentForm::Choice>{{caption, m_dm.structureMoment()}}, serverNow(m_dm),
                       journalStart(m_dm), m_window);
    }
    dialog->setCheck([this](const QDateTime& moment) { requireJournalAt(m_dm, moment); });
    if (dialog->exec() != QDialog::Accepted)
        return;
    showAt(dialog->moments().value(0));
}

void PastStateCommands::PresentMIClick()
{
    if (m_dm.structureMoment())
        showAt(std::nullopt);
}

void PastStateCommands::showAt(const std::optional<QDateTime>& moment)
{
    // What is being typed in the list is stored (or refused) while it still may be.
    if (m_finishEditing)
        m_finishEditing();
    WaitCursor wait;
    // A public method can be reached without the dialog, so the moment is checked here too, and
    // before setStructureMoment. Going back to the present needs no journal.
    if (moment)
        requireJournalAt(m_dm, *moment);
    // Taken after the pending input is finished and before the data module moves to another
    // moment, so that showChange gets the selection of the view being left.
    const CatalogueEditing::Selection selection = m_editing.currentSelection();
    m_dm.setStructureMoment(moment);
    m_editing.showChange(selection);
}

void PastStateCommands::CompareNowMIClick()
{
    const std::optional<TData> current = selectedMechanism(m_dm);
    if (!current || !m_dm.structureMoment())
        return;
    // The same mechanism stands on both sides, first at the moment shown and second without one,
    // which means now. The moments are set before the comparison is asked for.
    m_usage.CompareForm->setMoments(m_dm.structureMoment(), std::nullopt);
    m_usage.compare(*current, *current);
}

void PastStateCommands::CompareMomentMIClick()
{
    TCompareForm& form = *m_usage.CompareForm;
    // Both mechanisms are dereferenced for the captions below, so a form without a pair has
    // nothing to offer.
    if (!form.first() || !form.second())
        return;
    std::optional<TMomentForm> dialog;
    {
        WaitCursor wait;
        dialog.emplace(
            QList<TMomentForm::Choice>{
                {u"Первый: "_s + mechanismCaption(*form.first()), form.firstMoment()},
                {u"Второй: "_s + mechanismCaption(*form.second()), form.secondMoment()}},
            serverNow(m_dm), journalStart(m_dm), &form);
    }
    dialog->setCheck([this](const QDateTime& moment) { requireJournalAt(m_dm, moment); });
    if (dialog->exec() != QDialog::Accepted)
        return;
    const QList<std::optional<QDateTime>> moments = dialog->moments();
    // Entry 0 belongs to the first composition and entry 1 to the second, in the order of the
    // choices given to the dialog.
    form.setMoments(moments.value(0), moments.value(1));
    form.openInFront([&form] { form.RefreshCompare(); });
}

} // namespace tarvela
