#include "browser/DBGrid.h"

#include "core/Error.h"
#include "core/ErrorDisplay.h"
#include "core/Messages.h"
#include "core/WaitCursor.h"
#include "data/FbClient.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTimer>

namespace tarvela {

DBGrid::DBGrid(DataSource* source, QList<GridColumn> columns, QWidget* parent) : QTableView(parent)
{
    m_model = new DatasetModel(source, columns, this);
    setModel(m_model);

    QHeaderView* top = horizontalHeader();
    top->setSectionsMovable(false);
    top->setSectionResizeMode(QHeaderView::Fixed);
    top->setHighlightSections(false);
    top->setSectionsClickable(true);
    top->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, columns[i].width);
    top->setStretchLastSection(false);

    // The row indicator.
    QHeaderView* side = verticalHeader();
    side->setSectionResizeMode(QHeaderView::Fixed);
    side->setDefaultSectionSize(fontMetrics().height() + 3);
    side->setMinimumWidth(12);
    side->setMaximumWidth(12);
    side->setDefaultAlignment(Qt::AlignCenter);
    side->setSectionsClickable(false);
    side->setHighlightSections(false);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false); // Tab leaves the grid
    setWordWrap(false);
    // Fixed-length text comes padded with blanks: clip it, as the cell's edge does, rather than elide.
    setTextElideMode(Qt::ElideNone);
    setShowGrid(true);
    setAlternatingRowColors(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);

    connect(top, &QHeaderView::sectionClicked, this, &DBGrid::titleClicked);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::followDataset);
    connect(m_model, &DatasetModel::errorRaised, this, [this](const std::exception_ptr& error) {
        if (m_capturedError) {
            *m_capturedError = error;
            return;
        }
        // Shown once the view has finished what it was doing.
        QTimer::singleShot(0, [error] { reportError(error); });
    });
    // A text the field cannot take goes back into the cell's editor: it is not lost with the refusal.
    connect(m_model, &DatasetModel::valueRefused, this,
            [this](const QModelIndex& index, const QString& text) { reopenEditor(index, text); });
    if (Dataset* ds = dataset())
        connect(ds, &Dataset::currentRowChanged, this, &DBGrid::followDataset);
    connect(source, &DataSource::datasetChanged, this, [this] {
        if (Dataset* ds = dataset())
            connect(ds, &Dataset::currentRowChanged, this, &DBGrid::followDataset, Qt::UniqueConnection);
    });
}

void DBGrid::setDeleteQuestion(const QString& question)
{
    m_deleteQuestion = [question] { return question; };
}

void DBGrid::setEditingAllowed(bool allowed)
{
    m_model->setEditingAllowed(allowed);
}

void DBGrid::submitEdit()
{
    if (state() == QAbstractItemView::EditingState) {
        if (QWidget* editor = indexWidget(currentIndex())) {
            std::exception_ptr refusal;
            m_capturedError = &refusal;
            commitData(editor);
            m_capturedError = nullptr;
            closeEditor(editor, QAbstractItemDelegate::NoHint);
            if (refusal)
                std::rethrow_exception(refusal);
        }
    }
    if (Dataset* ds = dataset(); ds && ds->isActive())
        ds->checkBrowse();
}

namespace {

// What a cell's editor holds and has not given to the row: a text editor's
// text, a drop-down's chosen word.
QString editorValue(const QWidget* editor)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(editor))
        return line->text();
    if (const auto* list = qobject_cast<const QComboBox*>(editor))
        return list->currentText();
    return {};
}

// Puts such a value back into an editor that opened with the row's value.
void setEditorValue(QWidget* editor, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(text);
    else if (auto* list = qobject_cast<QComboBox*>(editor); list && list->findText(text) >= 0)
        list->setCurrentIndex(list->findText(text));
}

} // namespace

