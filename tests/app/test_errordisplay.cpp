#include "core/Error.h"
#include "core/ErrorDisplay.h"
#include "support/ModalWatcher.h"
#include "support/TestMain.h"

#include <QAction>
#include <QActionGroup>
#include <QDialog>
#include <QMenu>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tarvela;

namespace {

// The boxes of the default error display among what the watcher saw.
QStringList errorTexts(const ModalWatcher& watcher)
{
    QStringList texts;
    for (const ModalWatcher::Seen& seen : watcher.seen())
        if (seen.icon == QMessageBox::Critical)
            texts.append(seen.text);
    return texts;
}

} // namespace

// How an error of a command travels: to the one box of the command that the
// user started, which stops there, whatever it invoked on its way.
class TestErrorDisplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullStop_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // A full stop follows a last character whose code is above the full stop's.
        QTest::newRow("letter") << u"Файл не найден"_s << u"Файл не найден."_s;
        QTest::newRow("full stop already") << u"Файл не найден."_s << u"Файл не найден."_s;
        QTest::newRow("closing bracket")
            << u"Неизвестное расширение (.)"_s << u"Неизвестное расширение (.)"_s;
        QTest::newRow("hyphen, just below") << u"код -"_s << u"код -"_s;
        QTest::newRow("slash, just above") << u"путь /"_s << u"путь /."_s;
        QTest::newRow("digit") << u"код 5"_s << u"код 5."_s;
        QTest::newRow("nothing") << QString() << QString();
    }
    void fullStop()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(errorDisplayText(message), shown);
    }

    void catalogueExceptions_data()
    {
        QTest::addColumn<QString>("serverMessage");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("procedure, its stack")
            << u"exception 2\n-E_STRUCTURE_TOO_DEEP\n-Состав механизма содержит цикл или слишком глубок\n"
               u"-At procedure 'GETSTRUCTURE_PATHS' line: 34, col: 9\n"
               u"At procedure 'GETSTRUCTURE_ASFULL_TG' line: 13, col: 3"_s
            << u"E_STRUCTURE_TOO_DEEP"_s << u"Состав механизма содержит цикл или слишком глубок"_s;
        QTest::newRow("trigger")
            << u"exception 1\n-E_COMPOSITION_CYCLE\n-Механизм 5 «А» не может входить в собственный состав\n"
               u"-At trigger 'TCOMPOSITION_CYCLE_GUARD' line: 52, col: 5"_s
            << u"E_COMPOSITION_CYCLE"_s << u"Механизм 5 «А» не может входить в собственный состав"_s;
        QTest::newRow("the program's explanation in front")
            << u"Состав не изменён.\n\nexception 1\n-E_X\n-Текст\n-At block line: 1, col: 1"_s << u"E_X"_s
            << u"Состав не изменён.\n\nТекст"_s;
        QTest::newRow("an engine error")
            << u"Dynamic SQL Error\n-SQL error code = -204\n-Table unknown"_s << QString() << QString();
        QTest::newRow("the word without its form")
            << u"exception 2 happened\n-E_X\n-Текст"_s << QString() << QString();
    }

    // The display shows an exception of the catalogue in its own words and
    // keeps the server's lines for the box's details.
    void catalogueExceptions()
    {
        QFETCH(QString, serverMessage);
        QFETCH(QString, name);
        QFETCH(QString, text);
        const std::optional<CatalogueException> own = catalogueException(serverMessage);
        QCOMPARE(own.has_value(), !name.isEmpty());
        const auto [shown, details] = displayedError(DatabaseError(serverMessage));
        if (!own) {
            QCOMPARE(shown, serverMessage);
            QVERIFY(details.isEmpty());
            return;
        }
        QCOMPARE(own->name, name);
        QCOMPARE(own->text, text);
        QCOMPARE(shown, text);
        QCOMPARE(details, serverMessage);
        // An error that has its details already is shown as it was made.
        const auto [made, itsDetails] = displayedError(Error(u"Своё"_s, serverMessage));
        QCOMPARE(made, u"Своё"_s);
        QCOMPARE(itsDetails, serverMessage);
    }

    // The box holds the details in its part that the user opens.
    void boxShowsDetailsApart()
    {
        ModalWatcher watcher;
        runGuarded(
            [] { throw DatabaseError(u"exception 2\n-E_X\n-Текст\n-At procedure 'P' line: 1, col: 1"_s); });
        QCOMPARE(watcher.seen().size(), 1);
        QCOMPARE(watcher.seen().first().text, u"Текст."_s);
        QVERIFY(watcher.seen().first().details.contains(u"At procedure 'P'"_s));
    }

    void invokedHandlerStopsTheInvokingCommand_data()
    {
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<bool>("inMenu");
        QTest::newRow("plain item") << false << false << false;
        QTest::newRow("check item") << true << false << false;
        QTest::newRow("check item in a menu") << true << false << true;
        QTest::newRow("radio item in a menu") << true << true << true;
    }

    // A check item tells its widgets of its new mark through events before its
    // handler runs; those deliveries must not take the handler's error away
    // from the command that invoked it.
    void invokedHandlerStopsTheInvokingCommand()
    {
        QFETCH(bool, checkable);
        QFETCH(bool, grouped);
        QFETCH(bool, inMenu);
        QMenu menu;
        QActionGroup group(&menu);
        group.setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        auto* item = new QAction(u"Пункт"_s, &menu);
        item->setCheckable(checkable);
        if (grouped)
            group.addAction(item);
        if (inMenu)
            menu.addAction(item);
        QObject::connect(item, &QAction::triggered, &menu,
                         [] { runGuarded([] { throw Error(u"Отказ пункта"_s); }); });

        ModalWatcher watcher;
        watcher.then(ModalWatcher::press(QMessageBox::Ok));
        QStringList steps;
        runGuarded([&] {
            steps.append(u"before"_s);
            invoke(item);
            steps.append(u"after"_s);
        });
        QCOMPARE(errorTexts(watcher), QStringList{u"Отказ пункта."_s});
        QCOMPARE(steps, QStringList{u"before"_s});
        QCOMPARE(item->isChecked(), checkable);
        QCOMPARE(watcher.unexpected(), 0);
    }

    // Invoked items invoking others: the innermost error ends every command
    // on the way, and is shown once.
    void nestedInvokesStopAtTheFirstError()
    {
        QMenu menu;
        QAction* outer = menu.addAction(u"Внешний"_s);
        QAction* inner = menu.addAction(u"Внутренний"_s);
        outer->setCheckable(true);
        inner->setCheckable(true);
        QStringList steps;
        QObject::connect(outer, &QAction::triggered, &menu, [&] {
            runGuarded([&] {
                steps.append(u"outer"_s);
                invoke(inner);
                steps.append(u"outer after"_s);
            });
        });
        QObject::connect(inner, &QAction::triggered, &menu, [&] {
            runGuarded([&] {
                steps.append(u"inner"_s);
                throw Error(u"Отказ внутреннего пункта"_s);
            });
        });

        ModalWatcher watcher;
        watcher.then(ModalWatcher::press(QMessageBox::Ok));
        runGuarded([&] {
            for (int i = 0; i < 3; ++i)
                invoke(outer);
            steps.append(u"command after"_s);
        });
        QCOMPARE(errorTexts(watcher), QStringList{u"Отказ внутреннего пункта."_s});
        QCOMPARE(steps, (QStringList{u"outer"_s, u"inner"_s}));

        // The next command the user starts runs from its beginning.
        steps.clear();
        watcher.then(ModalWatcher::press(QMessageBox::Ok));
        runGuarded([&] { invoke(outer); });
        QCOMPARE(errorTexts(watcher).size(), 2);
        QCOMPARE(steps, (QStringList{u"outer"_s, u"inner"_s}));
    }

    void windowOpenedByAnInvokedHandlerShowsItsOwnErrors_data()
    {
        QTest::addColumn<bool>("guardedHandler");
        QTest::newRow("guarded handler") << true;
        QTest::newRow("unguarded handler") << false;
    }

    // A command of a dialog that an invoked handler opens is the user's own:
    // its error is shown while the dialog is open, and the handler goes on.
    void windowOpenedByAnInvokedHandlerShowsItsOwnErrors()
    {
        QFETCH(bool, guardedHandler);
        QMenu menu;
        QAction* item = menu.addAction(u"Окно"_s);
        item->setCheckable(true);
        QStringList steps;
        const auto openDialog = [&] {
            QDialog dialog;
            dialog.exec();
            steps.append(u"handler after dialog"_s);
        };
        QObject::connect(item, &QAction::triggered, &menu, [&] {
            if (guardedHandler)
                runGuarded(openDialog);
            else
                openDialog();
        });

        ModalWatcher watcher;
        watcher.then([&](QWidget* dialog) {
            runGuarded([] { throw Error(u"Отказ в окне"_s); });
            steps.append(u"dialog command done"_s);
            static_cast<QDialog*>(dialog)->accept();
        });
        watcher.then(ModalWatcher::press(QMessageBox::Ok));
        runGuarded([&] {
            invoke(item);
            steps.append(u"command after"_s);
        });
        QCOMPARE(errorTexts(watcher), QStringList{u"Отказ в окне."_s});
        QCOMPARE(steps,
                 (QStringList{u"dialog command done"_s, u"handler after dialog"_s, u"command after"_s}));
    }
};

TARVELA_TEST_MAIN(TestErrorDisplay)

#include "test_errordisplay.moc"
