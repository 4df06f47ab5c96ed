/*
 * Lets the user put together a production plan and shows what it takes to build it. Every edit
 * works on a copy of the plan's lines, which then replaces the list in the plan model, and
 * RefreshRequirement reads the requirement anew. The requirement model keeps the plan its rows
 * were computed for, and its heading and the sources dialog use that plan, so line indexes and
 * shares stay matched. A change of the catalogue only sets m_stale; the reading waits for the
 * event loop, or for the window to be shown. Errors thrown by the work pass through to the guarded
 * handlers.
 */
#include "requirement/RequirementUnit.h"

#include "core/Error.h"
#include "core/ErrorDisplay.h"
#include "core/Messages.h"
#include "core/WaitCursor.h"
#include "core/Windows.h"
#include "data/Connection.h"
#include "editing/QuantityDialog.h"
#include "export/ExportCommands.h"
#include "requirement/PlanFile.h"
#include "requirement/RequirementModels.h"
#include "requirement/RequirementReading.h"
#include "search/MechanismPicker.h"
#include "usage/UsageUnit.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// The plan's lines as a heading: "101 «Осциллограф» × 5; 205 «Модуль» × 12".
QString planText(const QList<PlanLine>& plan)
{
    QStringList lines;
    for (const PlanLine& line : plan)
        lines.append(planLineText(line));
    return lines.isEmpty() ? u"план пуст"_s : lines.join(u"; "_s);
}

// The summary line of a plan without lines.
QString emptyPlanText()
{
    return u"План пуст: добавьте механизмы"_s;
}

QPushButton* makeButton(const QString& caption, const char* name, const QString& accessible, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(accessible);
    // In a dialog, Enter pressed in another widget would otherwise click an auto-default button.
    button->setAutoDefault(false);
    return button;
}

// A command of a table that answers to its key while the table has the focus.
void addTableKey(QTableView* table, const QKeySequence& key, const std::function<void()>& work)
{
    auto* action = new QAction(table);
    action->setShortcut(key);
    // Limits the key to the table itself: Delete pressed in another widget must not remove a plan
    // line.
    action->setShortcutContext(Qt::WidgetShortcut);
    table->addAction(action);
    // The work is copied into the connection, so it outlives this call, and it runs guarded
    // because it may throw.
    QObject::connect(action, &QAction::triggered, table, [work] { runGuarded(work); });
}

} // namespace

