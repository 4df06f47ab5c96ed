#include "app/Application.h"

#include "about/AboutUnit.h"
#include "app/MainUnit.h"
#include "core/Error.h"
#include "core/ErrorDisplay.h"
#include "data/DataUnit.h"
#include "login/LoginUnit.h"
#include "stats/ChartBinding.h"
#include "stats/StatUnit.h"
#include "tips/TipUnit.h"

#include <QIcon>
#include <QMessageBox>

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
    auto loginForm = std::make_unique<TLoginForm>(mainForm.get());
    auto aboutForm = std::make_unique<TAboutForm>(mainForm.get());
    // When the database client library cannot be loaded, its error is shown and
    // the program ends here with exit code 1, before any window is shown.
    std::unique_ptr<TMainDM> mainDM;
    try {
        mainDM = std::make_unique<TMainDM>(options.clientLibrary.isEmpty() ? FbClient::defaultLibraryName()
                                                                          : options.clientLibrary);
    } catch (const Error& e) {
        QMessageBox box(QMessageBox::Critical, u"Application Error"_s, e.message(), QMessageBox::Ok);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
        return 1;
    }
    auto statForm = std::make_unique<TStatForm>(mainForm.get());
    bindSeries(*statForm->Series1, *mainDM->StatRegisteredQ, u"CLASS"_s, u"NUMBER"_s);

    TMainForm::Units units;
    units.tipForm = tipForm.get();
    units.loginForm = loginForm.get();
    units.aboutForm = aboutForm.get();
    units.mainDM = mainDM.get();
    units.statForm = statForm.get();
    mainForm->setUnits(units);

    if (options.beforeShow)
        options.beforeShow(*mainForm);
    mainForm->show();
    const int exitCode = app.exec();
    if (options.afterLoop)
        options.afterLoop(*mainForm);

    // Reverse order of creation; destroying MainDM commits the transaction.
    statForm.reset();
    mainDM.reset();
    aboutForm.reset();
    loginForm.reset();
    tipForm.reset();
    mainForm.reset();
    return exitCode;
}

} // namespace tarvela
