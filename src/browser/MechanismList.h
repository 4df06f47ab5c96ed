#pragma once

#include "browser/ClassFilter.h"

#include <QObject>

class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QWidget;

namespace tarvela {

class DBGrid;
class TMainDM;

// The mechanism list in the group box MechanismGB: the grid over MechanismT and
// the class filter, shown twice (the grid's popup menu and the check list
// under the grid) and kept equal to the five class flags. The menu commands
// are the one place where a flag changes.
class MechanismList : public QObject
{
    Q_OBJECT

public:
    MechanismList(QGroupBox* MechanismGB, TMainDM& dm, QObject* parent = nullptr);

    DBGrid* MechanismDBG;
    QWidget* Mech_ShowP;
    QLabel* Mech_ShowL;
    QListWidget* Mech_ShowCLB;
    QMenu* MechPM;
    QMenu* Mech_ShowMenu;
    QAction* Mech_ShowMI;
    QAction* Mech_ShowDevicesMI;
    QAction* Mech_ShowUnitsMI;
    QAction* Mech_ShowGroupsMI;
    QAction* Mech_ShowComponentsMI;
    QAction* Mech_ShowMaterialsMI;
    QAction* Mech_ShowAllMI;
    QAction* Mech_ShowNothingMI;
    QAction* Mech_RefreshMI;
    QAction* Mech_ReconnectMI;
    QMenu* Mech_ShowPanelPM;
    QAction* Mech_CheckAllMI;
    QAction* Mech_UncheckAllMI;

    // The class flags, in index order.
    bool ShowDevices = false;
    bool ShowUnits = false;
    bool ShowGroups = false;
    bool ShowComponents = false;
    bool ShowMaterials = false;
    ClassFlags flags() const;
    QAction* classItem(int index) const;

    QString BuildClassFilter() const;
    void ApplyClassFilter();

    void Mech_ShowDevicesMIClick();
    void Mech_ShowUnitsMIClick();
    void Mech_ShowGroupsMIClick();
    void Mech_ShowComponentsMIClick();
    void Mech_ShowMaterialsMIClick();
    void Mech_ShowCLBClickCheck();
    void Mech_ShowAllMIClick();
    void Mech_ShowNothingMIClick();
    void Mech_CheckAllMIClick();
    void Mech_UncheckAllMIClick();
    // "Обновить" (F5): the list, the structure table and the tree show what
    // other desktops have committed; the current mechanism stays current.
    void Mech_RefreshMIClick();
    // "Переподключиться" (Ctrl+F5): a new connection to the catalogue, after
    // its server has lost the old one, without a restart; the list, the
    // structure table and the tree show it with the same mechanism current. A
    // name being typed stays in its editor, not posted.
    void Mech_ReconnectMIClick();

    // The start of the list at login: all flags false, then "Всё".
    void Start();
    // For the user account: the grid changes no data at all.
    void setReadOnly();

private:
    // The parts of MechanismGB, made in this order by the constructor.
    void buildGrid(QGroupBox* MechanismGB);
    // Mech_ShowP: the label and the check list of the classes.
    void buildClassPanel(QGroupBox* MechanismGB);
    // MechPM: the class items, "Всё", "Ничего" and "Обновить" (F5, put on MechanismGB).
    void buildGridMenu(QGroupBox* MechanismGB);
    // Mech_ShowPanelPM, the check list's own menu.
    void buildClassPanelMenu();

    bool& flag(int index);
    void classItemClick(int index);

    TMainDM& m_dm;
};

} // namespace tarvela