TRequirementForm::TRequirementForm(Connection& connection,
                                   std::function<std::optional<TData>()> currentMechanism, QWidget* parent)
    : ToolWindow(parent), m_connection(connection), m_currentMechanism(std::move(currentMechanism))
{
    setObjectName(u"RequirementForm"_s);
    setWindowTitle(u"Потребность"_s);
    resize(720, 560);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    PlanL = new QLabel(u"&План:"_s, this);
    layout->addWidget(PlanL);
    auto* planRow = new QHBoxLayout;
    Plan = new PlanModel(this);
    PlanSG = makeTable(Plan, {40, 70, 0, 70}, PlanModel::NameColumn, this);
    PlanSG->setObjectName(u"PlanSG"_s);
    PlanSG->setAccessibleName(u"План"_s);
    PlanSG->setAccessibleDescription(u"Механизмы, которые нужно изготовить, и их количество"_s);
    PlanL->setBuddy(PlanSG);
    planRow->addWidget(PlanSG, 1);
    auto* buttons = new QVBoxLayout;
    AddCurrentB =
        makeButton(u"Добавить &текущий"_s, "AddCurrentB", u"Добавить текущий механизм списка"_s, this);
    AddB = makeButton(u"&Добавить..."_s, "AddB", u"Добавить механизм"_s, this);
    ChangeB = makeButton(u"&Изменить количество..."_s, "ChangeB", u"Изменить количество"_s, this);
    RemoveB = makeButton(u"&Удалить"_s, "RemoveB", u"Удалить строку плана"_s, this);
    OpenB = makeButton(u"Открыть п&лан..."_s, "OpenB", u"Открыть план из файла"_s, this);
    SaveB = makeButton(u"Со&хранить план..."_s, "SaveB", u"Сохранить план в файл"_s, this);
    // The buttons that edit lines come first; opening and saving a file are set apart below them.
    for (QPushButton* button : {AddCurrentB, AddB, ChangeB, RemoveB})
        buttons->addWidget(button);
    buttons->addSpacing(8);
    buttons->addWidget(OpenB);
    buttons->addWidget(SaveB);
    buttons->addStretch(1);
    planRow->addLayout(buttons);
    layout->addLayout(planRow, 2);

    auto* options = new QHBoxLayout;
    ModeL = new QLabel(u"&Режим:"_s, this);
    ModeCB = new QComboBox(this);
    ModeCB->setObjectName(u"ModeCB"_s);
    // The order matters: tillMaterials() takes index 1 for the breakdown down to parts.
    ModeCB->addItems({u"До материалов"_s, u"До деталей"_s});
    ModeCB->setAccessibleName(u"Режим"_s);
    ModeL->setBuddy(ModeCB);
    options->addWidget(ModeL);
    options->addWidget(ModeCB);
    options->addStretch(1);
    layout->addLayout(options);

    RequirementL = new QLabel(u"П&отребность:"_s, this);
    layout->addWidget(RequirementL);
    Requirement = new RequirementModel(this);
    RequirementSG = makeTable(Requirement, {40, 70, 0, 70}, RequirementModel::NameColumn, this);
    RequirementSG->setObjectName(u"RequirementSG"_s);
    RequirementSG->setAccessibleName(u"Потребность"_s);
    RequirementSG->setAccessibleDescription(
        u"Составляющие всего плана: общее количество и доля каждой строки плана; Enter — откуда"_s);
    // The mode for the whole header goes first, because it would overwrite the stretch of the name
    // column. The other columns, the shares among them, can be resized by hand.
    RequirementSG->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    RequirementSG->horizontalHeader()->setSectionResizeMode(RequirementModel::NameColumn,
                                                            QHeaderView::Stretch);
    RequirementL->setBuddy(RequirementSG);
    layout->addWidget(RequirementSG, 5);

    addClosingRow(layout);

    // Each pair continues from the widget where the last one ended; in another order the chain
    // would not come out as written.
    setTabOrder(PlanSG, AddCurrentB);
    setTabOrder(AddCurrentB, AddB);
    setTabOrder(AddB, ChangeB);
    setTabOrder(ChangeB, RemoveB);
    setTabOrder(RemoveB, OpenB);
    setTabOrder(OpenB, SaveB);
    setTabOrder(SaveB, ModeCB);
    setTabOrder(ModeCB, RequirementSG);
    setTabOrder(RequirementSG, CloseB);

    connect(AddCurrentB, &QPushButton::clicked, this, guard(this, &TRequirementForm::AddCurrentBClick));
    connect(AddB, &QPushButton::clicked, this, guard(this, &TRequirementForm::AddBClick));
    connect(ChangeB, &QPushButton::clicked, this, guard(this, &TRequirementForm::ChangeBClick));
    connect(RemoveB, &QPushButton::clicked, this, guard(this, &TRequirementForm::RemoveBClick));
    connect(OpenB, &QPushButton::clicked, this, guard(this, &TRequirementForm::OpenBClick));
    connect(SaveB, &QPushButton::clicked, this, guard(this, &TRequirementForm::SaveBClick));
    addTableKey(PlanSG, QKeySequence(Qt::Key_F2), [this] { ChangeBClick(); });
    addTableKey(PlanSG, QKeySequence(Qt::Key_Delete), [this] { RemoveBClick(); });
    // Enter or a double click acts like the button; ChangeBClick takes the line from the table's
    // current index, not from the signal.
    connect(PlanSG, &QAbstractItemView::activated, this, guard(this, &TRequirementForm::ChangeBClick));
    // This signal comes only from a choice by the user. Code that sets the index of ModeCB must
    // call RefreshRequirement itself.
    connect(ModeCB, &QComboBox::activated, this, guard(this, &TRequirementForm::RefreshRequirement));
    connect(RequirementSG, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { runGuarded([&] { showSources(index.row()); }); });
    connect(&m_connection.defaultTransaction(), &Transaction::catalogueChanged, this,
            &TRequirementForm::catalogueChanged);
    // Whichever way the plan is replaced, the buttons follow the reset of its model, so the
    // editing methods need not call updateButtons.
    connect(Plan, &QAbstractItemModel::modelReset, this, &TRequirementForm::updateButtons);

    PlanExport = attachExportCommands(
        PlanSG,
        [this] {
            return ViewTitle{u"План производства"_s, planText(plan()), u"План"_s};
        },
        this);
    RequirementExport = attachExportCommands(
        RequirementSG,
        [this] {
            // Names the plan the rows were computed for, which is kept with them, rather than the
            // lines of the plan table.
            return ViewTitle{u"Потребность по плану: %1"_s.arg(planText(Requirement->plan())),
                             ModeCB->currentText(), u"Потребность"_s};
        },
        this);
    // The model has not been reset yet, so the state of an empty plan is set by hand here.
    updateButtons();
    SummaryL->setText(emptyPlanText());
}

