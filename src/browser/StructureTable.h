#pragma once

#include "browser/StructureSql.h"

#include <QObject>

class QAction;
class QActionGroup;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QWidget;

namespace tarvela {

class DBGrid;
class TMainDM;

// The structure table on page TableTS: the grid over StructureQ, the three
// drop-down lists of type, mode and order, and the popup menu whose radio
// items are the one place where the three state values change.
class StructureTable : public QObject
{
    Q_OBJECT

public:
    StructureTable(QWidget* TableTS, TMainDM& dm, QObject* parent = nullptr);

    DBGrid* StructureDBG;
    QWidget* Str_ShowP;
    QLabel* Str_TypeL;
    QLabel* Str_ModeL;
    QLabel* Str_OrderL;
    QComboBox* Str_ShowTypeCB;
    QComboBox* Str_ShowModeCB;
    QComboBox* Str_ShowOrderCB;
    QMenu* StrPM;
    QMenu* Str_TypeMenu;
    QMenu* Str_ModeMenu;
    QMenu* Str_OrderMenu;
    QAction* Str_TypeMI;
    QAction* Str_ModeMI;
    QAction* Str_OrderMI;
    QAction* Str_TypeDirectMI;
    QAction* Str_TypeInDirectMI;
    QAction* Str_TypeFullMI;
    QAction* Str_ModeMaterialsMI;
    QAction* Str_ModeComponentsMI;
    QAction* Str_OrderIDMI;
    QAction* Str_OrderClassMI;
    QAction* Str_OrderNameMI;
    QAction* Str_OrderQuantityMI;

    // StructureType, StructureMode, StructureOrder.
    StructureState State;

    // The SELECT for the state, of the catalogue at the data module's moment when one is set.
    QString BuildStructureSql() const;
    void RefreshStructureTable();

    void Str_TypeDirectMIClick();
    void Str_TypeInDirectMIClick();
    void Str_TypeFullMIClick();
    void Str_ModeMaterialsMIClick();
    void Str_ModeComponentsMIClick();
    void Str_OrderIDMIClick();
    void Str_OrderClassMIClick();
    void Str_OrderNameMIClick();
    void Str_OrderQuantityMIClick();
    void Str_ShowTypeCBSelect();
    void Str_ShowModeCBSelect();
    void Str_ShowOrderCBSelect();
    void StructureDBGTitleClick(int column);

    // The start of the structure table at login.
    void Start();

private:
    // The parts of page TableTS, made in this order by the constructor.
    void buildGrid(QWidget* TableTS);
    void buildShowPanel(QWidget* TableTS);
    void buildPopupMenu();
    void connectCommands();

    template <typename Value> void choose(Value& value, Value chosen, QComboBox* list);
    static void invokeAt(const QList<QAction*>& items, int index);

    TMainDM& m_dm;
    QList<QAction*> m_typeItems;
    QList<QAction*> m_modeItems;
    QList<QAction*> m_orderItems;
};

} // namespace tarvela
