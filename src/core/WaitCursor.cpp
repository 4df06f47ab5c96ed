/*
 * Pushes an override cursor on construction and pops it on destruction, doing neither without an
 * application object.
 */
#include "core/WaitCursor.h"

#include <QApplication>
#include <QGuiApplication>

namespace tarvela {

WaitCursor::WaitCursor()
{
    if (qApp)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    if (qApp)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace tarvela