bool TRequirementForm::tillMaterials() const
{
    // No selection (index -1) counts as down to materials, like index 0.
    return ModeCB->currentIndex() != 1;
}

const QList<PlanLine>& TRequirementForm::plan() const
{
    // A reference into the model, good only until the lines are replaced; the methods that edit
    // the plan copy the list first.
    return Plan->lines();
}

void TRequirementForm::setPlan(QList<PlanLine> lines)
{
    // Read before the lines are replaced, because a model reset drops the table's current index.
    // Without a current line the last one is taken.
    const int current =
        PlanSG->currentIndex().isValid() ? PlanSG->currentIndex().row() : int(lines.size()) - 1;
    Plan->setLines(std::move(lines));
    // The row is kept where possible and otherwise moved to the last line: with row 2 current and
    // two lines left, qBound(0, 2, 1) gives 1. An empty plan has no row to select and is left out,
    // as the upper bound would be -1.
    if (Plan->rowCount() > 0)
        PlanSG->setCurrentIndex(Plan->index(qBound(0, current, Plan->rowCount() - 1), PlanModel::NameColumn));
    RefreshRequirement();
}

void TRequirementForm::addLine(const PlanLine& line)
{
    QList<PlanLine> lines = plan();
    addToPlan(lines, line);
    // The line is looked up by ID, since addToPlan may have added the quantity to an earlier line
    // instead of appending. This has to happen before the list is moved into the model.
    int row = 0;
    while (row < lines.size() && lines[row].id != line.id)
        ++row;
    Plan->setLines(std::move(lines));
    PlanSG->setCurrentIndex(Plan->index(row, PlanModel::NameColumn));
    RefreshRequirement();
}

std::optional<qint64> TRequirementForm::askQuantity(const QString& what, qint64 quantity)
{
    // The dialog takes a 32-bit number while the plan holds 64 bits, so a larger quantity is
    // offered as the greatest qint32: 3000000000 becomes 2147483647. Cancelling gives no value,
    // which callers treat as no change.
    QuantityDialog dialog(what, qint32(qMin<qint64>(quantity, std::numeric_limits<qint32>::max())), this);
    dialog.setWindowTitle(u"Количество в плане"_s);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.quantity();
}

void TRequirementForm::AddCurrentBClick()
{
    // The window may have been given no function at all; that counts as having no current
    // mechanism.
    const std::optional<TData> current = m_currentMechanism ? m_currentMechanism() : std::nullopt;
    if (!current) {
        showInformation(this, u"В списке механизмов нет текущего механизма."_s);
        return;
    }
    if (const std::optional<qint64> quantity = askQuantity(mechanismCaption(*current), 1))
        addLine({current->ID, current->Class, current->Name, *quantity});
}

