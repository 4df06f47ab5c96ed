// What the program loads before its first window is painted, seen from inside
// its own process (a test binary of its own, so that nothing another test
// loaded counts): no image format plug-in (the compiled-in pictures are read
// as the PNGs they are), no spreadsheet library (loaded by the first XLSX
// export), no window that is not open, and not the main window's parts, made
// when the tip of the day is closed.
#include "app/Application.h"
#include "app/MainUnit.h"
#include "browser/MechanismList.h"
#include "support/ModalWatcher.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QMessageBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <link.h>

#include <csignal>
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

void writeTipConfig()
{
    QFile config(u"config.ini"_s);
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        config.write("[Tips]\r\nIsAutoShow=1\r\nNumber=1\r\n[Tip01]\r\nText=Нажмите F1\r\n") < 0)
        qFatal("cannot write config.ini");
}

// What a user and a screen reader meet in a window: every widget in the order
// of its parent's children (the windows it owns are windows of their own),
// with its place, state, name and keys, and the order of Tab.
QStringList describe(QWidget* window)
{
    QStringList lines;
    const std::function<void(QWidget*, int)> walk = [&](QWidget* w, int depth) {
        const QRect g = w->geometry();
        QStringList keys;
        for (const QAction* action : w->actions())
            keys.append(action->text() + u' ' + action->shortcut().toString());
        lines.append(QString(depth, u' ') + QString::fromLatin1(w->metaObject()->className()) + u' ' +
                     w->objectName() +
                     QString::asprintf(" %d,%d %dx%d", g.x(), g.y(), g.width(), g.height()) +
                     (w->isVisibleTo(window) ? u" shown"_s : u" hidden"_s) +
                     (w->isEnabled() ? u" enabled "_s : u" disabled "_s) + w->accessibleName() + u" ["_s +
                     keys.join(u", ") + u']');
        for (QObject* child : w->children())
            if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow())
                walk(static_cast<QWidget*>(child), depth + 1);
    };
    walk(window, 0);
    if (auto* form = qobject_cast<TMainForm*>(window)) {
        for (const QList<QPixmap>* list : {&form->ToolbarOnIL, &form->ToolbarOffIL, &form->InfoIL})
            for (const QPixmap& picture : *list) {
                const QImage image = picture.toImage();
                lines.append(u"Picture "_s + QString::number(image.width()) + u'x' +
                             QString::number(image.height()) + u' ' +
                             QString::fromLatin1(QCryptographicHash::hash(
                                                     QByteArrayView(image.constBits(), image.sizeInBytes()),
                                                     QCryptographicHash::Sha1)
                                                     .toHex()));
            }
    }
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        lines.append(u"Tab "_s + QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName());
    return lines;
}

// Runs the program as shipped, with one tip at start: atTip acts on the tip of
// the day, the first window; whenShown sees the main window once it is up after
// the tip, and it is closed then (the question answered); atEnd sees it when the
// event loop has ended. Returns the exit code.
int runWithTip(const std::function<void(TMainForm&, QWidget* tip)>& atTip,
               const std::function<void(TMainForm&)>& whenShown = {},
               const std::function<void(TMainForm&)>& atEnd = {})
{
    writeTipConfig();
    static char name[] = "tarvela";
    char* argv[] = {name, nullptr};
    std::unique_ptr<ModalWatcher> watcher;
    StartOptions options;
    options.beforeShow = [&](TMainForm& form) {
        watcher = std::make_unique<ModalWatcher>();
        QTimer::singleShot(60000, &form, [] { QCoreApplication::exit(99); });
        watcher->then([&](QWidget* tip) { atTip(form, tip); }).then(ModalWatcher::press(QMessageBox::Yes));
        auto* timer = new QTimer(&form);
        QObject::connect(timer, &QTimer::timeout, &form, [&, timer] {
            if (!form.isVisible() || QApplication::activeModalWidget())
                return;
            timer->stop();
            if (whenShown)
                whenShown(form);
            form.close();
        });
        timer->start(0);
    };
    options.afterLoop = [&](TMainForm& form) {
        if (atEnd)
            atEnd(form);
        watcher.reset();
    };
    const int exitCode = runTarvela(1, argv, options);
    QFile::remove(u"config.ini"_s);
    return exitCode;
}

} // namespace

class TestStartupLoads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstWindowNeedsNoMore();
    void partsComeWithTheMainWindow();
    void partsMadeAtFirstShowAreTheSame();
    void endFromTheTipMakesNoParts();
    void toolbarExtensionArrowsAreQtsOwn();
};

void TestStartupLoads::firstWindowNeedsNoMore()
{
    QStringList loaded;
    QString firstWindow;
    QStringList windows;
    QCOMPARE(runWithTip([&](TMainForm&, QWidget* tip) {
                 // The tip of the day, the first window, is up: the main window,
                 // the dialogs and the data module are all made.
                 firstWindow = QString::fromLatin1(tip->metaObject()->className());
                 loaded = loadedObjects();
                 for (QWidget* window : QApplication::topLevelWidgets())
                     windows.append(QString::fromLatin1(window->metaObject()->className()));
                 QTest::keyClick(tip, Qt::Key_Escape);
             }),
             0);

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

void TestStartupLoads::partsComeWithTheMainWindow()
{
    bool partsAtTip = true;
    bool partsWhenShown = false;
    QCOMPARE(runWithTip(
                 [&](TMainForm& form, QWidget* tip) {
                     partsAtTip = form.MainTB || form.LoginB || !form.ToolbarOnIL.isEmpty() ||
                                  form.MechanismGB || form.StructurePC || form.MainSB || form.mechanismList;
                     QTest::keyClick(tip, Qt::Key_Escape);
                 },
                 [&](TMainForm& form) {
                     // The window shows with its parts, and the browser's keys work.
                     partsWhenShown = form.LoginB && form.LoginB->isEnabled() &&
                                      form.ToolbarOnIL.size() == 3 && form.MechanismGB && form.StructurePC &&
                                      form.StructureSG && form.mechanismList && form.structureTable &&
                                      form.structureTree &&
                                      form.StructureSG->item(0, 2)->text() == u"Название"_s &&
                                      form.findChild<QAction*>(u"RequirementMI"_s);
                 }),
             0);
    QVERIFY(!partsAtTip);
    QVERIFY(partsWhenShown);
}

void TestStartupLoads::partsMadeAtFirstShowAreTheSame()
{
    QFile::remove(u"config.ini"_s);
    static char name[] = "tarvela";
    char* argv[] = {name, nullptr};
    int argc = 1;
    TApplication app(argc, argv);
    QStringList described[2];
    const Controls ways[] = {Controls::Now, Controls::AtFirstShow};
    for (int i = 0; i < 2; ++i) {
        ProgramInstances instances({}, ways[i]);
        instances.MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(instances.MainForm.get()));
        described[i] = describe(instances.MainForm.get());
    }
    QVERIFY(described[0].size() > 100);
    QCOMPARE(described[1], described[0]);
}

void TestStartupLoads::endFromTheTipMakesNoParts()
{
    bool partsAtEnd = true;
    // SIGTERM, as a logout sends it, while the tip is up.
    QCOMPARE(runWithTip([](TMainForm&, QWidget*) { std::raise(SIGTERM); }, {},
                        [&](TMainForm& form) {
                            partsAtEnd = form.MainTB || form.MechanismGB || form.mechanismList;
                        }),
             0);
    QVERIFY(!partsAtEnd);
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