DBGrid::Typed DBGrid::setTypedAside()
{
    Typed typed;
    typed.column = std::max(0, currentIndex().column());
    if (Dataset* ds = dataset(); ds && ds->isActive())
        typed.read = ds->currentRowAsRead();
    if (state() == QAbstractItemView::EditingState) {
        if (QWidget* editor = indexWidget(currentIndex())) {
            typed.editorOpen = true;
            typed.editorText = editorValue(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    Dataset* ds = dataset();
    if (!ds || !ds->isActive() || ds->state() == DatasetState::Browse)
        return typed;
    typed.state = ds->state();
    for (Field* field : ds->fields())
        typed.values.append({field, field->value()});
    return typed;
}

namespace {

// A value as a message names it: a number as it is, a text in quotes.
QString quotedValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double)
        return value.toString();
    return u'«' + value.toString().trimmed() + u'»';
}

} // namespace

QString DBGrid::cellsText(const QList<std::pair<QString, QVariant>>& cells) const
{
    QStringList parts;
    for (const GridColumn& column : m_model->columns())
        for (const auto& [fieldName, value] : cells)
            if (column.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
                parts.append(column.title + u' ' + quotedValue(value));
    return parts.join(u", ");
}

void DBGrid::restoreTyped(const Typed& typed)
{
    Dataset* ds = dataset();
    if (!ds || !ds->isActive())
        return;
    const bool editing = typed.state == DatasetState::Edit;
    if ((editing || (typed.editorOpen && typed.state == DatasetState::Browse)) && !typed.read.key.isNull()) {
        const Dataset::ReadRow now = ds->currentRowAsRead();
        if (now.key != typed.read.key) {
            // What was typed: the values the user changed and the editor's text.
            QList<std::pair<QString, QVariant>> typedCells;
            for (qsizetype i = 0; editing && i < typed.values.size(); ++i)
                if (typed.values[i].second != typed.read.values.value(i))
                    typedCells.append({typed.values[i].first->fieldName(), typed.values[i].second});
            if (typed.editorOpen)
                typedCells.append({m_model->columns().value(typed.column).fieldName, typed.editorText});
            showError(QStringLiteral("Строку, которую вы изменяли, тем временем удалил другой пользователь "
                                     "каталога. Ваше изменение не сохранено: %1.")
                          .arg(cellsText(typedCells)));
            return;
        }
        if (now.values != typed.read.values) {
            QList<std::pair<QString, QVariant>> cells;
            for (qsizetype i = 0; i < ds->fields().size() && i < now.values.size(); ++i)
                cells.append({ds->fields()[i]->fieldName(), now.values[i]});
            showError(
                QStringLiteral("Строку, которую вы изменяете, тем временем изменил другой пользователь "
                               "каталога; теперь в ней: %1. Ваше изменение ещё не сохранено и оставлено "
                               "в строке: сохраните его, если оно должно заменить это, или отмените (Esc).")
                    .arg(cellsText(cells)));
        }
    }
    // A row whose command failed before cancelling it is in its mode still.
    if (ds->state() == DatasetState::Browse) {
        if (typed.state == DatasetState::Insert)
            ds->insert();
        else if (editing && ds->hasCurrentRow())
            ds->edit();
    }
    if (ds->state() != DatasetState::Browse) {
        for (qsizetype i = 0; i < typed.values.size(); ++i) {
            const auto& [field, value] = typed.values[i];
            // Only what the user changed: the rest stays as the row is now.
            if (editing && value == typed.read.values.value(i))
                continue;
            if (value.isNull())
                field->clear();
            else
                field->setAsString(value.toString());
        }
    }
    if (!ds->hasCurrentRow())
        return;
    const QModelIndex cell = m_model->index(ds->currentRow(), typed.column);
    setCurrentIndex(cell);
    if (typed.editorOpen)
        openEditorWith(cell, typed.editorText);
}

void DBGrid::reopenEditor(const QPersistentModelIndex& index, const QString& text)
{
    // While the box is up, looked at again a little later rather than at every turn of its event loop.
    QTimer::singleShot(QApplication::activeModalWidget() ? 100 : 0, this, [this, index, text] {
        if (!index.isValid() || state() == QAbstractItemView::EditingState)
            return;
        if (QApplication::activeModalWidget()) {
            reopenEditor(index, text);
            return;
        }
        // Back on the row, when the user had left it with the refused text.
        setCurrentIndex(index);
        if (currentIndex() != index)
            return;
        openEditorWith(currentIndex(), text);
    });
}

void DBGrid::openEditorWith(const QModelIndex& cell, const QString& text)
{
    {
        // What was typed comes back even where a new edit would be refused
        // (a server that cannot be reached): its post says why.
        const QScopedValueRollback reopening(m_reopening, true);
        QAbstractItemView::edit(cell);
    }
    setEditorValue(indexWidget(cell), text);
}

void DBGrid::followDataset()
{
    Dataset* ds = dataset();
    if (!ds || m_following)
        return;
    m_following = true;
    const int row = ds->isActive() ? ds->currentRow() : -1;
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearCurrentIndex();
        selectionModel()->clearSelection();
    } else {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        const QModelIndex index = m_model->index(row, column);
        selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    m_following = false;
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    Dataset* ds = dataset();
    // While rows come or go the index moves with them; the dataset places its
    // cursor itself and the grid follows it afterwards. Moving the dataset from
    // here would re-enter the change (a dropped new row would take its
    // neighbour with it).
    if (m_following || m_model->isChangingRows() || !ds || !ds->isActive() || !current.isValid() ||
        current.row() == ds->currentRow())
        return;
    // The user moved: the dataset follows (and so does its detail).
    runGuarded([&] {
        WaitCursor wait;
        ds->moveTo(current.row());
    });
    // Still on another row when moveTo failed: with the dataset on row 3 and a click on row 5, the
    // grid goes back to row 3.
    if (ds->currentRow() != current.row())
        followDataset();
}

QModelIndex DBGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (cursorAction != MoveEnd)
        return QTableView::moveCursor(cursorAction, modifiers);
    // The last row of the dataset, not of the rows fetched so far.
    Dataset* ds = dataset();
    if (ds && ds->isActive() && !ds->allFetched()) {
        runGuarded([&] {
            WaitCursor wait;
            ds->fetchAll();
        });
    }
    // Counted after the fetch. If fetching failed, End goes to the last row that did arrive.
    const int last = m_model->rowCount() - 1;
    if (last < 0)
        return {};
    return m_model->index(last, currentIndex().isValid() ? currentIndex().column() : 0);
}

bool DBGrid::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // With the flag set, presses of the other buttons are used up here, so they neither select
        // a row nor open an editor.
        if (m_leftClickOnlyMoves && static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QTableView::viewportEvent(event);
}

bool DBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!editingAllowed())
        return false;
    // No editor for a change that cannot be posted: the user learns why at once.
    Dataset* ds = dataset();
    if (!m_reopening && ds && ds->isActive() && index.isValid() && (editTriggers() & trigger) &&
        !m_model->columns().at(index.column()).readOnly && ds->state() != DatasetState::Insert) {
        const QString refusal = ds->changeRefusal(ds->isEmpty() ? RowChange::Insert : RowChange::Update);
        if (!refusal.isEmpty()) {
            reportError(std::make_exception_ptr(changeRefusedError(refusal)));
            return false;
        }
    }
    return QTableView::edit(index, trigger, event);
}

