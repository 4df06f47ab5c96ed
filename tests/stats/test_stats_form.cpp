/*
 * Drives the statistics window without a database: the tests fill its series by hand and check
 * what the window, its popup menu, its save dialog and its chart then show. A modal window blocks
 * the call that opens it, so the answers are queued on a ModalWatcher first, the action is
 * triggered next, and the list of windows seen is read once the call has returned. Saved pictures
 * go to temporary folders and are read back from there. Every test body makes its own form, so
 * mark style and dialog state do not pass from one test to the next.
 */
#include "core/Colours.h"
#include "core/ErrorDisplay.h"
#include "stats/PieChart.h"
#include "stats/StatUnit.h"
#include "support/DarkPalette.h"
#include "support/FullDisk.h"
#include "support/ModalWatcher.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tarvela;

// The MarkStyle column of radioItems_data goes through Qt's meta-type system, which this makes the
// enum known to. The macro specialises a Qt template, so it stands outside the namespaces.
Q_DECLARE_METATYPE(tarvela::MarkStyle)

namespace {

// Clears first, so a second call gives five points again and not ten; styleSurvivesReopening
// relies on that. The labels are padded to 20 characters, as the query delivers them.
void fillCatalogue(PieSeries* series)
{
    series->clear();
    series->add(u"Прибор              "_s, 3.0);
    series->add(u"Модуль              "_s, 8.0);
    series->add(u"Узел                "_s, 21.0);
    series->add(u"Деталь              "_s, 64.0);
    series->add(u"Материал            "_s, 40.0);
}

// bottom() and right() of a QRect are the last row and column inside it, hence the <= in both
// loops. An empty area gives true without looking at a pixel, so callers have to make sure that
// the area has a size.
bool allOneColour(const QImage& image, const QRect& area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != colour)
                return false;
    return true;
}

// Goes over the whole picture, so a blank or single-coloured one gives 1 and an image of no size
// gives 0.
int distinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

} // namespace

// Qt Test runs the private slots as tests in the order of declaration. A slot ending in _data is
// no test itself: it fills the table for the slot of the same name, which then runs once for each
// row.
class TestStatsForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowLayout();
    void saveDialogSettings();
    void contextMenu();
    void radioItems_data();
    void radioItems();
    void saveWritesBitmap_data();
    void saveWritesBitmap();
    void saveReplacesExistingFile();
    void saveCancelled();
    void saveLeavesNothingOfTheDialogBehind();
    void saveFailureShowsError();
    void saveOutOfRoomKeepsOldPicture_data();
    void saveOutOfRoomKeepsOldPicture();
    void emptySeriesShowsTitleOnly();
    void nullValuesAreNotDrawn();
    void escapeAndCloseBoxGiveCancel();
    void otherKeysDoNotClose();
    void styleSurvivesReopening();
    void chartReadsItsMarks();
    void darkPanelKeepsTitleAndLinesReadable();
    void saveIconForDoubleDensity();
};

