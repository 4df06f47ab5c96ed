#include "core/ErrorDisplay.h"

#include "core/Error.h"

#include <QApplication>
#include <QMessageBox>

namespace tarvela {

QString applicationTitle()
{
    return QStringLiteral("Zorv - \"Tarvela\"");
}

QString errorDisplayText(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void showError(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), errorDisplayText(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void runGuarded(const std::function<void()>& command)
{
    try {
        command();
    } catch (const Error& e) {
        showError(e.message());
    } catch (const std::exception& e) {
        showError(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace tarvela
