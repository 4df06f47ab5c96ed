/*
 * Shows a replacement plan as a table with a tick and a quantity for each composition, and lets
 * the options around it be changed before the plan is carried out. The dialog and its model work
 * on the same plan: the model writes ticks and own quantities into it, the dialog the replacement,
 * the removal and the quantity for all. A change of an option ends in planChanged, which repaints
 * the rows and, through rowsChanged, the count and the OK button. The dialog only reads the
 * database; its caller applies the plan after accept() has checked it.
 */
#include "engineering/ReplacementDialog.h"

#include "browser/StructureTree.h"
#include "core/Dialogs.h"
#include "core/ErrorDisplay.h"
#include "core/Messages.h"
#include "core/WaitCursor.h"
#include "data/DataUnit.h"
#include "editing/CatalogueEditor.h"
#include "search/MechanismPicker.h"
#include "usage/UsageViews.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

namespace tarvela {

// ---------------------------------------------------------------- ReplacementModel

ReplacementModel::ReplacementModel(ReplacementPlan& plan, QObject* parent)
    : QAbstractTableModel(parent), m_plan(plan)
{
}

int ReplacementModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_plan.uses.size());
}

int ReplacementModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ReplacementModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_plan.uses.size())
        return {};
    const CompositionUse& use = m_plan.uses[index.row()];
    // The tick shares the ID's cell; other columns return no check state and so show no box.
    if (role == Qt::CheckStateRole && index.column() == IdColumn)
        return use.checked ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
        case IdColumn:
            return use.whole.id;
        case NameColumn:
            return u"[%1] %2"_s.arg(use.whole.className, use.whole.name);
        case QuantityColumn:
            return use.quantity;
        case OwnQuantityColumn:
            if (use.ownQuantity)
                return *use.ownQuantity;
            // The cell stays blank without an own quantity, but its editor opens with what would
            // come in anyway: with 4 in the composition and 2 for all, it starts at 2.
            return role == Qt::EditRole ? QVariant(m_plan.incoming(use)) : QVariant();
        case OutcomeColumn:
            // Worked out from the plan at each call, so a change of the options needs only an
            // announcement and no stored text to update.
            return m_plan.outcome(use);
        }
    }
    if (role == Qt::TextAlignmentRole &&
        (index.column() == QuantityColumn || index.column() == OwnQuantityColumn))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ReplacementModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The titles must stand in the order of the model's columns.
    static const char16_t* const titles[ColumnCount] = {u"ID", u"Состав", u"Количество", u"Своё количество",
                                                        u"Что будет"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf16(titles[section]) : QVariant();
}

Qt::ItemFlags ReplacementModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == IdColumn)
        flags |= Qt::ItemIsUserCheckable;
    // A removal writes no quantity, so there is none to edit; quantities typed earlier stay in the
    // plan.
    if (index.column() == OwnQuantityColumn && !m_plan.remove)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool ReplacementModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= m_plan.uses.size())
        return false;
    CompositionUse& use = m_plan.uses[index.row()];
    if (role == Qt::CheckStateRole && index.column() == IdColumn) {
        // Whatever is not fully checked counts as unchecked.
        use.checked = value.value<Qt::CheckState>() == Qt::Checked;
    } else if (role == Qt::EditRole && index.column() == OwnQuantityColumn) {
        bool ok = false;
        const qint64 quantity = value.toLongLong(&ok);
        // Null is let through, as it clears the own quantity. Text that is no number, 0, or
        // 2147483648 returns false and leaves the plan unchanged.
        if (!value.isNull() && (!ok || quantity < 1 || quantity > std::numeric_limits<qint32>::max()))
            return false;
        // Typing what would come in anyway is not kept as an own quantity, so the row goes on
        // following the options. With 4 in the composition and 2 for all, typing 2 clears it,
        // while typing 4 is kept as its own.
        if (value.isNull() || quantity == m_plan.quantityForAll.value_or(use.quantity))
            use.ownQuantity.reset();
        else
            use.ownQuantity = qint32(quantity);
    } else {
        return false;
    }
    // The whole row is announced, since a tick or a quantity also changes the outcome column.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    Q_EMIT rowsChanged();
    return true;
}