void TestStatsForm::windowLayout()
{
    TStatForm form;
    QCOMPARE(form.windowTitle(), u"Статистика"_s);
    QCOMPARE(form.size(), QSize(436, 336));
    // Minimum and maximum equal to the size keep the user from resizing the window, so the fixed
    // place of the chart inside it stays right.
    QCOMPARE(form.minimumSize(), QSize(436, 336));
    QCOMPARE(form.maximumSize(), QSize(436, 336));
    QCOMPARE(form.StatDBC->geometry(), QRect(4, 4, 429, 329));
    QCOMPARE(form.StatDBC->title(), u"Общее количество механизмов"_s);
    QCOMPARE(form.StatDBC->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(form.Series1, form.StatDBC->series());
    QCOMPARE(form.Series1->markStyle(), MarkStyle::Count);
    QCOMPARE(form.Series1->count(), 0);

    form.show();
    // The frame and the final position are known only once the window is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QPoint desktopCentre = form.screen()->availableGeometry().center();
    const QPoint centre = form.frameGeometry().center();
    // center() of a rectangle in whole pixels rounds, for the window as for the desktop. A
    // Manhattan length of 2 lets one pixel of difference through in both directions.
    QVERIFY2((centre - desktopCentre).manhattanLength() <= 2, qPrintable(u"%1,%2 vs %3,%4"_s.arg(centre.x())
                                                                             .arg(centre.y())
                                                                             .arg(desktopCentre.x())
                                                                             .arg(desktopCentre.y())));
}

void TestStatsForm::saveDialogSettings()
{
    TStatForm form;
    QFileDialog* d = form.savePD();
    QCOMPARE(d->windowTitle(), u"Сохранить в Файл"_s);
    QCOMPARE(d->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(d->nameFilters(), QStringList{u"Bitmaps (*.bmp)"_s});
    // The dialog adds no extension of its own; the program does that after the dialog, by the rule
    // that saveWritesBitmap_data lists.
    QVERIFY(d->defaultSuffix().isEmpty());
    QVERIFY(d->testOption(QFileDialog::DontConfirmOverwrite));
    // The labels, buttons and name field looked up by object name exist only in Qt's own dialog.
    // With a native one these findChild calls would have nothing to find that is on the screen.
    QVERIFY(d->testOption(QFileDialog::DontUseNativeDialog));
    QVERIFY(d->isSizeGripEnabled());
    // Qt's own texts of the dialog are Russian.
    const auto* nameLabel = d->findChild<QLabel*>(u"fileNameLabel"_s);
    QVERIFY(nameLabel);
    QCOMPARE(nameLabel->text(), u"&Имя файла:"_s);
    const auto* buttons = d->findChild<QDialogButtonBox*>(u"buttonBox"_s);
    QVERIFY(buttons);
    // The mnemonic ampersands are taken out and the texts sorted, because the order of buttons in
    // a QDialogButtonBox follows the platform.
    QStringList buttonTexts;
    for (const QAbstractButton* button : buttons->buttons())
        buttonTexts.append(button->text().remove(u'&'));
    buttonTexts.sort();
    QCOMPARE(buttonTexts, (QStringList{u"Отмена"_s, u"Сохранить"_s}));

    // The preview beside the list shows the picture under the cursor, scaled down.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString picture = dir.filePath(u"chart.bmp"_s);
    fillCatalogue(form.Series1);
    form.StatDBC->saveBitmap(picture);
    const QString text = dir.filePath(u"notes.bmp"_s);
    {
        // The inner block closes the file, so its bytes are on the disk before the preview tries
        // to read them.
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no picture here");
    }
    QLabel* preview = form.savePreview();
    QVERIFY(preview && preview->parent() == d);
    // Emitting the signal by hand does what moving the cursor in the file list would do, so the
    // dialog need not be opened.
    Q_EMIT d->currentChanged(picture);
    const QSize shown = preview->pixmap().size();
    QVERIFY(!shown.isEmpty());
    QVERIFY(shown.width() <= preview->contentsRect().width() &&
            shown.height() <= preview->contentsRect().height());
    // The preview keeps the proportions of the 429 by 329 chart, give or take a pixel of rounding.
    // A width of 200, for example, asks for a height of 200 * 329 / 429 = 153.
    QVERIFY(qAbs(shown.width() * 329 / 429 - shown.height()) <= 1);
    // The name ends in .bmp but the content is no image: the preview has to drop the previous
    // picture and not leave it beside the wrong file.
    Q_EMIT d->currentChanged(text);
    QVERIFY(preview->pixmap().isNull());
    // Shows the picture again first. Otherwise the preview would still be empty from the step
    // before, and the check for a folder would pass whatever the program did.
    Q_EMIT d->currentChanged(picture);
    Q_EMIT d->currentChanged(dir.path());
    QVERIFY(preview->pixmap().isNull());
}

void TestStatsForm::contextMenu()
{
    TStatForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.StatPM->actions().size(), 2);
    // A submenu sits in its parent menu as its menuAction(), so that is what the first entry is
    // compared with.
    QCOMPARE(form.StatPM->actions().at(0), form.Stat_ModeMI->menuAction());
    QCOMPARE(form.Stat_ModeMI->title(), u"Режим"_s);
    QCOMPARE(form.Stat_ModeMI->actions(), (QList<QAction*>{form.Stat_ModeNumberMI, form.Stat_ModePercentMI}));
    QCOMPARE(form.Stat_ModeNumberMI->text(), u"Количество"_s);
    QCOMPARE(form.Stat_ModePercentMI->text(), u"Проценты"_s);
    QVERIFY(form.Stat_ModeNumberMI->isCheckable() && form.Stat_ModeNumberMI->isChecked());
    QVERIFY(form.Stat_ModePercentMI->isCheckable() && !form.Stat_ModePercentMI->isChecked());
    QCOMPARE(form.StatPM->actions().at(1), form.Stat_SaveMI);
    QCOMPARE(form.Stat_SaveMI->text(), u"Сохранить..."_s);
    QCOMPARE(form.StatIL.size(), 1);
    QCOMPARE(saveIconPixmap().size(), QSize(16, 16));
    QVERIFY(!form.Stat_SaveMI->icon().isNull());

    // The right button on the chart opens the popup menu.
    const QPoint at(100, 100);
    // Carries the position both within the chart and on the screen, as an event from the window
    // system does. Under the custom policy checked in windowLayout the widget turns it into a
    // signal, and the form has to answer that signal with its menu.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, form.StatDBC->mapToGlobal(at));
    QApplication::sendEvent(form.StatDBC, &event);
    QTRY_VERIFY(form.StatPM->isVisible());
    form.StatPM->hide();
}

void TestStatsForm::radioItems_data()
{
    // N chooses "Количество", P chooses "Проценты", from the state at start.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("numberChecked");
    QTest::addColumn<bool>("percentChecked");
    QTest::addColumn<MarkStyle>("style");
    QTest::newRow("start") << QString() << true << false << MarkStyle::Count;
    // Choosing the item that is checked already takes its check away but leaves the style alone.
    // Neither item is checked then, while the marks still show counts.
    QTest::newRow("checked count again") << u"N"_s << false << false << MarkStyle::Count;
    // The first N removes the check and the second sets it again, so an even number of choices
    // ends where it began.
    QTest::newRow("count once more") << u"NN"_s << true << false << MarkStyle::Count;
    QTest::newRow("percent") << u"P"_s << false << true << MarkStyle::Percent;
    QTest::newRow("percent twice") << u"PP"_s << false << false << MarkStyle::Percent;
    QTest::newRow("percent three times") << u"PPP"_s << false << true << MarkStyle::Percent;
    QTest::newRow("percent then count") << u"PN"_s << true << false << MarkStyle::Count;
    QTest::newRow("unchecked then percent") << u"NP"_s << false << true << MarkStyle::Percent;
    // After PP both items are unchecked and the style is still Percent. N then has to set its own
    // check and bring the style back to Count.
    QTest::newRow("percent off, then count") << u"PPN"_s << true << false << MarkStyle::Count;
    QTest::newRow("count off, count on, percent") << u"NNP"_s << false << true << MarkStyle::Percent;
}

void TestStatsForm::radioItems()
{
    QFETCH(QString, steps);
    QFETCH(bool, numberChecked);
    QFETCH(bool, percentChecked);
    QFETCH(MarkStyle, style);

    TStatForm form;
    fillCatalogue(form.Series1);
    // trigger() takes the way of a click in the menu: on a checkable action it flips the check
    // first and then emits the signal. Empty steps leave the loop at once and so test the state at
    // start.
    for (QChar step : steps)
        (step == u'N' ? form.Stat_ModeNumberMI : form.Stat_ModePercentMI)->trigger();
    QCOMPARE(form.Stat_ModeNumberMI->isChecked(), numberChecked);
    QCOMPARE(form.Stat_ModePercentMI->isChecked(), percentChecked);
    QCOMPARE(form.Series1->markStyle(), style);

    // The chart draws the marks in that style.
    const PieGeometry g = form.StatDBC->pieGeometry();
    // Without this count the loop below would pass on a chart that has no marks at all.
    QCOMPARE(g.marks.size(), 5);
    for (const PieMark& m : g.marks)
        QCOMPARE(m.text.endsWith(u'%'), style == MarkStyle::Percent);
}

void TestStatsForm::saveWritesBitmap_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << u"chart"_s << u"chart.bmp"_s;
    QTest::newRow("bmp") << u"chart.bmp"_s << u"chart.bmp"_s;
    // The search for ".bmp" minds the case and looks at the whole path, not just at its end. So
    // "chart.BMP" gets a second extension, while "chart.bmp.old" and a file in the folder
    // "pictures.bmp" keep their names.
    QTest::newRow("upper case") << u"chart.BMP"_s << u"chart.BMP.bmp"_s;
    QTest::newRow(".bmp inside") << u"chart.bmp.old"_s << u"chart.bmp.old"_s;
    QTest::newRow("folder with .bmp") << u"pictures.bmp/chart"_s << u"pictures.bmp/chart"_s;
}

