#pragma once

#include "core/Windows.h"

#include <QApplication>
#include <QString>
#include <QTranslator>

#include <functional>
#include <memory>

namespace tarvela {

class TMainForm;

// The names that menus give to keys, as a Russian keyboard's caps print them:
// "Insert" and "Delete" rather than Qt's "Ins" and "Del". Every other text
// is left to the translators installed before it.
class KeyCapNames : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override;
    bool isEmpty() const override { return false; }
};

// The application object: the last safety net for errors that escape an event handler.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    // An exception escaping the delivery of an event goes to the default error
    // display; the event counts as not handled and the event loop goes on.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    // Qt's own texts in Russian: standard buttons, file dialogs, text box menus.
    QTranslator m_qtTexts;
    // The keys as their caps name them, where Qt's names are shorter.
    KeyCapNames m_keyNames;
};

class TTipForm;
class TLoginForm;
class TAboutForm;
class TMainDM;
class TStatForm;

// The program's single instances, created in start-up order: MainForm,
// TipForm, LoginForm, AboutForm, MainDM, StatForm; destroyed in reverse order
// (destroying MainDM commits the transaction). Creating MainDM loads the
// database client library: when it cannot be loaded, the constructor throws
// Error and the windows made before it are destroyed again. The main window's
// parts are made at once or at its first show (see TMainForm).
class ProgramInstances
{
public:
    explicit ProgramInstances(const QString& clientLibrary = {}, Controls mainWindowParts = Controls::Now);
    ~ProgramInstances();
    ProgramInstances(const ProgramInstances&) = delete;
    ProgramInstances& operator=(const ProgramInstances&) = delete;

    std::unique_ptr<TMainForm> MainForm;
    std::unique_ptr<TTipForm> TipForm;
    std::unique_ptr<TLoginForm> LoginForm;
    std::unique_ptr<TAboutForm> AboutForm;
    std::unique_ptr<TMainDM> MainDM;
    std::unique_ptr<TStatForm> StatForm;
};

// Hooks into start-up, for whoever drives the program from outside (tests).
struct StartOptions
{
    // The database client library to load; empty: the one of this system.
    QString clientLibrary;
    // Runs once the application object exists, before any instance is created.
    std::function<void()> started;
    // Runs once every unit exists, right before the main window is shown (its
    // parts are made by that show).
    std::function<void(TMainForm&)> beforeShow;
    // Runs when the event loop has ended, before the units are destroyed.
    std::function<void(TMainForm&)> afterLoop;
};

// The program: creates the application object and the single instances in their
// order, shows the main window, runs the event loop and destroys the instances in
// reverse order. Returns the exit code.
int runTarvela(int argc, char** argv, const StartOptions& options = {});

} // namespace tarvela
