// The mechanism search on the server and the picker dialog over it.
#include "core/ErrorDisplay.h"
#include "data/Connection.h"
#include "search/MechanismPicker.h"
#include "search/MechanismSearch.h"
#include "support/DatabaseSession.h"
#include "support/ModalWatcher.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tarvela;

namespace {

// Keeps the matches in the order the search returned them, so a comparison with an ID list checks
// the order as well as the set.
QList<qint32> idsOf(const MechanismSearchResult& result)
{
    QList<qint32> ids;
    for (const MechanismMatch& m : result.matches)
        ids.append(m.id);
    return ids;
}

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Works on the database held by m_db, so it is declared after it and is destroyed first.
    std::unique_ptr<DatabaseSession> m_session;

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::catalogue() << u"tests/search/fixture.sql"_s);
        m_session = std::make_unique<DatabaseSession>(*m_db);
    }
    void cleanupTestCase()
    {
        // The session goes before the database it is connected to.
        m_session.reset();
        m_db.reset();
    }

    void identifierOfText_data();
    void identifierOfText();
    void matches_data();
    void matches();
    void limitKeepsTheCount();
    void pickerTakesMatch();
    void countIsHeardWhereTheUserTypes();
    void pickerShowsServerErrorOnce();
};

void TestSearch::identifierOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("id"); // -1: none
    QTest::newRow("digits") << u"120"_s << 120;
    QTest::newRow("blanks around") << u"  12 "_s << 12;
    QTest::newRow("minus") << u"-5"_s << -5;
    QTest::newRow("plus") << u"+7"_s << 7;
    QTest::newRow("largest") << u"2147483647"_s << 2147483647;
    // One more than the largest qint32, so the text is no ID at all instead of a wrapped number.
    QTest::newRow("out of range") << u"2147483648"_s << -1;
    QTest::newRow("name") << u"12 каналов"_s << -1;
    QTest::newRow("inner sign") << u"1-2"_s << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestSearch::identifierOfText()
{
    QFETCH(QString, text);
    QFETCH(int, id);
    // The result is empty when the text is not a whole number. Here -1 stands for that, so no row
    // can use "-1" as a real ID, while -5 is an ordinary one.
    const std::optional<qint32> found = searchedIdentifier(text);
    QCOMPARE(found.value_or(-1), id);
}

void TestSearch::matches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint32>>("ids");
    using Ids = QList<qint32>;
    // An empty text filters nothing: all rows of the fixture come back by ID, the negative one
    // first.
    QTest::newRow("everything") << QString() << Ids{-5, 5, 12, 120, 121, 122, 300, 301, 302, 303, 304};
    // The ID itself first, then the names that contain the digits, by ID.
    QTest::newRow("ID and names") << u"302"_s << Ids{302, 5};
    // IDs are compared whole: 12 is found, but 120, 121 and 122 are not, although they begin with
    // the same digits. 304 comes in through its name.
    QTest::newRow("names with the digits") << u"12"_s << Ids{12, 304};
    QTest::newRow("ID alone") << u"121"_s << Ids{121};
    QTest::newRow("negative ID") << u"-5"_s << Ids{-5};
    QTest::newRow("Cyrillic, other case") << u"розетк"_s << Ids{120, 121, 122};
    // The full word drops 122, whose name has the form "розетке", so the shorter text of the row
    // above finds it and this one does not.
    QTest::newRow("Cyrillic, upper case") << u"РОЗЕТКА"_s << Ids{120, 121};
    QTest::newRow("yo in other case") << u"ёлочная"_s << Ids{303};
    QTest::newRow("Latin, other case") << u"o'neil"_s << Ids{302};
    QTest::newRow("percent is no wildcard") << u"50%"_s << Ids{300};
    // Taken as a wildcard, the underscore would stand for any character and find row 300, whose
    // name holds "50%".
    QTest::newRow("underscore is no wildcard") << u"50_"_s << Ids{};
    QTest::newRow("nothing") << u"нет такого"_s << Ids{};
    // The letter has no code in Windows-1251. The search must answer with no matches, not with an
    // error.
    QTest::newRow("not in Windows-1251") << u"Ω"_s << Ids{};
    // The quote stays part of the searched text. If it ended an SQL string, the condition 1=1
    // would bring back all rows.
    QTest::newRow("quote and SQL") << u"' or 1=1 --"_s << Ids{};
}

void TestSearch::matches()
{
    QFETCH(QString, text);
    QFETCH(QList<qint32>, ids);
    // The limit of 100 is far above the eleven rows of the fixture, so the total has to equal the
    // number of returned matches.
    const MechanismSearchResult result = findMechanisms(m_session->connection, text, 100);
    QCOMPARE(idsOf(result), ids);
    QCOMPARE(result.total, ids.size());
}

void TestSearch::limitKeepsTheCount()
{
    // Three names match and two are returned, yet the total stays 3. That is how the count text
    // can tell that the list was cut.
    const MechanismSearchResult result = findMechanisms(m_session->connection, u"розетк"_s, 2);
    QCOMPARE(idsOf(result), (QList<qint32>{120, 121}));
    QCOMPARE(result.total, 3);
    QCOMPARE(result.matches.at(1).className, u"Деталь"_s);
    QCOMPARE(result.matches.at(1).name, u"РОЗЕТКА сетевая"_s);
    QCOMPARE(matchCountText(result, 2), u"Найдено: 3, показаны первые 2"_s);
    QCOMPARE(matchCountText(findMechanisms(m_session->connection, u"нет"_s, 2), 2), u"Ничего не найдено"_s);
}