void TestStatsForm::saveWritesBitmap()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Made for every row, since the last one saves into it. It is a folder, so the count of files
    // further down does not see it.
    QVERIFY(QDir(dir.path()).mkpath(u"pictures.bmp"_s));
    // Browsing in the dialog must not move the program to another folder; the end of the test
    // compares with this.
    const QString workingDir = QDir::currentPath();

    TStatForm form;
    fillCatalogue(form.Series1);
    form.Stat_ModePercentMI->trigger();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    ModalWatcher watcher;
    QStringList titles;
    // The dialog runs inside trigger(), so its answer has to be queued beforehand. The handler
    // also notes the window title in titles, which can be read only after trigger() has returned.
    watcher.then(ModalWatcher::chooseFile(dir.filePath(chosen), &titles));
    form.Stat_SaveMI->trigger();

    QCOMPARE(watcher.seen().size(), 1);
    QCOMPARE(watcher.seen().at(0).className, u"QFileDialog"_s);
    QCOMPARE(titles, QStringList{u"Сохранить в Файл"_s});
    const QString path = dir.filePath(written);
    QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
    // Exactly one file in the folder means that no temporary file and no second name was left
    // behind. For the row with a subfolder the count here is 0, as the picture lies one level
    // down.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), written.contains(u'/') ? 0 : 1);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A bitmap file starts with these two letters, so the format is checked by its content. That
    // matters for names such as "chart.bmp.old", where the extension tells nothing.
    QCOMPARE(file.read(2), QByteArray("BM"));
    file.close();
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("bmp"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), QSize(429, 329));
    // An image of the right size could still be blank; more than ten colours shows that a chart
    // was painted into it.
    QVERIFY(distinctColours(image) > 10);
    // The picture is the chart as the window shows it.
    const QImage shown = form.StatDBC->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Both pictures are brought to one pixel format first, because QImage treats images of
    // different formats as unequal even when they look the same.
    QCOMPARE(image.convertToFormat(QImage::Format_RGB32), shown);

    QVERIFY(form.isVisible());
    QCOMPARE(QDir::currentPath(), workingDir);
}

