#pragma once

#include "engineering/EngineeringChange.h"

#include <QAbstractTableModel>
#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;

namespace tarvela {

class CatalogueEditor;

// The preview's rows over a plan: a check box per composition, its ID and
// name, the quantity there, the quantity typed for it alone (editable) and
// what will happen to it.
class ReplacementModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        IdColumn,
        NameColumn,
        QuantityColumn,
        OwnQuantityColumn,
        OutcomeColumn,
        ColumnCount
    };

    explicit ReplacementModel(ReplacementPlan& plan, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The plan's options changed: every row's outcome is shown anew.
    void planChanged();

Q_SIGNALS:
    void rowsChanged();

private:
    ReplacementPlan& m_plan;
};

// "Заменить в составах": the preview of replacing a mechanism (or removing
// it) in the compositions that hold it directly. Nothing changes here; the
// command carries the plan out once the dialog is accepted.
class ReplacementDialog : public QDialog
{
    Q_OBJECT

public:
    // The plan with its uses read; a replacement may be chosen already (a copy's).
    ReplacementDialog(CatalogueEditor& editor, ReplacementPlan plan, QWidget* parent = nullptr);

    const ReplacementPlan& plan() const { return m_plan; }
    ReplacementModel* model() const { return m_model; }

    QLabel* PartL;
    QLineEdit* ReplacementE;
    QPushButton* ChooseB;
    QCheckBox* RemoveCB;
    QRadioButton* SameQuantityRB;
    QRadioButton* QuantityForAllRB;
    QSpinBox* QuantityForAllE;
    QTableView* UsesSG;
    QLabel* CountL;
    QDialogButtonBox* Buttons;

    // Opens the mechanism picker for the replacement.
    void ChooseBClick();
    // Sets the replacement as the picker would.
    void chooseReplacement(const MechanismMatch& replacement);

    void accept() override;

protected:
    void setVisible(bool visible) override;

private:
    void optionsChanged();
    void showCount();

    CatalogueEditor& m_editor;
    ReplacementPlan m_plan;
    ReplacementModel* m_model;
};

} // namespace tarvela
