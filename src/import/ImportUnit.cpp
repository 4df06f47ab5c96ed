/*
 * Holds the three dialogs of an import and the reading of its source. TImportForm reads the source
 * into a table, lets the user correct the mapping that was recognised and hands out the table,
 * mapping and options through its getters. Within it reread() replaces the table and mapping, and
 * showRows() redraws the grid from them, so a change to either has to end in showRows().
 * TImportErrorsForm lists the problems of a check, and TImportPreviewForm shows a finished plan;
 * both are filled once in their constructors.
 */
#include "import/ImportUnit.h"

#include "core/Dialogs.h"
#include "core/ErrorDisplay.h"
#include "core/Windows.h"
#include "editing/CatalogueEditor.h"
#include "export/ExportCommands.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

QComboBox* comboWith(QWidget* parent, const QStringList& items, const QString& accessible)
{
    auto* box = new QComboBox(parent);
    box->addItems(items);
    box->setAccessibleName(accessible);
    return box;
}

// A label with its Alt letter for a control.
QLabel* labelFor(const QString& text, QWidget* control)
{
    auto* label = new QLabel(text, control->parentWidget());
    label->setBuddy(control);
    return label;
}

} // namespace

SourceTable readImportSource(ImportSource& source)
{
    if (source.xlsx) {
        // The sheet names are fetched only while the list is empty, so reading another sheet of
        // the same workbook does not list them again.
        if (source.sheets.isEmpty())
            source.sheets = xlsxSheets(source.fileName);
        return readXlsxSheet(source.fileName, source.sheet);
    }
    CsvContent content = readCsvFile(source.fileName, source.csv);
    // What was found is written back into the source, so the next read of the same source starts
    // from these values.
    source.csv.encoding = content.encoding;
    source.csv.separator = content.separator;
    // A member of a local object is not moved on return by itself; without std::move the whole
    // table would be copied.
    return std::move(content.table);
}

// ---------------------------------------------------------------- TImportForm

