#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QBoxLayout;
class QLabel;
class QPushButton;
class QTableView;

namespace tarvela {

// A window of its own over the main window, not modal: centred on the desktop
// when it first shows, closed by Escape or by its button "Закрыть", which
// shares the last row with a summary line.
class ToolWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ToolWindow(QWidget* parent = nullptr);

    QLabel* SummaryL = nullptr;
    QPushButton* CloseB = nullptr;

    // Shows the window in front and reads its views: an error of the reading
    // is told over it, and the window is in front again afterwards.
    void openInFront(const std::function<void()>& read);

protected:
    // What the window's heading and summary lines say, as the window's
    // description: a screen reader reads it after the title when the window
    // comes to the front, where it reads no line of text by itself.
    void describeForReaders(const QStringList& lines);
    // At the end of a refresh while the window is shown (not as it comes to
    // the front): tells a screen reader the lines from the first that changed
    // since it last heard them (the summary when none did) as a notification,
    // wherever the keyboard is, which stays where it is.
    void tellReaders();

    // Adds the row of the summary line and the button to the window's layout.
    void addClosingRow(QBoxLayout* layout);

    void setVisible(bool visible) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_placed = false;
    bool m_opening = false;
    // The lines as they are now, and as a screen reader last heard them.
    QStringList m_described;
    QStringList m_told;
};

// A read-only table over a model, in the look of the program's grids: bold
// titles, the given column widths except for one column that takes the room
// left (the name), whole rows selected, Tab leaving the table.
QTableView* makeTable(QAbstractItemModel* model, const QList<int>& widths, int stretchColumn,
                      QWidget* parent);

} // namespace tarvela