void TestSearch::pickerTakesMatch()
{
    MechanismPicker picker(m_session->connection, u"Найти механизм"_s);
    ModalWatcher watcher;
    QSignalSpy searched(&picker, &MechanismPicker::searched);
    // exec() blocks until the dialog closes, so what the user does is queued beforehand and runs
    // while the dialog is open.
    watcher.then([&](QWidget*) {
        // The text is searched by itself shortly after typing.
        picker.SearchE->setText(u"розетк"_s);
        QVERIFY(searched.wait(2000));
        QCOMPARE(picker.MatchesTV->topLevelItemCount(), 3);
        QCOMPARE(picker.CountL->text(), u"Найдено: 3"_s);
        QCOMPARE(picker.MatchesTV->topLevelItem(2)->text(2), u"Вилка к розетке"_s);
        // The arrows move through the matches from the search field; Enter takes one.
        QTest::keyClick(picker.SearchE, Qt::Key_Down);
        QTest::keyClick(picker.SearchE, Qt::Key_Return);
    });
    QCOMPARE(picker.exec(), int(QDialog::Accepted));
    QCOMPARE(picker.chosen().value_or(MechanismMatch{}).id, 121);
    QCOMPARE(picker.SearchE->accessibleName(), u"Искать"_s);
    QCOMPARE(picker.SearchL->buddy(), picker.SearchE);

    // Enter right after typing searches first; Escape closes with Cancel.
    watcher.then([&](QWidget*) {
        // The same dialog is opened again with the old text in the field; without clearing, the
        // keys would be added to "розетк".
        picker.SearchE->clear();
        QTest::keyClicks(picker.SearchE, u"-5"_s);
        // Enter comes before the delayed search has run. Taking the current row at once would give
        // a match of the former text instead of -5.
        QTest::keyClick(picker.SearchE, Qt::Key_Enter);
    });
    QCOMPARE(picker.exec(), int(QDialog::Accepted));
    QCOMPARE(picker.chosen().value_or(MechanismMatch{}).id, -5);
    watcher.then(ModalWatcher::pressEscape());
    QCOMPARE(picker.exec(), int(QDialog::Rejected));
    QCOMPARE(watcher.unexpected(), 0);
}

void TestSearch::countIsHeardWhereTheUserTypes()
{
    MechanismPicker picker(m_session->connection, u"Найти механизм"_s);
    QSignalSpy searched(&picker, &MechanismPicker::searched);
    picker.show();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    // The search at opening is already over here, so the wait further down can only be ended by
    // the search for the typed text.
    QCOMPARE(searched.size(), 1);
    // The count line is read as a notification, by its text.
    QAccessibleInterface* count = QAccessible::queryAccessibleInterface(picker.CountL);
    QCOMPARE(count->role(), QAccessible::Notification);
    // After a search it reads the new count, and the keyboard stays where the user types.
    picker.SearchE->setFocus();
    picker.SearchE->setText(u"розетк"_s);
    QVERIFY(searched.wait(2000));
    QCOMPARE(count->text(QAccessible::Name), u"Найдено: 3"_s);
    QCOMPARE(QApplication::focusWidget(), picker.SearchE);
    // The first match becomes current without taking the focus, so the arrows and Enter work
    // straight from the field.
    QCOMPARE(picker.MatchesTV->currentItem(), picker.MatchesTV->topLevelItem(0));
}

void TestSearch::pickerShowsServerErrorOnce()
{
    // A database without the catalogue's tables.
    TestDatabase empty({});
    DatabaseSession session(empty);
    MechanismPicker picker(session.connection, u"Найти механизм"_s);
    ModalWatcher watcher;
    // The steps follow the order of the modal windows: the message box of the opening search, the
    // picker, then the message box of the search started by Enter. The last step must be queued
    // before exec(), because that box opens while the picker's step is still running.
    watcher.then(ModalWatcher::press(QMessageBox::Ok));
    watcher.then([&](QWidget*) {
        QTest::keyClicks(picker.SearchE, u"x"_s);
        QTest::keyClick(picker.SearchE, Qt::Key_Return);
        QTest::keyClick(picker.SearchE, Qt::Key_Escape);
    });
    watcher.then(ModalWatcher::press(QMessageBox::Ok));
    QCOMPARE(picker.exec(), int(QDialog::Rejected));
    // The search at opening and the one of Enter: each error shown once, over the dialog.
    QCOMPARE(watcher.seen().size(), 3);
    QCOMPARE(watcher.seen().at(0).className, u"QMessageBox"_s);
    // The message has to carry the server's own text, which names the table it did not find.
    QVERIFY(watcher.seen().at(0).text.contains(u"TMECHANISM"_s));
    QCOMPARE(watcher.seen().at(2).className, u"QMessageBox"_s);
    QCOMPARE(watcher.unexpected(), 0);
    QCOMPARE(picker.MatchesTV->topLevelItemCount(), 0);
    // A failed search leaves nothing to take, so Escape ends the dialog without a choice.
    QVERIFY(!picker.chosen());
}

TARVELA_DB_TEST_MAIN(TestSearch)
#include "test_search.moc"
