#pragma once

#include "browser/TypeAhead.h"
#include "data/DatasetModel.h"

#include <QTableView>

#include <exception>
#include <functional>
#include <utility>

namespace tarvela {

// A grid bound to a data source: its columns are fixed in place and width,
// its current row is the dataset's current row (both ways), and the row
// indicator shows browse, edit and insert. With editing allowed, a cell edit
// writes through the dataset; Insert (or Ctrl+N, for a screen reader user,
// whose reader takes Insert), or the down arrow on the last row, starts a new
// row; Escape drops a new row or an edit; Ctrl+Delete deletes the current row
// after a question. With editing off the grid changes no data.
// End and Ctrl+End go to the last row, fetching the rest of the rows.
class DBGrid : public QTableView
{
    Q_OBJECT

public:
    DBGrid(DataSource* source, QList<GridColumn> columns, QWidget* parent = nullptr);

    DatasetModel* datasetModel() const { return m_model; }
    Dataset* dataset() const { return m_model->dataset(); }

    void setEditingAllowed(bool allowed);
    bool editingAllowed() const { return m_model->editingAllowed(); }
    // The question asked before Ctrl+Delete deletes the current row: a fixed
    // text, or a function asked anew each time, for a question about the row
    // (an error it raises is shown and deletes nothing).
    void setDeleteQuestion(const QString& question);
    void setDeleteQuestion(std::function<QString()> question) { m_deleteQuestion = std::move(question); }

    // The two row commands of an editable grid, as Insert and Ctrl+Delete give
    // them and as a menu does: a new row; the current row deleted after the
    // question (a new row is only dropped). Nothing where the grid is read-only.
    void insertRow();
    void deleteCurrentRow();
    // Whether only a left click moves the current row (other buttons, the
    // right one that opens the context menu included, leave it where it is).
    void setLeftClickOnlyMoves(bool leftOnly) { m_leftClickOnlyMoves = leftOnly; }

    // Before a command replaces or leaves the rows: the text of an open editor
    // goes to the dataset, and a row in edit or insert mode is posted. Throws
    // the refusal as one error for the command to show; the row then stays in
    // edit or insert mode with what the user typed.
    void submitEdit();

    // For a command that reads the rows anew without posting anything (a new
    // connection): what was typed and not posted is set aside, what an open
    // editor holds (a text, a drop-down's word; the editor closes) and the
    // values of a row in edit or insert mode, which the command then cancels;
    // restoreTyped() puts it back on the current row: the row in edit or
    // insert mode again with the values the user changed, the editor open
    // with what it held; the current cell in the same column. The rows read
    // anew are the catalogue as it is now, whose snapshot no longer conflicts
    // with another client's change of the row made since it was read: so a
    // row read anew unlike the row the typing began on is told in a box, with
    // what it holds now, before the typing is put back; a row gone since is
    // told with what was typed, which then goes on no other row.
    struct Typed
    {
        int column = 0; // the current cell's
        DatasetState state = DatasetState::Browse;
        QList<std::pair<Field*, QVariant>> values;
        bool editorOpen = false;
        QString editorText;    // a text editor's text, a drop-down's word
        Dataset::ReadRow read; // the row the typing began on, as it was read
    };
    Typed setTypedAside();
    void restoreTyped(const Typed& typed);

Q_SIGNALS:
    // A click on a column title: the column's position.
    void titleClicked(int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    bool viewportEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // Type-ahead: typed text goes to the next row whose name (or, for digits,
    // whose ID) starts with it, fetching further rows when the fetched ones
    // hold none. A cell that takes typing (the name, for the administrator)
    // is edited instead, as before.
    void keyboardSearch(const QString& search) override;

private:
    void followDataset();
    // Cells as a message names them, in the order of the grid's columns: the
    // title of each field's column and its value; a field without one is left out.
    QString cellsText(const QList<std::pair<QString, QVariant>>& cells) const;
    // Opens the editor of a cell again with a text its field refused, once
    // the box that told the refusal is answered and the editor that held the
    // text has closed; nothing when another editor is open by then.
    void reopenEditor(const QPersistentModelIndex& index, const QString& text);
    // Opens the cell's editor with a text typed before.
    void openEditorWith(const QModelIndex& cell, const QString& text);

    DatasetModel* m_model;
    TypeAheadBuffer m_typeAhead;
    std::function<QString()> m_deleteQuestion;
    bool m_following = false;
    bool m_reopening = false;
    bool m_leftClickOnlyMoves = false;
    // Where an error of the model goes while submitEdit() commits an editor.
    std::exception_ptr* m_capturedError = nullptr;
};

} // namespace tarvela
