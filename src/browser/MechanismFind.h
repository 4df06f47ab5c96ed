#pragma once

#include <QObject>

class QAction;
class QWidget;

namespace tarvela {

class MechanismList;
class TMainDM;

// Makes a mechanism the current row of the list. When its class is not shown,
// the class is switched on first exactly as a click on its item of the check
// list does (the check list and the menu stay twins); then the row is looked
// up by ID (the list is ordered by ID), fetching as far as needed. Returns
// false when the list does not hold it.
bool goToMechanism(MechanismList& list, TMainDM& dm, qint32 id, const QString& classWord);

// The find command of the mechanism list: "Найти..." in the grid's menu and
// Ctrl+F in the main window once the list is shown. It asks for the mechanism
// in the picker dialog and goes to the one chosen.
class MechanismFind : public QObject
{
    Q_OBJECT

public:
    MechanismFind(MechanismList& list, TMainDM& dm, QObject* parent = nullptr);

    QAction* Mech_FindMI;
    void Mech_FindMIClick();

private:
    MechanismList& m_list;
    TMainDM& m_dm;
};

} // namespace tarvela