void ReplacementModel::planChanged()
{
    // Without rows the last index would be for row -1, which is not valid, so only the count is
    // announced.
    if (!m_plan.uses.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    Q_EMIT rowsChanged();
}

// ---------------------------------------------------------------- ReplacementDialog

ReplacementDialog::ReplacementDialog(CatalogueEditor& editor, ReplacementPlan plan, QWidget* parent)
    : QDialog(parent), m_editor(editor), m_plan(std::move(plan))
{
    frameDialog(this, u"ReplacementDialog"_s, u"Заменить в составах"_s, DialogSize::Resizable);
    resize(720, 440);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    PartL = new QLabel(this);
    PartL->setObjectName(u"PartL"_s);
    PartL->setWordWrap(true);
    PartL->setText(
        u"Механизм %1 входит прямо в составы: %2"_s.arg(mechanismTitle(m_plan.part.id, m_plan.part.name))
            .arg(m_plan.uses.size()));
    layout->addWidget(PartL);

    auto* options = new QGridLayout;
    options->setContentsMargins(0, 0, 0, 0);
    auto* replacementL = new QLabel(u"Заменить &на:"_s, this);
    ReplacementE = new QLineEdit(this);
    ReplacementE->setObjectName(u"ReplacementE"_s);
    // Filled only from the plan's replacement, so that the text and the mechanism it stands for
    // cannot differ.
    ReplacementE->setReadOnly(true);
    ReplacementE->setAccessibleName(u"Заменить на"_s);
    ReplacementE->setPlaceholderText(u"не выбран"_s);
    replacementL->setBuddy(ReplacementE);
    ChooseB = new QPushButton(u"&Выбрать..."_s, this);
    ChooseB->setObjectName(u"ChooseB"_s);
    // Keeps Enter for the dialog's default button, even when the focus is here.
    ChooseB->setAutoDefault(false);
    options->addWidget(replacementL, 0, 0);
    options->addWidget(ReplacementE, 0, 1);
    options->addWidget(ChooseB, 0, 2);

    SameQuantityRB = new QRadioButton(u"То же &количество"_s, this);
    SameQuantityRB->setObjectName(u"SameQuantityRB"_s);
    // Set before the signals are connected, so it does not call optionsChanged while the later
    // widgets do not exist yet.
    SameQuantityRB->setChecked(true);
    QuantityForAllRB = new QRadioButton(u"Количество &для всех:"_s, this);
    QuantityForAllRB->setObjectName(u"QuantityForAllRB"_s);
    QuantityForAllE = new QSpinBox(this);
    QuantityForAllE->setObjectName(u"QuantityForAllE"_s);
    // The spin box cannot give a quantity below 1 or beyond 32 bits, but a sum with the
    // replacement's own quantity can still be too large, which check() finds.
    QuantityForAllE->setRange(1, std::numeric_limits<qint32>::max());
    QuantityForAllE->setAccessibleName(u"Количество для всех"_s);
    QuantityForAllE->setEnabled(false);
    auto* quantities = new QButtonGroup(this);
    quantities->addButton(SameQuantityRB);
    quantities->addButton(QuantityForAllRB);
    auto* quantityRow = new QHBoxLayout;
    quantityRow->addWidget(SameQuantityRB);
    quantityRow->addSpacing(12);
    quantityRow->addWidget(QuantityForAllRB);
    quantityRow->addWidget(QuantityForAllE);
    quantityRow->addStretch(1);
    options->addLayout(quantityRow, 1, 1, 1, 2);
    RemoveCB = new QCheckBox(u"&Удалить из отмеченных составов вместо замены"_s, this);
    RemoveCB->setObjectName(u"RemoveCB"_s);
    options->addWidget(RemoveCB, 2, 1, 1, 2);
    options->setColumnStretch(1, 1);
    layout->addLayout(options);

    // Given the dialog's own plan and not the constructor's argument, which has been moved from.
    m_model = new ReplacementModel(m_plan, this);
    UsesSG = makeTable(m_model, {70, 220, 80, 110}, ReplacementModel::OutcomeColumn, this);
    UsesSG->setObjectName(u"UsesSG"_s);
    UsesSG->setAccessibleName(u"Составы, в которые входит механизм"_s);
    // Typing on a cell starts the edit at once; flags() decides which cells accept it.
    UsesSG->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    layout->addWidget(UsesSG, 1);

    auto* bottom = new QHBoxLayout;
    CountL = new QLabel(this);
    CountL->setObjectName(u"CountL"_s);
    bottom->addWidget(CountL, 1);
    Buttons = okCancelButtons(this, u"Заменить"_s);
    bottom->addWidget(Buttons);
    layout->addLayout(bottom);

    connect(ChooseB, &QPushButton::clicked, this, guard(this, &ReplacementDialog::ChooseBClick));
    connect(RemoveCB, &QCheckBox::toggled, this, &ReplacementDialog::optionsChanged);
    connect(QuantityForAllRB, &QRadioButton::toggled, this, &ReplacementDialog::optionsChanged);
    connect(QuantityForAllE, &QSpinBox::valueChanged, this, &ReplacementDialog::optionsChanged);
    // Both ways of changing the plan, through a cell or an option, emit rowsChanged, so the count
    // needs no other call.
    connect(m_model, &ReplacementModel::rowsChanged, this, &ReplacementDialog::showCount);

    // A plan can arrive with its replacement chosen, as it does after a copy.
    if (m_plan.replacement)
        ReplacementE->setText(mechanismTitle(m_plan.replacement->id, m_plan.replacement->name));
    // Offers the first composition's quantity as a start. The valueChanged this may emit leaves
    // the plan's quantity for all empty, because the other radio button is checked.
    if (!m_plan.uses.isEmpty())
        QuantityForAllE->setValue(m_plan.uses.first().quantity);
    // Needed even if setValue has emitted nothing, to set the button, the enabled states and the
    // count. It takes the options from the controls, so a removal or quantity for all in the plan
    // passed in is overwritten.
    optionsChanged();
}

void ReplacementDialog::ChooseBClick()
{
    MechanismPicker picker(*m_editor.dataModule().TarvelaDB, u"Заменить на..."_s, this);
    // Cancelling keeps the replacement chosen before.
    if (picker.exec() != QDialog::Accepted)
        return;
    if (const std::optional<MechanismMatch> chosen = picker.chosen())
        chooseReplacement(*chosen);
}

void ReplacementDialog::chooseReplacement(const MechanismMatch& replacement)
{
    WaitCursor wait;
    // Comes first, so that an error while reading leaves the text and the table with the former
    // replacement. The part itself is not refused at this point but by check() on OK.
    setReplacement(m_editor, m_plan, replacement);
    ReplacementE->setText(mechanismTitle(replacement.id, replacement.name));
    m_model->planChanged();
}

void ReplacementDialog::optionsChanged()
{
    m_plan.remove = RemoveCB->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{ReplacementE, ChooseB, SameQuantityRB, QuantityForAllRB})
        w->setEnabled(!m_plan.remove);
    // Editable only while its radio button is chosen and the plan is not a removal.
    QuantityForAllE->setEnabled(!m_plan.remove && QuantityForAllRB->isChecked());
    // Own quantities are not touched: a composition with 7 of its own keeps 7 whatever is set for
    // all.
    if (QuantityForAllRB->isChecked())
        m_plan.quantityForAll = qint32(QuantityForAllE->value());
    else
        m_plan.quantityForAll.reset();
    Buttons->button(QDialogButtonBox::Ok)->setText(m_plan.remove ? u"Удалить"_s : u"Заменить"_s);
    // Comes last, when the plan holds the new options that the rows are drawn from.
    m_model->planChanged();
}