void TestStatsForm::saveReplacesExistingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"chart.bmp"_s);
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Not readable as an image, so the size found after the save can only come from the new
        // picture.
        old.write("not a picture");
    }

    TStatForm form;
    fillCatalogue(form.Series1);
    form.show();
    ModalWatcher watcher;
    watcher.then(ModalWatcher::chooseFile(path));
    form.Stat_SaveMI->trigger();

    // Only the file dialog: no question before replacing.
    QCOMPARE(watcher.seen().size(), 1);
    QCOMPARE(watcher.unexpected(), 0);
    const QImage image(path);
    QCOMPARE(image.size(), QSize(429, 329));
    // The file keeps its name and nothing lies beside it, neither a backup nor a temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"chart.bmp"_s});
}

void TestStatsForm::saveCancelled()
{
    QTemporaryDir dir;
    TStatForm form;
    fillCatalogue(form.Series1);
    // Points the dialog at the empty folder, so that a file written in spite of the cancel would
    // turn up where the test looks.
    form.savePD()->setDirectory(dir.path());
    form.show();
    ModalWatcher watcher;
    watcher.then(ModalWatcher::rejectDialog());
    form.Stat_SaveMI->trigger();
    QCOMPARE(watcher.seen().size(), 1);
    QCOMPARE(watcher.unexpected(), 0);
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    QVERIFY(form.isVisible());
}

// The visible popup windows (menus, completion lists) of the program.
static QList<QWidget*> visiblePopups()
{
    QList<QWidget*> popups;
    // A menu or completion list stays among the top-level widgets after it is hidden, so being
    // visible is what counts here.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::Popup)
            popups.append(w);
    return popups;
}

