#include "app/Application.h"

#include "about/AboutUnit.h"
#include "app/CleanEnd.h"
#include "app/MainUnit.h"
#include "browser/MechanismList.h"
#include "core/Accessibility.h"
#include "core/CurrentCell.h"
#include "core/Error.h"
#include "core/ErrorDisplay.h"
#include "core/Fonts.h"
#include "data/DataUnit.h"
#include "login/LoginUnit.h"
#include "stats/ChartBinding.h"
#include "stats/StatUnit.h"
#include "tips/TipUnit.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QSessionManager>
#include <QToolButton>

#include <cstdio>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvela {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The windows are laid out for a small 8-point font.
    setFont(smallFont(font()));
    // The application's style, with the current cell of every view plain to see.
    setStyle(new CurrentCellStyle);
    // Without the translations installed Qt's texts stay English; nothing else changes.
    if (m_qtTexts.load(u"qtbase_ru"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTexts);
    // Installed last, so asked first.
    installTranslator(&m_keyNames);
    installAccessibility();
}

QString KeyCapNames::translate(const char* context, const char* sourceText, const char*, int) const
{
    if (qstrcmp(context, "QShortcut") != 0)
        return {};
    if (qstrcmp(sourceText, "Ins") == 0)
        return u"Insert"_s;
    if (qstrcmp(sourceText, "Del") == 0)
        return u"Delete"_s;
    return {};
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // Not a command of its own: an invoked handler's error must still reach
    // the command that invoked it.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportError(std::current_exception());
        return false;
    }
}

ProgramInstances::ProgramInstances(const QString& clientLibrary, Controls mainWindowParts)
{
    MainForm = std::make_unique<TMainForm>(nullptr, mainWindowParts);
    // The dialogs make their controls when they are first shown, not at start-up.
    TipForm = std::make_unique<TTipForm>(MainForm.get(), Controls::AtFirstShow);
    LoginForm = std::make_unique<TLoginForm>(MainForm.get(), Controls::AtFirstShow);
    AboutForm = std::make_unique<TAboutForm>(MainForm.get(), Controls::AtFirstShow);
    MainDM =
        std::make_unique<TMainDM>(clientLibrary.isEmpty() ? FbClient::defaultLibraryName() : clientLibrary);
    // A failed final commit is shown as every other error is.
    MainDM->setFinalCommitReport([](const QString& message) { showError(message); });
    StatForm = std::make_unique<TStatForm>(MainForm.get());
    bindSeries(*StatForm->Series1, *MainDM->StatRegisteredQ, u"CLASS"_s, u"NUMBER"_s);

    TMainForm::Units units;
    units.tipForm = TipForm.get();
    units.loginForm = LoginForm.get();
    units.aboutForm = AboutForm.get();
    units.mainDM = MainDM.get();
    units.statForm = StatForm.get();
    MainForm->setUnits(units);
    // A connection lost after login: the box offers the new connection.
    TMainForm* form = MainForm.get();
    setErrorOffer({[form](const Error& error) {
                       return form->LoginB && !form->LoginB->isEnabled() && isConnectionLost(error);
                   },
                   u"Переподключиться"_s, [form] { invoke(form->mechanismList->Mech_ReconnectMI); }});
}

ProgramInstances::~ProgramInstances()
{
    setErrorOffer({});
    StatForm.reset();
    MainDM.reset();
    AboutForm.reset();
    LoginForm.reset();
    TipForm.reset();
    MainForm.reset();
}

int runTarvela(int argc, char** argv, const StartOptions& options)
{
    TApplication app(argc, argv);
    QCoreApplication::setApplicationName(applicationTitle());
    QGuiApplication::setDesktopFileName(QStringLiteral(TARVELA_APP_ID));
    QApplication::setWindowIcon(QIcon(about::logo()));

    CleanEnd cleanEnd;
#ifndef QT_NO_SESSIONMANAGER
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &cleanEnd,
                     [&cleanEnd](QSessionManager&) { cleanEnd.request(); });
#endif
    if (options.started)
        options.started();
    std::unique_ptr<ProgramInstances> instances;
    try {
        // The main window's parts are made by its first show: after the tip
        // of the day, when that is the first window.
        instances = std::make_unique<ProgramInstances>(options.clientLibrary, Controls::AtFirstShow);
    } catch (const Error& e) {
        // Without the database client library the program ends before any window is shown.
        QMessageBox box(QMessageBox::Critical, u"Application Error"_s, e.message(), QMessageBox::Ok);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
        return 1;
    }
    TMainForm& mainForm = *instances->MainForm;
    mainForm.setEnding([&cleanEnd] { return cleanEnd.requested(); });
    if (options.beforeShow)
        options.beforeShow(mainForm);
    mainForm.show();
    // An end asked for during start-up (a dialog of the first show) leaves at once.
    int exitCode = cleanEnd.requested() ? 0 : app.exec();
    if (options.afterLoop)
        options.afterLoop(mainForm);
    if (cleanEnd.requested()) {
        // Asked from outside: no window may ask or report anything any more.
        if (const std::optional<QString> error = instances->MainDM->closeQuietly()) {
            std::fprintf(stderr, "%s\n", error->toLocal8Bit().constData());
            exitCode = 1;
        }
    }
    instances.reset();
    return exitCode;
}

} // namespace tarvela
