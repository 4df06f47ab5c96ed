#pragma once

#include <QDialog>
#include <QScreen>
#include <QTest>

// A fixed-size dialog with its caption, a close box and no other title bar
// button, shown centred on the desktop.
inline void verifyFixedDialog(QDialog& dialog, const QString& title, const QSize& size)
{
    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(dialog.size(), size);
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect screen = dialog.screen()->availableGeometry();
    QVERIFY(qAbs(dialog.geometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(dialog.geometry().center().y() - screen.center().y()) <= 1);
}