TImportForm::TImportForm(ImportSource source, std::optional<qint32> currentMechanism, QWidget* parent)
    : QDialog(parent), m_source(std::move(source)), m_current(currentMechanism)
{
    frameDialog(this, u"ImportForm"_s, u"Импорт состава"_s, DialogSize::Resizable);
    auto* layout = new QVBoxLayout(this);
    auto* fileLabel = new QLabel(u"Файл: %1"_s.arg(QFileInfo(m_source.fileName).fileName()), this);
    layout->addWidget(fileLabel);

    auto* form = new QFormLayout;
    layout->addLayout(form);
    if (m_source.xlsx) {
        // The box is filled before reread() runs at the end of the constructor, so the source has
        // to arrive with its sheet names already read, as readImportSource leaves them.
        SheetCB = comboWith(this, m_source.sheets, u"Лист"_s);
        SheetCB->setCurrentIndex(m_source.sheet);
        form->addRow(labelFor(u"&Лист:"_s, SheetCB), SheetCB);
        // The activated signal comes only from a choice by the user, not from setCurrentIndex.
        // Reading a workbook can throw Error, so the slot calls reread() through runGuarded.
        connect(SheetCB, &QComboBox::activated, this, [this](int index) {
            m_source.sheet = index;
            runGuarded([this] { reread(); });
        });
    } else {
        EncodingCB = comboWith(this, {u"UTF-8"_s, u"Windows-1251"_s}, u"Кодировка"_s);
        // As with the sheets, the encoding and separator boxes take their state from the source as
        // it was passed in; reread() does not set them again.
        EncodingCB->setCurrentIndex(m_source.csv.encoding == CsvEncoding::Windows1251 ? 1 : 0);
        SeparatorCB = comboWith(this, {u"Точка с запятой ( ; )"_s, u"Запятая ( , )"_s, u"Табуляция"_s},
                                u"Разделитель"_s);
        SeparatorCB->setCurrentIndex(m_source.csv.separator == u','    ? 1
                                     : m_source.csv.separator == u'\t' ? 2
                                                                       : 0);
        form->addRow(labelFor(u"&Кодировка:"_s, EncodingCB), EncodingCB);
        form->addRow(labelFor(u"&Разделитель:"_s, SeparatorCB), SeparatorCB);
        const auto reread = [this] {
            m_source.csv.encoding =
                EncodingCB->currentIndex() == 1 ? CsvEncoding::Windows1251 : CsvEncoding::Utf8;
            // The order must be that of the items in SeparatorCB, and of the indexes chosen for it
            // above: 0 for the semicolon, 1 for the comma, 2 for the tab.
            static const QChar separators[] = {u';', u',', u'\t'};
            m_source.csv.separator = separators[SeparatorCB->currentIndex()];
            // The explicit this-> is needed: a plain reread here would name the lambda being
            // defined, not the method.
            runGuarded([this] { this->reread(); });
        };
        connect(EncodingCB, &QComboBox::activated, this, reread);
        connect(SeparatorCB, &QComboBox::activated, this, reread);
    }
    // Index 0 stands for Pairs and 1 for Indented; reread() and layoutChanged() rely on this
    // order.
    LayoutCB = comboWith(this,
                         {u"Пары: механизм, составляющая, количество"_s,
                          u"Дерево: уровень или отступ, под одним механизмом"_s},
                         u"Расположение"_s);
    form->addRow(labelFor(u"Р&асположение:"_s, LayoutCB), LayoutCB);
    HeaderSE = new QSpinBox(this);
    // The box counts rows from 1, and 0, shown as "нет", means no header. The upper limit is the
    // number of rows that recogniseMapping looks at.
    HeaderSE->setRange(0, 10);
    HeaderSE->setSpecialValueText(u"нет"_s);
    HeaderSE->setAccessibleName(u"Строка заголовков"_s);
    form->addRow(labelFor(u"Строка &заголовков:"_s, HeaderSE), HeaderSE);
    MechanismE = new QLineEdit(this);
    MechanismE->setAccessibleName(u"ID механизма для строк без механизма"_s);
    MechanismE->setPlaceholderText(u"ID"_s);
    form->addRow(labelFor(u"&Механизм для строк без механизма (верхний):"_s, MechanismE), MechanismE);
    // options() reads this box and the next by index, where 1 means replacing the composition here
    // and treating a repeated pair as an error below. Reordering the items would change what an
    // import does.
    ModeCB = comboWith(this, {u"Добавить к составу"_s, u"Заменить состав"_s}, u"Режим"_s);
    form->addRow(labelFor(u"Ре&жим:"_s, ModeCB), ModeCB);
    DuplicatesCB = comboWith(this, {u"Сложить количества"_s, u"Считать ошибкой"_s}, u"Повтор пары"_s);
    form->addRow(labelFor(u"&Повтор пары:"_s, DuplicatesCB), DuplicatesCB);

    RowsSG = new QTableWidget(this);
    RowsSG->setAccessibleName(u"Первые строки файла"_s);
    RowsSG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RowsSG->setMinimumSize(640, 300);
    layout->addWidget(new QLabel(u"Первые строки файла; над каждым столбцом — что в нём:"_s, this));
    layout->addWidget(RowsSG, 1);

    Buttons = okCancelButtons(this, u"Проверить"_s);
    layout->addWidget(Buttons);
    connect(LayoutCB, &QComboBox::activated, this, [this] { layoutChanged(); });
    // Box value 3 gives headerRow 2, and 0 gives -1. The roles are kept as they are; only the
    // shown rows and the column names change. Unlike activated, valueChanged also fires when code
    // sets the value.
    connect(HeaderSE, &QSpinBox::valueChanged, this, [this](int value) {
        m_mapping.headerRow = value - 1;
        showRows();
    });

    // Comes after all the widgets are made, since it writes to several of them. No runGuarded
    // here: a file that cannot be read makes the constructor throw to its caller.
    reread();
    resize(760, 560);
    centreOnDesktop(this);
}

