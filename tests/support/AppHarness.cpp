/*
 * Runs the program's instances inside a temporary working folder and drives them through their
 * widgets. The constructor makes that folder current and writes both ini files before it creates
 * the instances. The current directory belongs to the whole process, so harnesses that overlap
 * must end in reverse order of creation. Replies to modal windows are queued on the watcher before
 * the click that opens them.
 */
#include "support/AppHarness.h"

#include "app/MainUnit.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "data/DataUnit.h"
#include "login/LoginUnit.h"
#include "support/GridRows.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace tarvela;

AppHarness::AppHarness(const TestDatabase& db, const QByteArray& config) : m_oldDir(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
    QFile file(QStringLiteral("config.ini"));
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
        qFatal("cannot write config.ini");
    file.close();
    db.writeConnectionSettings(m_dir.path());
    m_units = std::make_unique<ProgramInstances>();
    // form() dereferences m_units, so the instances must exist by now.
    m_models = std::make_unique<ModelTesters>(form());
}

AppHarness::~AppHarness()
{
    // The testers were built from the main form, so they go before it.
    m_models.reset();
    m_units.reset();
    QDir::setCurrent(m_oldDir);
}

QByteArray AppHarness::profilesConfig()
{
    // The macro must expand to a string literal, as it is joined at compile time.
    return "[Tips]\r\nIsAutoShow=0\r\n\r\n[Profiles]\r\nFolder=" TARVELA_TEST_SOURCE_DIR
           "/assets/profiles/\r\nAdminFile=admin.bmp\r\nUserFile=user.jpg\r\n\r\n";
}

TMainForm& AppHarness::form() const
{
    return *m_units->MainForm;
}

TMainDM& AppHarness::dm() const
{
    return *m_units->MainDM;
}

void AppHarness::show()
{
    form().show();
    form().activateWindow();
    if (!QTest::qWaitForWindowActive(&form()))
        qWarning("main window not active");
}

QStringList AppHarness::login(int account, const QString& password, int boxes)
{
    // The watcher keeps earlier windows: with 3 already seen, reading starts at index 3.
    const qsizetype before = m_watcher.seen().size();
    m_watcher.then([account, password](QWidget* w) {
        auto* dialog = qobject_cast<TLoginForm*>(w);
        if (!dialog) {
            // Closing an unexpected window keeps it from blocking the click.
            w->close();
            return;
        }
        if (dialog->AccountCB->currentIndex() != account) {
            // As the user's choice in the list does it.
            dialog->AccountCB->setCurrentIndex(account);
            // Qt does not emit activated for setCurrentIndex.
            Q_EMIT dialog->AccountCB->activated(account);
        }
        QTest::keyClicks(dialog->PasswordE, password);
        QTest::keyClick(dialog->PasswordE, Qt::Key_Return);
    });
    // The boxes that follow: the refusal or the welcome (or an error).
    for (int i = 0; i < boxes; ++i)
        m_watcher.then(ModalWatcher::press(QMessageBox::Ok));
    form().LoginB->click();
    QStringList texts;
    for (qsizetype i = before; i < m_watcher.seen().size(); ++i)
        if (!m_watcher.seen()[i].text.isEmpty())
            texts.append(m_watcher.seen()[i].text);
    return texts;
}

bool AppHarness::selectMechanism(qint32 id)
{
    DBGrid* grid = form().mechanismList->MechanismDBG;
    const int row = rowOfId(*grid, id);
    if (row < 0)
        return false;
    grid->setCurrentIndex(grid->model()->index(row, 0));
    // True only if the data set followed the grid to that row.
    return dm().MechanismTID->asInteger() == id;
}
