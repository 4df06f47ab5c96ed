#pragma once

#include "app/Application.h"
#include "support/ModalWatcher.h"
#include "support/ModelTesters.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class TestDatabase;

namespace tarvela {
class TMainForm;
class TMainDM;
} // namespace tarvela

// The whole program as start-up makes it, in a working folder of its own with
// config.ini (the shipped account pictures, no tips at start) and a
// database.ini naming a test database, and a watcher for its modal windows.
// Every model of its windows runs under QAbstractItemModelTester meanwhile.
class AppHarness
{
public:
    explicit AppHarness(const TestDatabase& db, const QByteArray& config = profilesConfig());
    ~AppHarness();

    // A config.ini whose [Profiles] point at the shipped pictures.
    static QByteArray profilesConfig();

    tarvela::TMainForm& form() const;
    tarvela::TMainDM& dm() const;
    tarvela::ProgramInstances& units() const { return *m_units; }
    ModalWatcher& watcher() { return m_watcher; }
    const ModelTesters& models() const { return *m_models; }
    QString folder() const { return m_dir.path(); }

    // Shows the main window and waits until it is on screen.
    void show();
    // Runs the login command as a click on LoginB: chooses the account
    // (0 administrator, 1 user), types the password and presses Enter in the
    // password box; the boxes that follow (as many as given: the refusal or
    // the welcome, or an error of a view and then the welcome) are answered
    // with OK. Returns the texts of the message boxes that appeared.
    QStringList login(int account, const QString& password, int boxes = 1);
    // Makes a mechanism the current row of the mechanism list, as a click
    // does, after reading the whole list; false when the list does not show it.
    bool selectMechanism(qint32 id);

private:
    QTemporaryDir m_dir;
    QString m_oldDir;
    ModalWatcher m_watcher;
    std::unique_ptr<tarvela::ProgramInstances> m_units;
    std::unique_ptr<ModelTesters> m_models;
};