// Reads the source again and starts the mapping afresh, so roles, layout and header row chosen by
// hand are replaced by the recognised ones.
void TImportForm::reread()
{
    // The read comes first: if it throws, the table and the mapping stay as they were.
    m_table = readImportSource(m_source);
    m_mapping = recogniseMapping(m_table);
    const std::optional<qint32> mechanism = titleMechanism(m_table, m_mapping);
    // An ID named by the file replaces whatever the field holds. Otherwise the field is filled
    // only when empty, from the current mechanism if there is one, so an ID typed by the user
    // outlives a change of encoding or sheet.
    if (mechanism || MechanismE->text().isEmpty())
        MechanismE->setText(mechanism   ? QString::number(*mechanism)
                            : m_current ? QString::number(*m_current)
                                        : QString());
    LayoutCB->setCurrentIndex(m_mapping.layout == ImportLayout::Indented ? 1 : 0);
    {
        // Without the blocker setValue would run the slot of HeaderSE and draw the rows once more
        // than needed.
        const QSignalBlocker blocker(HeaderSE);
        HeaderSE->setValue(m_mapping.headerRow + 1);
    }
    showRows();
}

void TImportForm::layoutChanged()
{
    const ImportLayout layout = LayoutCB->currentIndex() == 1 ? ImportLayout::Indented : ImportLayout::Pairs;
    // The signal also comes when the user picks the item already chosen; nothing has to be redrawn
    // then.
    if (layout == m_mapping.layout)
        return;
    m_mapping.layout = layout;
    // Roles that both layouts have keep their columns. Going to the tree drops the two mechanism
    // roles, and going back to pairs drops the level.
    const QList<ImportRole> offered = importRoles(layout);
    for (ImportRole& role : m_mapping.roles)
        if (!offered.contains(role))
            role = ImportRole::Skip;
    showRows();
}

// Rebuilds the whole grid from m_table and m_mapping: row 0 holds the role boxes and the data rows
// start at row 1. The mapping is the master copy, and the boxes are made anew from it at each
// call.
void TImportForm::showRows()
{
    const int columns = m_table.columnCount();
    // With headerRow -1 the data start at row 0; with headerRow 2 they start at row 3.
    const int first = std::max(0, m_mapping.firstDataRow());
    const int rows = int(std::min<qsizetype>(m_table.rows.size() - first, shownRows));
    RowsSG->clear();
    RowsSG->setColumnCount(columns);
    RowsSG->setRowCount(rows + 1);
    // The roles come from the cells of the header row, which may be fewer than the table's
    // columns. The added ones are Skip, and the loop below can index each column.
    m_mapping.roles.resize(columns, ImportRole::Skip);
    // Rebuilt together with the boxes, so that index c here is the box of column c; the slot below
    // depends on that.
    m_roleBoxes.clear();
    const QList<ImportRole> offered = importRoles(m_mapping.layout);
    QStringList headers;
    for (int c = 0; c < columns; ++c) {
        headers.append(importColumnName(m_table, m_mapping, c));
        auto* box = new QComboBox(RowsSG);
        box->setAccessibleName(u"Столбец %1"_s.arg(headers.last()));
        for (ImportRole role : offered)
            box->addItem(importRoleTitle(role, m_mapping.layout), int(role));
        // A role that the layout does not offer gives -1 from indexOf, which becomes 0, the Skip
        // item.
        box->setCurrentIndex(std::max(0, int(offered.indexOf(m_mapping.roles[c]))));
        connect(box, &QComboBox::activated, this, [this, c, box] {
            // The role is taken from the item's data, not from its position, because the same
            // index stands for different roles in the two layouts.
            const auto role = ImportRole(box->currentData().toInt());
            // A role belongs to one column: another column that had it gives it up.
            for (int other = 0; other < m_mapping.roles.size(); ++other)
                if (other != c && role != ImportRole::Skip && m_mapping.roles[other] == role) {
                    m_mapping.roles[other] = ImportRole::Skip;
                    // Setting the index from code does not emit activated, so the other box's slot
                    // does not run; its role is therefore cleared by hand just above.
                    m_roleBoxes[other]->setCurrentIndex(0);
                }
            m_mapping.roles[c] = role;
        });
        RowsSG->setCellWidget(0, c, box);
        m_roleBoxes.append(box);
    }
    RowsSG->setHorizontalHeaderLabels(headers);
    // The first label is blank because it belongs to the row of role boxes. The others are the
    // rows' own numbers in the file, which may skip where blank rows were left out.
    QStringList numbers{u""_s};
    for (int r = 0; r < rows; ++r) {
        const SourceRow& row = m_table.rows[first + r];
        numbers.append(QString::number(row.number));
        for (int c = 0; c < row.cells.size(); ++c)
            RowsSG->setItem(r + 1, c, new QTableWidgetItem(row.cells[c]));
    }
    RowsSG->setVerticalHeaderLabels(numbers);
    RowsSG->resizeColumnsToContents();
}