void TRequirementForm::AddBClick()
{
    MechanismPicker picker(m_connection, u"Добавить в план"_s, this);
    QuantityField* quantity = makeQuantityField(&picker);
    picker.addField(u"&Количество:"_s, quantity);
    // Asked before the picker closes: while the typed quantity is not accepted, the picker stays
    // open.
    picker.setTaking([quantity](const MechanismMatch&) { return quantity->acceptTyped(); });
    // Starts the picker on the list's current mechanism, searched by its ID, so that often only
    // the quantity is left to enter.
    if (const std::optional<TData> current = m_currentMechanism ? m_currentMechanism() : std::nullopt)
        picker.setSearchText(QString::number(current->ID));
    if (picker.exec() != QDialog::Accepted)
        return;
    const std::optional<MechanismMatch> chosen = picker.chosen();
    if (!chosen)
        return;
    addLine({chosen->id, chosen->className, chosen->name, quantity->value()});
}

void TRequirementForm::ChangeBClick()
{
    const QModelIndex current = PlanSG->currentIndex();
    if (!current.isValid())
        return;
    QList<PlanLine> lines = plan();
    // A reference into the local copy: the model still holds the old quantity until setPlan
    // replaces the lines.
    PlanLine& line = lines[current.row()];
    const std::optional<qint64> quantity = askQuantity(
        mechanismCaption({.ID = line.id, .Class = line.className, .Name = line.name}), line.quantity);
    // An unchanged quantity needs no new reading from the server.
    if (!quantity || *quantity == line.quantity)
        return;
    line.quantity = *quantity;
    setPlan(std::move(lines));
}

void TRequirementForm::RemoveBClick()
{
    const QModelIndex current = PlanSG->currentIndex();
    if (!current.isValid())
        return;
    QList<PlanLine> lines = plan();
    // setPlan keeps the row number, so the next line becomes current, or the new last line if the
    // last was removed.
    lines.removeAt(current.row());
    setPlan(std::move(lines));
}

void TRequirementForm::OpenBClick()
{
    const QString file = askSpreadsheetToOpen(this, u"Открыть план"_s);
    if (!file.isEmpty())
        openPlan(file);
}

void TRequirementForm::openPlan(const QString& fileName)
{
    // The file is read into a local list first, so if the reading throws, the present plan stays
    // as it was. The wait cursor covers just the reading; RefreshRequirement sets its own.
    QList<PlanLine> lines;
    {
        WaitCursor wait;
        lines = readPlanFile(m_connection, fileName);
    }
    setPlan(std::move(lines));
}

void TRequirementForm::SaveBClick()
{
    PlanExport->ExportMIClick();
}

void TRequirementForm::updateButtons()
{
    const bool lines = Plan->rowCount() > 0;
    ChangeB->setEnabled(lines);
    RemoveB->setEnabled(lines);
    SaveB->setEnabled(lines);
}

void TRequirementForm::RefreshRequirement()
{
    // Cleared before the work, so that a refresh already queued by catalogueChanged or showEvent
    // finds nothing left to do.
    m_stale = false;
    // The old rows go before the reading starts: if it throws, no result of an earlier plan or
    // mode stays on show.
    Requirement->setRequirement({}, {});
    SummaryL->clear();
    const QList<PlanLine> lines = plan();
    if (lines.isEmpty()) {
        SummaryL->setText(emptyPlanText());
        return;
    }
    WaitCursor wait;
    QList<RequirementRow> rows;
    try {
        rows = readRequirement(m_connection, lines, tillMaterials());
    } catch (const Error&) {
        // The summary records the failure, and the error goes on to the caller, which has to
        // display it.
        SummaryL->setText(u"Потребность не вычислена"_s);
        throw;
    }
    // Total lines of the classes are rows too but not constituents. They are counted out here,
    // before the rows are moved into the model.
    int constituents = 0;
    for (const RequirementRow& row : std::as_const(rows))
        if (row.kind == RequirementRow::Kind::Constituent)
            ++constituents;
    Requirement->setRequirement(std::move(rows), lines);
    // The number of share columns depends on the plan, so their widths are set after each new
    // result.
    for (int c = RequirementModel::FirstShareColumn; c < Requirement->columnCount(); ++c)
        RequirementSG->setColumnWidth(c, 70);
    SummaryL->setText(u"Строк плана: %1, составляющих: %2"_s.arg(lines.size()).arg(constituents));
}