void TestStatsForm::saveLeavesNothingOfTheDialogBehind()
{
    // A user types the first letters of a file that is there, sees it offered
    // and presses Enter over the offer.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"chart.bmp"_s);
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("not a picture");
    }
    TStatForm form;
    fillCatalogue(form.Series1);
    form.savePD()->setDirectory(dir.path());
    form.show();
    // The window has to be active and not just exposed, because this test depends on which window
    // holds the keyboard focus.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    ModalWatcher watcher;
    bool offered = false;
    watcher.then([&](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>(u"fileNameEdit"_s);
        // Without the name field the dialog is closed at once. Otherwise trigger() would never
        // return; this way offered stays false and the test fails with a clear reason.
        if (!edit) {
            w->close();
            return;
        }
        edit->setFocus();
        QTest::keyClicks(edit, u"chart"_s);
        // The offer comes once the folder has been read.
        offered = QTest::qWaitFor([] { return !visiblePopups().isEmpty(); });
        // The key goes to whichever window has the focus, the offer or the dialog, as from a real
        // keyboard. This one Enter has to finish the dialog, for no other key follows to end its
        // event loop.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    });
    form.Stat_SaveMI->trigger();
    // Had no list of names been open, the checks for leftovers below would prove nothing.
    QVERIFY(offered);
    QCOMPARE(watcher.seen().size(), 1);
    QVERIFY(!form.savePD()->isVisible());
    // The file held a line of text before, so the size of the chart shows that Enter did save over
    // it.
    QCOMPARE(QImage(path).size(), QSize(429, 329));

    QCOMPARE(visiblePopups(), QList<QWidget*>());
    // The first Escape pressed in the window closes it (a popup still open
    // would take the key, wherever it is pressed).
    QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), 2);
}

void TestStatsForm::saveFailureShowsError()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A folder in the way of the file.
    QVERIFY(QDir(dir.path()).mkdir(u"out.bmp"_s));

    TStatForm form;
    fillCatalogue(form.Series1);
    form.Stat_ModePercentMI->trigger();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    ModalWatcher watcher;
    // Two answers in the order in which the windows come: the file dialog first, then the message.
    // The name "out" becomes "out.bmp", which is a folder and so cannot be opened for writing.
    watcher.then(ModalWatcher::chooseFile(dir.filePath(u"out"_s))).then(ModalWatcher::press(QMessageBox::Ok));
    form.Stat_SaveMI->trigger();

    QCOMPARE(watcher.seen().size(), 2);
    QCOMPARE(watcher.unexpected(), 0);
    const ModalWatcher::Seen& box = watcher.seen().at(1);
    QCOMPARE(box.className, u"QMessageBox"_s);
    QCOMPARE(box.title, applicationTitle());
    QCOMPARE(box.icon, QMessageBox::Critical);
    // The message shows the path in the form of the platform, with the extension that the program
    // added and not just the name as typed.
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(dir.filePath(u"out.bmp"_s))), qPrintable(box.text));
    QVERIFY(box.text.endsWith(u'.'));

    // The window stays open and keeps its state.
    QVERIFY(form.isVisible());
    // A failed save must not reset what the user had chosen, so the style, the check in the menu
    // and the points are looked at one by one.
    QCOMPARE(form.Series1->markStyle(), MarkStyle::Percent);
    QVERIFY(form.Stat_ModePercentMI->isChecked());
    QCOMPARE(form.Series1->count(), 5);
    QVERIFY(QFileInfo(dir.filePath(u"out.bmp"_s)).isDir());

    // A later save into a good name works.
    watcher.clear();
    // The list of seen windows was emptied just before, so the 1 below counts this save alone.
    watcher.then(ModalWatcher::chooseFile(dir.filePath(u"good"_s)));
    form.Stat_SaveMI->trigger();
    QCOMPARE(watcher.seen().size(), 1);
    QCOMPARE(QImage(dir.filePath(u"good.bmp"_s)).size(), QSize(429, 329));
}

void TestStatsForm::emptySeriesShowsTitleOnly()
{
    TStatForm form;
    // The form is never shown in this test; renderImage() paints the chart at its own size all the
    // same.
    const QImage empty = form.StatDBC->renderImage();
    QCOMPARE(empty.size(), QSize(429, 329));
    const QRgb background = form.StatDBC->palette().color(QPalette::Button).rgb();

    // toAlignedRect() grows the fractional area outwards to whole pixels, so a stray pixel on its
    // edge is still caught.
    const QRect plot = form.StatDBC->plotArea().toAlignedRect();
    const QRect title = form.StatDBC->titleArea().toAlignedRect();
    // allOneColour() passes on an area of no size, so the plot must be large before its answer
    // means anything.
    QVERIFY(plot.height() > 200 && plot.width() > 400);
    // The title is drawn...
    QVERIFY(!allOneColour(empty, title, background));
    // ...and where the slices go there is only the background.
    QVERIFY(allOneColour(empty, plot, background));

    // With points the same area is painted.
    fillCatalogue(form.Series1);
    const QImage filled = form.StatDBC->renderImage();
    QVERIFY(!allOneColour(filled, plot, background));
    QVERIFY(!form.StatDBC->pieGeometry().slices.isEmpty());

    // Emptied again (the query closed): back to the title alone.
    form.Series1->clear();
    // Compared pixel by pixel with the first picture, so nothing of the former slices or marks may
    // be left.
    QCOMPARE(form.StatDBC->renderImage(), empty);
}