ImportMapping TImportForm::mapping() const
{
    return m_mapping;
}

ImportOptions TImportForm::options() const
{
    ImportOptions options;
    options.mode = ModeCB->currentIndex() == 1 ? ImportMode::Replace : ImportMode::Add;
    options.duplicates = DuplicatesCB->currentIndex() == 1 ? DuplicatePairs::Error : DuplicatePairs::Sum;
    bool ok = false;
    // Text that is empty, not a whole number or too large for qint32 leaves options.mechanism
    // untouched.
    const qint32 id = MechanismE->text().trimmed().toInt(&ok);
    if (ok)
        options.mechanism = id;
    return options;
}

// ---------------------------------------------------------------- TImportErrorsForm

TImportErrorsForm::TImportErrorsForm(const QString& fileName, const QList<ImportProblem>& problems,
                                     QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"ImportErrorsForm"_s);
    setWindowTitle(u"Ошибки импорта"_s);
    auto* layout = new QVBoxLayout(this);
    SummaryL = new QLabel(
        u"В файле «%1» найдено ошибок: %2. Ничего не сохранено; исправьте файл и повторите импорт."_s
            .arg(QFileInfo(fileName).fileName())
            .arg(problems.size()),
        this);
    SummaryL->setWordWrap(true);
    layout->addWidget(SummaryL);

    // A view does not take ownership of its model, so the dialog is made the parent to delete it.
    auto* model = new QStandardItemModel(int(problems.size()), 3, this);
    model->setHorizontalHeaderLabels({u"Строка"_s, u"Столбец"_s, u"Ошибка"_s});
    for (int i = 0; i < problems.size(); ++i) {
        const ImportProblem& p = problems[i];
        auto* row = new QStandardItem;
        // The number is stored as an integer, not as text. A problem without a row, with 0 or
        // less, leaves the cell blank.
        if (p.row > 0)
            row->setData(p.row, Qt::DisplayRole);
        model->setItem(i, 0, row);
        model->setItem(i, 1, new QStandardItem(p.column));
        model->setItem(i, 2, new QStandardItem(p.text));
    }
    ErrorsSG = new QTableView(this);
    ErrorsSG->setObjectName(u"ErrorsSG"_s);
    ErrorsSG->setAccessibleName(u"Ошибки"_s);
    ErrorsSG->setModel(model);
    ErrorsSG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ErrorsSG->setSelectionBehavior(QAbstractItemView::SelectRows);
    ErrorsSG->setWordWrap(false);
    ErrorsSG->horizontalHeader()->setStretchLastSection(true);
    ErrorsSG->verticalHeader()->hide();
    ErrorsSG->resizeColumnsToContents();
    ErrorsSG->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(ErrorsSG, 1);
    const QString file = QFileInfo(fileName).fileName();
    // The function may be called long after the constructor has returned, so it holds copies of
    // the file name and the count and no reference to the problems.
    attachExportCommands(
        ErrorsSG,
        [file, count = problems.size()] {
            return ViewTitle{u"Ошибки импорта файла «%1»"_s.arg(file), u"ошибок: %1"_s.arg(count),
                             u"Ошибки"_s};
        },
        this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(u"Закрыть"_s);
    // The Close button has the reject role, so it arrives here as rejected and there is no
    // accepted to handle.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, 420);
    centreOnDesktop(this);
}

