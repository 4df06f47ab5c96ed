// The history window: what it shows of a mechanism and of the whole
// catalogue, changes by any client, following the list, the period, and the
// export.
#include "app/MainUnit.h"
#include "browser/MechanismList.h"
#include "core/Codec.h"
#include "data/DataUnit.h"
#include "editing/CatalogueEditing.h"
#include "export/ExportCommands.h"
#include "history/HistoryCommands.h"
#include "history/HistoryUnit.h"
#include "support/AppHarness.h"
#include "support/ModelTesters.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tarvela;

namespace {

QStringList column(const QAbstractItemModel& model, int column)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.index(row, column).data().toString());
    return values;
}

} // namespace

class TestHistoryWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsEveryClientsChanges();
};

void TestHistoryWindow::showsEveryClientsChanges()
{
    TestDatabase db(TestDatabase::catalogue() << u"tests/editing/fixture.sql"_s);
    AppHarness app(db);
    app.show();
    app.login(0, u"admin"_s);
    HistoryCommands* commands = app.form().findChild<HistoryCommands*>();
    QVERIFY(commands);
    QCOMPARE(commands->HistoryMI->shortcut(), QKeySequence(u"Ctrl+H"_s));
    QVERIFY(app.form().mechanismList->MechPM->actions().contains(commands->HistoryMI));
    // A change through plain SQL, as another client makes it.
    db.execute("update TCOMPOSITION set QUANTITY = 6 where MECHANISM_ID = 3 and CONSTITUENT_ID = 4");
    QVERIFY(app.selectMechanism(3));
    commands->HistoryMI->trigger();
    THistoryForm& form = *commands->historyForm();
    QVERIFY(form.isVisible());
    // The window is made as it first opens: its model is tested from here on.
    const ModelTesters models(form);
    QCOMPARE(models.classes(), QStringList{u"tarvela::HistoryModel"_s});
    QCOMPARE(form.windowTitle(), u"История изменений: 3 «Узел В»"_s);
    const HistoryModel& model = *form.model;
    // Its own row, its two composition rows and the one where it is a constituent, newest first.
    QCOMPARE(column(model, HistoryModel::WhatColumn),
             (QStringList{
                 u"4 «Винт» в составе 3 «Узел В»: количество 4 → 6"_s,
                 u"5 «Гайка» добавлен в состав 3 «Узел В», 1 шт."_s,
                 u"4 «Винт» добавлен в состав 3 «Узел В», 4 шт."_s,
                 u"3 «Узел В» добавлен в состав 2 «Модуль Б», 3 шт."_s,
                 u"добавлен механизм 3 «Узел В», узел"_s,
             }));
    QCOMPARE(model.index(0, HistoryModel::UserColumn).data().toString(), db.user().toUpper());
    QCOMPARE(model.index(0, HistoryModel::AccountColumn).data().toString(), QString());
    QVERIFY(model.index(0, HistoryModel::WhenColumn)
                .data()
                .toString()
                .startsWith(QDate::currentDate().toString(u"dd.MM.yyyy"_s)));
    QCOMPARE(form.SummaryL->text(), u"Изменений: 5"_s);

    // The program's own change shows at once, with the account.
    app.form().findChild<CatalogueEditing*>()->editor.changeQuantity(3, 5, 2);
    QTRY_COMPARE(model.rowCount(), 6);
    QCOMPARE(model.index(0, HistoryModel::AccountColumn).data().toString(), u"Администратор"_s);
    QCOMPARE(model.index(0, HistoryModel::WhatColumn).data().toString(),
             u"5 «Гайка» в составе 3 «Узел В»: количество 1 → 2"_s);

    // It follows the list's current row.
    QVERIFY(app.selectMechanism(16));
    QTRY_COMPARE(form.windowTitle(), u"История изменений: 16 «Звено 6»"_s);
    QCOMPARE(model.rowCount(), 2);

    // The whole catalogue; a period.
    form.WholeCatalogueCB->setChecked(true);
    QTRY_COMPARE(model.rowCount(), 13 + 14 + 2);
    form.PeriodCB->setChecked(true);
    QVERIFY(form.FromDE->isEnabled());
    form.FromDE->setDate(QDate::currentDate().addDays(1));
    form.ToDE->setDate(QDate::currentDate().addDays(2));
    QTRY_COMPARE(model.rowCount(), 0);
    form.FromDE->setDate(QDate::currentDate());
    QTRY_COMPARE(model.rowCount(), 29);

    // Exported through the export commands, as the window shows it.
    QTemporaryDir dir;
    const QString file = dir.filePath(u"history.csv"_s);
    form.HistoryExport->exportTo(file, ExportFormat::Csv);
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    QVERIFY2(text.contains(u"История изменений: весь каталог"_s), qPrintable(text.left(300)));
    QVERIFY(text.contains(u"Когда;Учётная запись;Пользователь БД;Компьютер;Что изменено"_s));
    QVERIFY(text.contains(u"5 «Гайка» в составе 3 «Узел В»: количество 1 → 2"_s));
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    QCOMPARE(app.watcher().unexpected(), 0);
}

TARVELA_DB_TEST_MAIN(TestHistoryWindow)
#include "test_historywindow.moc"