void ReplacementDialog::showCount()
{
    CountL->setText(u"Отмечено составов: %1 из %2"_s.arg(m_plan.checkedCount()).arg(m_plan.uses.size()));
    // Tests only what can be seen at once: something is ticked, and there is a replacement or a
    // removal. Quantities and a mechanism replaced by itself are left to check() in accept().
    Buttons->button(QDialogButtonBox::Ok)
        ->setEnabled(m_plan.checkedCount() > 0 && (m_plan.remove || m_plan.replacement.has_value()));
}

void ReplacementDialog::accept()
{
    // A plan that cannot be carried out is told here, and the dialog stays.
    try {
        m_plan.check();
    } catch (const Error& e) {
        showErrorMessage(this, e.message());
        return;
    }
    // Reached only with a plan that passed; closing the dialog changes nothing in the catalogue by
    // itself.
    QDialog::accept();
}

void ReplacementDialog::setVisible(bool visible)
{
    const bool opening = setVisibleCentred(this, visible);
    // With a replacement known, the table is the next thing to work on; otherwise one has to be
    // chosen first. The focus is set only on opening, after the dialog has been shown.
    if (opening)
        (m_plan.replacement ? static_cast<QWidget*>(UsesSG) : ChooseB)->setFocus();
}

} // namespace tarvela
