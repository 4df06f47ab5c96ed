// What the program loads before its first window is painted, seen from inside
// its own process (a test binary of its own, so that nothing another test
// loaded counts): no image format plug-in (the compiled-in pictures are read
// as the PNGs they are), no spreadsheet library (loaded by the first XLSX
// export), and no window that is not open.
#include "app/Application.h"
#include "app/MainUnit.h"
#include "support/ModalWatcher.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include <link.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tarvela;

namespace {

// The files of the shared objects in the process now.
QStringList loadedObjects()
{
    QStringList files;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            static_cast<QStringList*>(data)->append(QString::fromLocal8Bit(info->dlpi_name));
            return 0;
        },
        &files);
    return files;
}

} // namespace

class TestStartupLoads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstWindowNeedsNoMore();
    void toolbarExtensionArrowsAreQtsOwn();
};

void TestStartupLoads::firstWindowNeedsNoMore()
{
    QFile config(u"config.ini"_s);
    QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write("[Tips]\r\nIsAutoShow=1\r\nNumber=1\r\n[Tip01]\r\nText=Нажмите F1\r\n");
    config.close();

    static char name[] = "tarvela";
    char* argv[] = {name, nullptr};
    std::unique_ptr<ModalWatcher> watcher;
    QStringList loaded;
    QString firstWindow;
    QStringList windows;
    StartOptions options;
    options.beforeShow = [&](TMainForm& form) {
        watcher = std::make_unique<ModalWatcher>();
        QTimer::singleShot(60000, &form, [] { QCoreApplication::exit(99); });
        watcher
            ->then([&](QWidget* tip) {
                // The tip of the day, the first window, is up: the main window,
                // the dialogs and the data module are all made.
                firstWindow = QString::fromLatin1(tip->metaObject()->className());
                loaded = loadedObjects();
                for (QWidget* window : QApplication::topLevelWidgets())
                    windows.append(QString::fromLatin1(window->metaObject()->className()));
                QTest::keyClick(tip, Qt::Key_Escape);
            })
            .then(ModalWatcher::press(QMessageBox::Yes));
        // Once the main window is up after the tip, it is closed (and the question answered).
        auto* timer = new QTimer(&form);
        QObject::connect(timer, &QTimer::timeout, &form, [timer, &form] {
            if (!form.isVisible() || QApplication::activeModalWidget())
                return;
            timer->stop();
            form.close();
        });
        timer->start(0);
    };
    options.afterLoop = [&](TMainForm&) { watcher.reset(); };
    QCOMPARE(runTarvela(1, argv, options), 0);
    QFile::remove(u"config.ini"_s);

    QCOMPARE(firstWindow, u"tarvela::TTipForm"_s);
    // The client library is there: the data module has loaded it.
    QVERIFY2(loaded.filter(u"libfbclient"_s).size() == 1, qPrintable(loaded.join(u'\n')));
    QCOMPARE(loaded.filter(u"/imageformats/"_s), QStringList());
    QCOMPARE(loaded.filter(u"libxlsxwriter"_s), QStringList());
    QCOMPARE(loaded.filter(u"libcrypto"_s), QStringList());
    // Windows that are not open are made when first asked for.
    QVERIFY2(windows.contains(u"tarvela::TMainForm"_s), qPrintable(windows.join(u' ')));
    QVERIFY2(!windows.contains(u"tarvela::THistoryForm"_s), qPrintable(windows.join(u' ')));
    QVERIFY2(!windows.contains(u"tarvela::TRequirementForm"_s), qPrintable(windows.join(u' ')));
}

void TestStartupLoads::toolbarExtensionArrowsAreQtsOwn()
{
    static char name[] = "tarvela";
    char* argv[] = {name, nullptr};
    int argc = 1;
    TApplication app(argc, argv);
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(u"Fusion"_s));
    for (QStyle::StandardPixmap arrow :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon ours = QApplication::style()->standardIcon(arrow);
        const QIcon qts = fusion->standardIcon(arrow);
        QCOMPARE(ours.availableSizes(), qts.availableSizes());
        for (const QSize size : qts.availableSizes())
            QCOMPARE(ours.pixmap(size).toImage(), qts.pixmap(size).toImage());
    }
}

QTEST_APPLESS_MAIN(TestStartupLoads)
#include "test_startuploads.moc"