void TRequirementForm::catalogueChanged()
{
    // Computed once the change is over, and only for a window that shows it.
    if (m_stale)
        return;
    // Further signals return early while this is set, so a burst of changes before the event loop
    // runs leads to one reading. A hidden window keeps the flag, and showEvent picks it up.
    m_stale = true;
    // With this window as the context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (m_stale && isVisible())
            runGuarded([this] { RefreshRequirement(); });
    });
}

void TRequirementForm::showEvent(QShowEvent* event)
{
    ToolWindow::showEvent(event);
    // Deferred so that the show event finishes before the server is asked. The flag is tested
    // again inside, as a refresh may have run in between.
    if (m_stale)
        QTimer::singleShot(0, this, [this] {
            if (m_stale)
                runGuarded([this] { RefreshRequirement(); });
        });
}

void TRequirementForm::showSources(int row)
{
    if (row < 0 || row >= Requirement->rowCount())
        return;
    // A reference into the model's rows. The dialog reads it only in its constructor, which
    // matters because exec runs an event loop in which a refresh may replace those rows.
    const RequirementRow& line = Requirement->rows()[row];
    if (line.kind != RequirementRow::Kind::Constituent)
        return;
    QList<RequirementSource> sources;
    {
        WaitCursor wait;
        // Uses the plan stored with the result, so that the line indexes in the sources fit the
        // plan given to the dialog.
        sources = readRequirementSources(m_connection, Requirement->plan(), line, tillMaterials());
    }
    TRequirementSourcesDialog dialog(line, std::move(sources), Requirement->plan(), this);
    dialog.exec();
}

// ---------------------------------------------------------------- TRequirementSourcesDialog

TRequirementSourcesDialog::TRequirementSourcesDialog(const RequirementRow& row,
                                                     QList<RequirementSource> sources,
                                                     const QList<PlanLine>& plan, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"RequirementSourcesDialog"_s);
    setWindowTitle(u"Откуда"_s);
    resize(820, 320);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    HeadL = new QLabel(u"%1 %2 «%3»: всего %4"_s.arg(row.className).arg(row.id).arg(row.name).arg(row.total),
                       this);
    HeadL->setObjectName(u"HeadL"_s);
    // Names come from the catalogue; as plain text, characters such as < are shown and not read as
    // markup.
    HeadL->setTextFormat(Qt::PlainText);
    HeadL->setWordWrap(true);
    layout->addWidget(HeadL);
    Sources = new SourceModel(this);
    Sources->setSources(std::move(sources), plan);
    SourcesSG = makeTable(Sources, {190, 0, 70}, 1, this);
    SourcesSG->setObjectName(u"SourcesSG"_s);
    SourcesSG->setAccessibleName(u"Откуда"_s);
    SourcesSG->setAccessibleDescription(HeadL->text());
    // Gives the keyboard a starting row; without sources there is no index to set.
    if (Sources->rowCount() > 0)
        SourcesSG->setCurrentIndex(Sources->index(0, 1));
    layout->addWidget(SourcesSG, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(u"Закрыть"_s);
    layout->addWidget(buttons);
    // The Close button has the reject role, so the box reports it through rejected and not
    // accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    centreOnDesktop(this);
}

} // namespace tarvela