void TestStatsForm::nullValuesAreNotDrawn()
{
    TStatForm form;
    form.Series1->add(u"Прибор"_s, std::nullopt);
    form.Series1->add(u"Узел"_s, 4.0);
    form.Series1->add(u"Деталь"_s, std::nullopt);
    QCOMPARE(form.Series1->count(), 3);
    // A null is stored as 0.0 with drawn off. Code that reads only the value would take it for a
    // real zero, which does get a mark.
    QCOMPARE(form.Series1->points().at(0).value, 0.0);
    QVERIFY(!form.Series1->points().at(0).drawn);
    const PieGeometry g = form.StatDBC->pieGeometry();
    QCOMPARE(g.slices.size(), 1);
    QCOMPARE(g.marks.size(), 1);
    QCOMPARE(g.marks.at(0).text, u"Узел 4"_s);
    // The nulls add nothing to the sum, so the single value has the whole pie: 4 / 4 * 360 = 360
    // degrees.
    QVERIFY(qFuzzyCompare(g.slices.at(0).spanAngle, 360.0));
}

// Saving over a picture on a disk that runs out of room near the end of the
// picture (the last buffered part fails) or on a file system mounted
// read-only: the error names the file and the cause in Russian, and the old
// picture stays whole, instead of a truncated one reported as saved.
void TestStatsForm::saveOutOfRoomKeepsOldPicture_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("cause");
    QTest::newRow("full file system") << u"full"_s << u"на диске не осталось свободного места"_s;
    QTest::newRow("file size limit") << u"limit"_s << u"файл больше, чем системе разрешено записать"_s;
    QTest::newRow("read-only file system")
        << u"read-only"_s << u"диск или папка доступны только для чтения"_s;
}

void TestStatsForm::saveOutOfRoomKeepsOldPicture()
{
    QFETCH(QString, situation);
    QFETCH(QString, cause);
    // Optional because the row with the size limit does its work in the plain temporary folder and
    // needs no file system of its own.
    std::optional<SmallFileSystem> small;
    QTemporaryDir plain;
    QString folder = plain.path();
    if (situation != u"limit") {
        small.emplace(1024);
        // Not every machine lets a test mount a file system, so those rows are skipped there with
        // the reason and do not fail.
        if (!small->isMounted())
            QSKIP(SmallFileSystem::whyMissing());
        folder = small->path();
    }
    const QString picture = QDir(folder).filePath(u"chart.bmp"_s);
    const QByteArray old = "an older picture";
    {
        QFile f(picture);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(old), old.size());
    }

    TStatForm form;
    fillCatalogue(form.Series1);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Encodes the same chart in memory first to learn how long its file will be. The room on the
    // disk and the size limit are set from that length, so the failure stays near the end of the
    // file even if the chart changes.
    QBuffer encoded;
    QVERIFY(encoded.open(QIODevice::WriteOnly));
    QVERIFY(QImageWriter(&encoded, "BMP").write(form.StatDBC->renderImage()));
    const qint64 pictureSize = encoded.size();
    ModalWatcher watcher;
    watcher.then(ModalWatcher::chooseFile(picture)).then(ModalWatcher::press(QMessageBox::Ok));
    {
        // The inner block ends the life of the limit right after the save, so it does not touch
        // the reading and checking that follow.
        std::optional<FileSizeLimit> limit;
        if (situation == u"full") {
            small->fill(pictureSize - 6000);
        } else if (situation == u"limit") {
            // All but the last 100 bytes fit, so most of the writing succeeds and the error shows
            // only when the tail is written out. A save that looked just at the first writes would
            // report success here.
            limit.emplace(rlim_t(pictureSize - 100));
            QVERIFY(limit->isSet());
        } else {
            // Done only now, because the older picture had to be written to the same file system
            // first.
            QVERIFY(small->makeReadOnly());
        }
        form.Stat_SaveMI->trigger();
    }
    QCOMPARE(watcher.seen().size(), 2);
    const ModalWatcher::Seen& box = watcher.seen().at(1);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(picture)), qPrintable(box.text));
    QVERIFY2(box.text.contains(cause), qPrintable(box.text));
    // The system's reason has to come through in the message, not Qt's general text for an error
    // it does not know.
    QVERIFY2(!box.text.contains(u"Неизвестная ошибка"_s), qPrintable(box.text));
    QFile f(picture);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Compared byte by byte: a file that was emptied or partly overwritten before the failure
    // would be caught here.
    QCOMPARE(f.readAll(), old);
}

