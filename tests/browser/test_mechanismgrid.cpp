// The administrator's mechanism grid driven from the keyboard and the mouse,
// with the whole program on a catalogue of 2,500 mechanisms (IDs 1 to 2500).
#include "app/MainUnit.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "data/DataUnit.h"
#include "support/AppHarness.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"
#include "support/Typing.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace tarvela;

namespace {

// The ID column of every row of the grid, fetching what is left.
QList<int> gridKeys(DBGrid& grid)
{
    QAbstractItemModel* m = grid.model();
    while (m->canFetchMore({}))
        m->fetchMore({});
    QList<int> keys;
    for (int r = 0; r < m->rowCount(); ++r)
        keys.append(m->data(m->index(r, 0)).toInt());
    return keys;
}

// The ways of leaving a new row without storing it.
enum class Leave
{
    Escape,        // untouched: Escape
    EditorEscape,  // a name typed, Escape in the editor and Escape in the grid
    RefusedEscape, // a name typed and refused by Enter, then Escape
    MoveAway       // untouched: the arrow key to the neighbouring row
};

// Swallows the mouse's presses and releases on a popup menu: a double click of
// the right button opens the grid's menu under the pointer, and its second
// press must not choose whichever item the menu, placed to fit the screen,
// happens to show there.
class MenuClicksSwallowed : public QObject
{
public:
    explicit MenuClicksSwallowed(QMenu& menu) : m_menu(menu) { m_menu.installEventFilter(this); }
    ~MenuClicksSwallowed() override { m_menu.removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type t = event->type();
        return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
               t == QEvent::MouseButtonDblClick;
    }

private:
    QMenu& m_menu;
};

} // namespace

Q_DECLARE_METATYPE(Leave)