void DBGrid::keyboardSearch(const QString& search)
{
    Dataset* ds = dataset();
    if (!ds || !ds->isActive() || search.isEmpty())
        return;
    const Field* idField = nullptr;
    const Field* nameField = nullptr;
    for (const GridColumn& c : m_model->columns()) {
        if (c.fieldName.compare(u"ID", Qt::CaseInsensitive) == 0)
            idField = ds->findField(c.fieldName);
        else if (c.fieldName.compare(u"Name", Qt::CaseInsensitive) == 0)
            nameField = ds->findField(c.fieldName);
    }
    const TypeAheadBuffer::Search wanted = m_typeAhead.add(search, QApplication::keyboardInputInterval());
    const int current = qMax(ds->currentRow(), 0);
    const int start = wanted.fromCurrent || !ds->hasCurrentRow() ? current : current + 1;
    int found = -1;
    runGuarded([&] {
        WaitCursor wait;
        found = findWrapped(
            ds->rowCount(), start,
            [&](int row) {
                const qint64 id = idField ? idField->valueAt(row).toLongLong() : 0;
                return typeAheadMatches(wanted.text, id, nameField ? nameField->asStringAt(row) : QString());
            },
            [&] {
                ds->fetchMore();
                return ds->rowCount();
            });
    });
    if (found < 0 || found == ds->currentRow())
        return;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(m_model->index(found, column));
}

void DBGrid::insertRow()
{
    Dataset* ds = dataset();
    if (editingAllowed() && ds && ds->isActive())
        ds->insert();
}

void DBGrid::deleteCurrentRow()
{
    Dataset* ds = dataset();
    if (!editingAllowed() || !ds || !ds->isActive() || !ds->hasCurrentRow())
        return;
    // A new row is only dropped; any other is asked about only when it may go.
    if (ds->state() != DatasetState::Insert)
        ds->requireChange(RowChange::Delete);
    if (confirmOkCancel(this, m_deleteQuestion ? m_deleteQuestion() : QString())) {
        WaitCursor wait;
        ds->deleteRecord();
    }
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    Dataset* ds = dataset();
    // The administrator's grid: a change that the data cannot take says why
    // (a missing right), rather than doing nothing.
    const bool changing = editingAllowed() && ds && ds->isActive();
    const bool editing = changing && ds->canModify();
    const int key = event->key();
    if ((key == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) ||
        (key == Qt::Key_N && event->modifiers() == Qt::ControlModifier)) {
        runGuarded([this] { insertRow(); });
        event->accept();
        return;
    }
    if (key == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
        runGuarded([this] { deleteCurrentRow(); });
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape && ds &&
        (ds->state() == DatasetState::Edit || ds->state() == DatasetState::Insert)) {
        runGuarded([&] { ds->cancel(); });
        event->accept();
        return;
    }
    // The arrow past the last row is a move first: without the right to insert, it stays one.
    if (key == Qt::Key_Down && editing && ds->changeRefusal(RowChange::Insert).isEmpty() &&
        ds->allFetched() && ds->currentRow() == ds->rowCount() - 1 && ds->state() != DatasetState::Insert) {
        runGuarded([&] { ds->append(); });
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace tarvela