// ---------------------------------------------------------------- TImportPreviewForm

QString importSummary(const ImportPlan& plan)
{
    // The text has no closing full stop, so that a caller can continue it; the preview adds its
    // own.
    return u"Механизмов, чей состав меняется: %1 (новых механизмов в каталоге: %2); строк состава добавится: "
           u"%3, "
           u"изменится: %4, удалится: %5"_s.arg(plan.changes.size())
               .arg(plan.created.size())
               .arg(plan.addedCount())
               .arg(plan.changedCount())
               .arg(plan.removedCount());
}

TImportPreviewForm::TImportPreviewForm(const ImportPlan& plan, QWidget* parent) : QDialog(parent)
{
    frameDialog(this, u"ImportPreviewForm"_s, u"Импорт состава: что изменится"_s, DialogSize::Resizable);
    auto* layout = new QVBoxLayout(this);
    SummaryL = new QLabel(importSummary(plan) + u"."_s, this);
    SummaryL->setWordWrap(true);
    layout->addWidget(SummaryL);
    ChangesTV = new QTreeWidget(this);
    ChangesTV->setObjectName(u"ChangesTV"_s);
    ChangesTV->setAccessibleName(u"Изменения состава"_s);
    ChangesTV->setHeaderLabels({u"Механизм и строки состава"_s, u"Было"_s, u"Станет"_s});
    ChangesTV->setUniformRowHeights(true);
    for (const ImportMechanismChange& c : plan.changes) {
        auto* top = new QTreeWidgetItem(ChangesTV);
        top->setText(0, u"%1%2: добавится %3, изменится %4, удалится %5, без изменений %6"_s
                            .arg(c.title, c.created ? u" (новый)"_s : QString())
                            .arg(c.added.size())
                            .arg(c.changed.size())
                            .arg(c.removed.size())
                            .arg(c.unchanged));
        // Hangs one group of lines under the mechanism's item, with the mark telling the groups
        // apart: + added, ~ changed, − removed. A quantity of 0 leaves its cell blank, so a line
        // from 0 to 4 shows only the 4 under "Станет".
        const auto addLines = [top](const QList<ImportChangeLine>& lines, const QString& mark) {
            for (const ImportChangeLine& line : lines) {
                auto* item = new QTreeWidgetItem(top);
                item->setText(0, mark + u' ' + line.title);
                if (line.before > 0)
                    item->setText(1, QString::number(line.before));
                if (line.after > 0)
                    item->setText(2, QString::number(line.after));
            }
        };
        addLines(c.added, u"+"_s);
        addLines(c.changed, u"~"_s);
        addLines(c.removed, u"−"_s);
    }
    // A plan of 21 or more mechanisms opens collapsed, with just the counts of each in sight.
    if (plan.changes.size() <= 20)
        ChangesTV->expandAll();
    // Done after the expanding, so that the widths of the opened lines are counted too.
    ChangesTV->resizeColumnToContents(0);
    layout->addWidget(ChangesTV, 1);
    Buttons = okCancelButtons(this, u"Сохранить"_s);
    // With an empty batch there is nothing to save; the preview can be read and closed, but not
    // accepted with this button.
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(plan.batch().size() > 0);
    layout->addWidget(Buttons);
    resize(760, 480);
    centreOnDesktop(this);
}

} // namespace tarvela
