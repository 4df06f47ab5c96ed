#include "browser/MechanismFind.h"

#include "browser/ClassFilter.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "core/ErrorDisplay.h"
#include "core/Messages.h"
#include "core/WaitCursor.h"
#include "data/DataUnit.h"
#include "search/MechanismPicker.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// The row of an ID among the fetched rows of a list ordered by ID, or where it would be.
int lowerBound(const Dataset& ds, const Field& idField, qint32 id)
{
    int low = 0;
    int high = ds.rowCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (idField.valueAt(middle).toLongLong() < id)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

} // namespace

bool goToMechanism(MechanismList& list, TMainDM& dm, qint32 id, const QString& classWord)
{
    for (int i = 0; i < ClassCount; ++i) {
        if (classWord.trimmed() != QString::fromUtf16(mechanismClass(i).word) || list.flags()[std::size_t(i)])
            continue;
        // What a click on the unticked item does: the item is ticked, then the
        // check handler brings the flag and the menu mark along.
        {
            const QSignalBlocker quiet(list.Mech_ShowCLB);
            list.Mech_ShowCLB->item(i)->setCheckState(Qt::Checked);
        }
        list.Mech_ShowCLBClickCheck();
    }
    Table& ds = *dm.MechanismT;
    if (!ds.isActive())
        return false;
    WaitCursor wait;
    const Field& idField = *dm.MechanismTID;
    int row = lowerBound(ds, idField, id);
    while (row == ds.rowCount() && !ds.allFetched()) {
        ds.fetchMore();
        row = lowerBound(ds, idField, id);
    }
    if (row >= ds.rowCount() || idField.valueAt(row).toLongLong() != id)
        return false;
    ds.moveTo(row);
    return ds.currentRow() == row;
}

MechanismFind::MechanismFind(MechanismList& list, TMainDM& dm, QObject* parent)
    : QObject(parent), m_list(list), m_dm(dm)
{
    QMenu* menu = m_list.MechPM;
    QAction* first = menu->actions().value(0);
    Mech_FindMI = new QAction(u"Найти..."_s, menu);
    Mech_FindMI->setObjectName(u"Mech_FindMI"_s);
    Mech_FindMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // Active in the whole main window, once the list is on screen after login.
    Mech_FindMI->setShortcutContext(Qt::WindowShortcut);
    menu->insertAction(first, Mech_FindMI);
    menu->insertSeparator(first);
    m_list.MechanismDBG->parentWidget()->addAction(Mech_FindMI);
    connect(Mech_FindMI, &QAction::triggered, this, guard(this, &MechanismFind::Mech_FindMIClick));
}

void MechanismFind::Mech_FindMIClick()
{
    QWidget* window = m_list.MechanismDBG->window();
    MechanismPicker picker(*m_dm.TarvelaDB, u"Найти механизм"_s, window);
    if (picker.exec() != QDialog::Accepted)
        return;
    const std::optional<MechanismMatch> chosen = picker.chosen();
    if (!chosen)
        return;
    if (!goToMechanism(m_list, m_dm, chosen->id, chosen->className)) {
        showInformation(window, u"Механизм %1 не найден в списке."_s.arg(chosen->id));
        return;
    }
    m_list.MechanismDBG->setFocus();
}

} // namespace tarvela