class TestMechanismGrid : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db; // left unchanged by every test
    std::unique_ptr<AppHarness> m_app;

    DBGrid& grid() const { return *m_app->form().mechanismList->MechanismDBG; }
    Table& table() const { return *m_app->dm().MechanismT; }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::catalogue()
                                              << QStringLiteral("tests/data/rows.sql"));
    }

    void init()
    {
        m_app = std::make_unique<AppHarness>(*m_db);
        m_app->show();
        m_app->login(0, QStringLiteral("admin"));
        m_app->form().activateWindow();
        grid().setFocus();
        QTRY_VERIFY(grid().hasFocus());
    }

    void cleanup()
    {
        QCOMPARE(m_app->watcher().unexpected(), 0);
        m_app.reset();
    }

    void newRowIsDiscardedAndNothingElseMoves_data()
    {
        QTest::addColumn<Leave>("leave");
        QTest::addColumn<int>("start"); // the row made current first; -1: the last one, the new row appended
        const std::pair<const char*, Leave> ways[] = {
            {"Escape", Leave::Escape},
            {"typed, Escape in the editor, Escape", Leave::EditorEscape},
            {"typed and refused, Escape", Leave::RefusedEscape},
            {"moved away", Leave::MoveAway}};
        for (const auto& [name, leave] : ways) {
            QTest::addRow("%s, inserted above the fourth row", name) << leave << 3;
            QTest::addRow("%s, inserted above the first row", name) << leave << 0;
            QTest::addRow("%s, appended after the last row", name) << leave << -1;
        }
    }

    void newRowIsDiscardedAndNothingElseMoves()
    {
        QFETCH(Leave, leave);
        QFETCH(int, start);
        DBGrid& g = grid();
        const QList<int> before = gridKeys(g);
        QCOMPARE(before.size(), 2500);
        const bool append = start < 0;
        const int row = append ? int(before.size()) - 1 : start;
        g.setCurrentIndex(g.model()->index(row, 2));
        QCOMPARE(table().currentRow(), row);

        QTest::keyClick(&g, append ? Qt::Key_Down : Qt::Key_Insert);
        const int newRow = append ? row + 1 : row;
        QCOMPARE(table().state(), DatasetState::Insert);
        QCOMPARE(table().currentRow(), newRow);
        QCOMPARE(g.currentIndex().row(), newRow);
        QCOMPARE(g.model()->rowCount(), before.size() + 1);

        if (leave == Leave::EditorEscape || leave == Leave::RefusedEscape) {
            QTest::keyClick(&g, Qt::Key_F2);
            auto* editor = g.viewport()->findChild<QLineEdit*>();
            QVERIFY(editor);
            typeText(editor, QStringLiteral("Новый механизм"));
            if (leave == Leave::EditorEscape) {
                QTest::keyClick(editor, Qt::Key_Escape);
            } else {
                m_app->watcher().then(ModalWatcher::press(QMessageBox::Ok));
                QTest::keyClick(editor, Qt::Key_Return);
                QTRY_COMPARE(m_app->watcher().pending(), 0);
                // No class chosen yet.
                QCOMPARE(m_app->watcher().seen().last().text,
                         QStringLiteral("Не выбран класс механизма: выберите его в столбце «Класс»."));
            }
            QTRY_VERIFY(!g.viewport()->findChild<QLineEdit*>() ||
                        !g.viewport()->findChild<QLineEdit*>()->isVisible());
            QCOMPARE(table().state(), DatasetState::Insert);
        }
        const int boxes = int(m_app->watcher().seen().size());
        const QSignalSpy moves(&table(), &Dataset::currentRowChanged);

        if (leave == Leave::MoveAway)
            QTest::keyClick(&g, append ? Qt::Key_Up : Qt::Key_Down);
        else
            QTest::keyClick(&g, Qt::Key_Escape);
        // Boxes of the view come once the event loop runs.
        ModalWatcher::processPostedEvents();
        QCOMPARE(m_app->watcher().seen().size(), boxes);

        QCOMPARE(table().state(), DatasetState::Browse);
        QCOMPARE(gridKeys(g), before);
        // The row the new one stood above (or after) is current again.
        QCOMPARE(table().currentRow(), row);
        QCOMPARE(g.currentIndex().row(), row);
        QCOMPARE(m_app->dm().MechanismTID->asInteger(), before.at(row));
        // Straight there: the cursor moved once, so its detail ran once.
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.first().first().toInt(), row);
    }

    void endKeysReachTheLastRowInOnePress_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Ctrl+End") << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("End") << Qt::KeyboardModifiers(Qt::NoModifier);
    }

    void endKeysReachTheLastRowInOnePress()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        DBGrid& g = grid();
        QVERIFY(g.model()->rowCount() < 2500); // only the first rows are there yet
        g.setCurrentIndex(g.model()->index(1, 2));
        // The rest is fetched under the wait cursor.
        QList<Qt::CursorShape> cursors;
        const QObject watch;
        connect(&table(), &Dataset::rowsAboutToBeAppended, &watch, [&cursors] {
            cursors.append(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                                          : Qt::ArrowCursor);
        });
        QTest::keyClick(&g, Qt::Key_End, modifiers);
        QVERIFY(!cursors.isEmpty());
        QCOMPARE(cursors, QList<Qt::CursorShape>(cursors.size(), Qt::WaitCursor));
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(g.model()->rowCount(), 2500);
        QCOMPARE(table().currentRow(), 2499);
        QCOMPARE(m_app->dm().MechanismTID->asInteger(), 2500);
        QCOMPARE(g.currentIndex().row(), 2499);
        QCOMPARE(g.currentIndex().column(), 2);
        QVERIFY(g.viewport()->rect().intersects(g.visualRect(g.currentIndex())));
        // Home and Ctrl+Home go back as before.
        QTest::keyClick(&g, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(table().currentRow(), 0);
    }

    void onlyTheLeftButtonMovesTheCurrentRow_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("moves");
        QTest::newRow("left") << Qt::LeftButton << true;
        QTest::newRow("right") << Qt::RightButton << false;
        QTest::newRow("middle") << Qt::MiddleButton << false;
    }

    void onlyTheLeftButtonMovesTheCurrentRow()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, moves);
        DBGrid& g = grid();
        QMenu& menu = *m_app->form().mechanismList->MechPM;
        g.setCurrentIndex(g.model()->index(1, 2));
        QCOMPARE(table().currentRow(), 1);
        const QSignalSpy structureRuns(m_app->dm().StructureQ.get(), &Dataset::dataEvent);
        // Through the window, as the platform delivers it: the press, the release
        // and, for the right button, the context menu request.
        const QPoint at = g.viewport()->mapTo(g.window(), g.visualRect(g.model()->index(4, 1)).center());
        QTest::mouseClick(g.window()->windowHandle(), button, {}, at);
        if (button == Qt::RightButton)
            QTRY_VERIFY(menu.isVisible());
        menu.hide();
        QCOMPARE(table().currentRow(), moves ? 4 : 1);
        QCOMPARE(g.currentIndex().row(), moves ? 4 : 1);
        QCOMPARE(structureRuns.isEmpty(), !moves);
        // A double click of that button leaves it too.
        const MenuClicksSwallowed swallowed(menu);
        QTest::mouseDClick(g.window()->windowHandle(), button, {}, at);
        menu.hide();
        QCOMPARE(table().currentRow(), moves ? 4 : 1);
        QCOMPARE(table().state(), DatasetState::Browse);
    }
};

TARVELA_DB_TEST_MAIN(TestMechanismGrid)
#include "test_mechanismgrid.moc"