void TestStatsForm::escapeAndCloseBoxGiveCancel()
{
    TStatForm form;
    ModalWatcher watcher;
    watcher.then(ModalWatcher::pressEscape());
    // The window answers 2 when it is dismissed, where a plain QDialog gives 0 for a rejection.
    // Callers that compare with QDialog::Rejected would therefore not recognise it.
    QCOMPARE(form.exec(), 2);
    QVERIFY(!form.isVisible());

    watcher.then([](QWidget* w) { w->close(); });
    QCOMPARE(form.exec(), 2);
    QCOMPARE(watcher.seen().size(), 2);
    QCOMPARE(watcher.unexpected(), 0);
}

void TestStatsForm::otherKeysDoNotClose()
{
    TStatForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Return matters most here, since in a dialog it presses the default button; this window has
    // to ignore it like a letter key.
    for (Qt::Key key : {Qt::Key_A, Qt::Key_Return, Qt::Key_Space, Qt::Key_F1})
        QTest::keyClick(&form, key);
    QVERIFY(form.isVisible());
}

void TestStatsForm::styleSurvivesReopening()
{
    TStatForm form;
    fillCatalogue(form.Series1);
    form.Stat_ModePercentMI->trigger();

    ModalWatcher watcher;
    watcher.then(ModalWatcher::pressEscape());
    QCOMPARE(form.exec(), 2);

    // The statistics command empties and refills the series before each showing.
    fillCatalogue(form.Series1);
    // The three variables start at the opposite of what is expected, so a handler that did not run
    // could not let the test pass.
    MarkStyle shownStyle = MarkStyle::Count;
    bool percentChecked = false;
    bool numberChecked = true;
    watcher.then([&](QWidget* w) {
        shownStyle = form.Series1->markStyle();
        percentChecked = form.Stat_ModePercentMI->isChecked();
        numberChecked = form.Stat_ModeNumberMI->isChecked();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QCOMPARE(form.exec(), 2);
    QCOMPARE(shownStyle, MarkStyle::Percent);
    QVERIFY(percentChecked);
    QVERIFY(!numberChecked);

    // Two instances do not share the style.
    TStatForm other;
    // The first form still has Percent at this point, so a style kept in a shared variable would
    // show up in the new one.
    QCOMPARE(other.Series1->markStyle(), MarkStyle::Count);
}

void TestStatsForm::chartReadsItsMarks()
{
    TStatForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The chart is the window's one control: it takes the focus, so a reader speaks it.
    QCOMPARE(QApplication::focusWidget(), form.StatDBC);
    QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(form.StatDBC);
    QCOMPARE(chart->role(), QAccessible::Chart);
    QCOMPARE(chart->text(QAccessible::Name), u"Общее количество механизмов"_s);
    QCOMPARE(chart->childCount(), 0);
    QCOMPARE(chart->text(QAccessible::Description), u"Нет данных"_s);

    form.Series1->add(u"Прибор              "_s, 1.0);
    form.Series1->add(u"Модуль              "_s, std::nullopt);
    form.Series1->add(u"Узел                "_s, 3.0);
    const QLocale locale = form.StatDBC->locale();
    // Builds the expected text by hand: "Прибор" with 1 and 25 gives "Прибор: 1, 25 %". The blanks
    // that pad the label are not part of it.
    const auto reading = [&](const QString& word, int count, double share) {
        return word + u": "_s + QString::number(count) + u", "_s + locale.toString(share, 'f', 0) + u" %"_s;
    };
    // The class without a number has no mark and is not read; the rest in the order of the marks.
    const QStringList expected = {reading(u"Прибор"_s, 1, 25), reading(u"Узел"_s, 3, 75)};
    // Asks the interface anew at each call, so the same function serves before and after the
    // change of style.
    const auto readings = [&] {
        QStringList texts;
        for (int i = 0; i < chart->childCount(); ++i)
            texts.append(chart->child(i)->text(QAccessible::Name));
        return texts;
    };
    QCOMPARE(readings(), expected);
    QCOMPARE(chart->text(QAccessible::Description), expected.join(u"; "_s));
    // Each reading lies where its mark is drawn.
    const PieGeometry g = form.StatDBC->pieGeometry();
    QCOMPARE(g.marks.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface* mark = chart->child(i);
        const QRect box = g.marks.at(i).box.toAlignedRect();
        // Marks are laid out in the coordinates of the chart, while accessibility works in those
        // of the screen, hence the mapping of the corner.
        QCOMPARE(mark->rect(), QRect(form.StatDBC->mapToGlobal(box.topLeft()), box.size()));
        // The way back from a point on the screen must lead to the same object, not merely to an
        // equal one.
        QCOMPARE(chart->childAt(mark->rect().center().x(), mark->rect().center().y()), mark);
    }
    // The readings do not depend on the style of the marks.
    form.Stat_ModePercentMI->trigger();
    QCOMPARE(form.Series1->markStyle(), MarkStyle::Percent);
    QCOMPARE(readings(), expected);

    // Emptied, the chart has nothing to read; a reading kept from before is no longer valid.
    QAccessibleInterface* old = chart->child(1);
    form.Series1->clear();
    QCOMPARE(chart->childCount(), 0);
    QVERIFY(!old->isValid());
    QCOMPARE(old->text(QAccessible::Name), QString());
}

void TestStatsForm::darkPanelKeepsTitleAndLinesReadable()
{
    TStatForm form;
    // Only the chart gets the dark palette. The test then looks for text or lines painted in a
    // fixed dark colour, which would vanish on it.
    form.StatDBC->setPalette(darkPalette());
    fillCatalogue(form.Series1);
    const QImage image = form.StatDBC->renderImage();
    const QColor panel = darkPalette().color(QPalette::Button);
    // Gives the best contrast among the points, starting from 1.0, which is the ratio of a colour
    // to itself. Smoothed edges mix with the panel, so the strongest pixel shows the colour that
    // was really used.
    const auto strongest = [&](const QList<QPoint>& points) {
        double best = 1.0;
        for (const QPoint& p : points)
            if (image.rect().contains(p))
                best = std::max(best, contrastRatio(image.pixelColor(p), panel));
        return best;
    };
    // The title stands out from the dark panel as text must.
    QList<QPoint> title;
    const QRect titleArea = form.StatDBC->titleArea().toAlignedRect();
    for (int y = titleArea.top(); y <= titleArea.bottom(); ++y)
        for (int x = titleArea.left(); x <= titleArea.right(); ++x)
            title.append(QPoint(x, y));
    QVERIFY2(strongest(title) >= 4.5, qPrintable(QString::number(strongest(title))));
    // So does each mark's line where it runs over the panel, off the pie and off its box.
    const PieGeometry g = form.StatDBC->pieGeometry();
    QCOMPARE(g.marks.size(), 5);
    for (const PieMark& mark : g.marks) {
        QList<QPoint> line;
        // Takes 21 samples from one end of the line to the other; step 10, for example, is its
        // middle. Samples on the pie or within 2 pixels of the box are left out, because their
        // colours say nothing about the line against the panel.
        for (int step = 0; step <= 20; ++step) {
            const QPointF at = mark.lineStart + (mark.lineEnd - mark.lineStart) * (step / 20.0);
            if (!g.coversPoint(at) && !mark.box.adjusted(-2, -2, 2, 2).contains(at))
                line.append(at.toPoint());
        }
        // With no sample left strongest() would return 1.0, and the failure would look like poor
        // contrast.
        QVERIFY2(!line.isEmpty(), qPrintable(mark.text));
        QVERIFY2(strongest(line) >= 4.5, qPrintable(mark.text + u' ' + QString::number(strongest(line))));
    }
}

void TestStatsForm::saveIconForDoubleDensity()
{
    TStatForm form;
    // Drawn at twice the pixels for a screen of twice the density, not stretched.
    const QPixmap twice = form.StatIL.at(0).pixmap(QSize(16, 16), 2.0);
    // The size of a QPixmap counts device pixels, so an icon of 16 by 16 at density 2 comes as 32
    // by 32.
    QCOMPARE(twice.size(), QSize(32, 32));
    QCOMPARE(twice.toImage().convertToFormat(QImage::Format_ARGB32),
             saveIconPixmap(2.0).toImage().convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(form.StatIL.at(0).pixmap(QSize(16, 16), 1.0).size(), QSize(16, 16));
}

TARVELA_TEST_MAIN(TestStatsForm)
#include "test_stats_form.moc"
