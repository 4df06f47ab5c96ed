#include "app/Application.h"

#include "about/AboutUnit.h"
#include "app/MainUnit.h"
#include "core/ErrorDisplay.h"
#include "tips/TipUnit.h"

#include <QIcon>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvela {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    try {
        runGuarded([&] { handled = QApplication::notify(receiver, event); });
    } catch (...) {
        showError(u"Неизвестная ошибка"_s);
    }
    return handled;
}

int runTarvela(int argc, char** argv, const StartOptions& options)
{
    TApplication app(argc, argv);
    QCoreApplication::setApplicationName(applicationTitle());
    QApplication::setWindowIcon(QIcon(u":/about/logo.jpg"_s));

    // The single instances, in this order; each lives until the program ends.
    auto mainForm = std::make_unique<TMainForm>();
    auto tipForm = std::make_unique<TTipForm>(mainForm.get());
    // LoginForm
    auto aboutForm = std::make_unique<TAboutForm>(mainForm.get());
    // MainDM: when the database client library cannot be loaded, its error is shown
    // and the program ends here with exit code 1, before any window is shown.
    // StatForm

    TMainForm::Units units;
    units.tipForm = tipForm.get();
    units.aboutForm = aboutForm.get();
    mainForm->setUnits(units);

    if (options.beforeShow)
        options.beforeShow(*mainForm);
    mainForm->show();
    const int exitCode = app.exec();
    if (options.afterLoop)
        options.afterLoop(*mainForm);

    // Reverse order of creation; destroying MainDM commits the transaction.
    // StatForm
    // MainDM
    aboutForm.reset();
    // LoginForm
    tipForm.reset();
    mainForm.reset();
    return exitCode;
}

} // namespace tarvela
