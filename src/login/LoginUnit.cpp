/*
 * Runs the modal login dialog. The constructor reads the two picture paths, and the controls are
 * made either there or at the first showing, so code that touches a control must run after one of
 * these. Each showing that the program starts puts up the selected account's picture and texts and
 * empties the password box. Confirming ends the dialog with that account's result code, while
 * Escape and closing end it with 2. The password is not checked here.
 */
#include "login/LoginUnit.h"

#include "core/ErrorDisplay.h"
#include "core/Fonts.h"
#include "core/Pictures.h"
#include "core/Windows.h"
#include "login/PictureLoader.h"
#include "settings/SettingsFile.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace tarvela {

namespace {

// The position in this array is also the combo box index: the box is filled from it in order, and
// OKBClick and ShowAccountProfile index back into it. Index 0 is also the one that gets
// AdminPicture, so reordering the entries would swap the pictures.
const Account accounts[AccountCount] = {
    {QStringLiteral("Администратор"), mrAdminLogin, QStringLiteral("Чтение и редактирование"),
     QStringLiteral("Защищена паролем")},
    {QStringLiteral("Пользователь"), mrUserLogin, QStringLiteral("Только чтение"),
     QStringLiteral("Защищена паролем")},
};

} // namespace

const Account& account(int index)
{
    // There is no range check: the caller must pass an index from 0 to AccountCount - 1.
    return accounts[index];
}

TLoginForm::TLoginForm(QWidget* parent, Controls controls) : QDialog(parent)
{
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("Вход в систему"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(213, 113);
    setFont(smallFont(font()));
    if (controls == Controls::Now)
        makeControls();
    runGuarded([this] { FormCreate(); });
}

void TLoginForm::makeControls()
{
    AccountGB = new QGroupBox(QStringLiteral("Выбор учётной записи"), this);
    AccountGB->setGeometry(4, 2, 205, 76);

    Image01 = new QLabel(AccountGB);
    Image01->setGeometry(8, 20, 48, 48);
    Image01->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image01->setAccessibleName(QStringLiteral("Рисунок учётной записи"));

    AccountCB = new QComboBox(AccountGB);
    AccountCB->setAccessibleName(QStringLiteral("Учётная запись"));
    AccountCB->setGeometry(62, 18, 136, 22);
    QFont bold = AccountCB->font();
    bold.setBold(true);
    AccountCB->setFont(bold);
    for (const Account& a : accounts)
        AccountCB->addItem(a.displayText);
    AccountCB->setCurrentIndex(0);

    Label01 = new QLabel(AccountGB);
    Label01->setGeometry(62, 42, 136, 15);
    Label01->setWordWrap(true); // a longer line than the shipped ones wraps
    Label02 = new QLabel(AccountGB);
    Label02->setGeometry(62, 57, 136, 15);

    Label03 = new QLabel(QStringLiteral("&Пароль"), this);
    Label03->setGeometry(8, 86, 44, 16);

    PasswordE = new QLineEdit(this);
    PasswordE->setGeometry(54, 84, 126, 21);
    PasswordE->setEchoMode(QLineEdit::Password);
    PasswordE->setMaxLength(30);
    PasswordE->setAccessibleName(QStringLiteral("Пароль"));
    PasswordE->setAccessibleDescription(QStringLiteral("Enter — войти в систему"));
    // The buddy makes the label's Alt+П mnemonic move the focus to the password box.
    Label03->setBuddy(PasswordE);
    // Flat, and every character shown as "*".
    PasswordE->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid palette(mid); lineedit-password-character: 42; }"));

    OKB = new QToolButton(this);
    OKB->setGeometry(184, 83, 24, 23);
    OKB->setAutoRaise(true);
    OKB->setIcon(pictures::sharpIcon([](qreal ratio) { return pictures::loginPicture(16, ratio); }));
    OKB->setToolTip(QStringLiteral("Войти в систему"));
    OKB->setAccessibleName(QStringLiteral("Войти в систему"));
    // Without focus of its own, the button leaves the caret in the password box when it is
    // clicked.
    OKB->setFocusPolicy(Qt::NoFocus);

    setTabOrder(AccountCB, PasswordE);

    // The activated signal comes only from a choice made by the user, also when the same account
    // is picked again, so that too empties the password box.
    connect(AccountCB, &QComboBox::activated, this, guard(this, &TLoginForm::AccountCBSelect));
    connect(OKB, &QToolButton::clicked, this, guard(this, &TLoginForm::OKBClick));

    // Key preview: the dialog sees key presses before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void TLoginForm::FormCreate()
{
    const SettingsFile settings = SettingsFile::open(configFileName());
    const QString section = QStringLiteral("Profiles");
    const QString na = QStringLiteral("N/A");
    const QString folder = settings.ReadText(section, QStringLiteral("Folder"), na);
    const QString adminFile = settings.ReadText(section, QStringLiteral("AdminFile"), na);
    const QString userFile = settings.ReadText(section, QStringLiteral("UserFile"), na);
    // The parts are joined without a separator, so Folder has to end with its own slash: "/pics/"
    // and "admin.bmp" give "/pics/admin.bmp".
    AdminPicture = folder + adminFile;
    UserPicture = folder + userFile;
}

void TLoginForm::FormShow()
{
    ShowAccountProfile(AccountCB->currentIndex());
}

void TLoginForm::AccountCBSelect()
{
    ShowAccountProfile(AccountCB->currentIndex());
}

void TLoginForm::OKBClick()
{
    // A combo box without a selection gives -1, and the dialog then stays open. Otherwise it ends
    // with 11 or 12, which tells the caller which account was picked.
    const int index = AccountCB->currentIndex();
    if (index >= 0 && index < AccountCount)
        done(accounts[index].result);
}

void TLoginForm::ShowAccountProfile(int index)
{
    // An index out of range leaves the picture and the texts as they are, but the password is
    // still cleared and focused below.
    if (index >= 0 && index < AccountCount) {
        Image01->setPixmap(loadPicture(index == 0 ? AdminPicture : UserPicture));
        Label01->setText(accounts[index].firstLine);
        Label02->setText(accounts[index].secondLine);
        fitText(Label01);
        // The focus goes straight to the password: a screen reader hears the account there.
        PasswordE->setAccessibleDescription(
            QStringLiteral("Учётная запись: %1. Enter — войти в систему").arg(accounts[index].displayText));
    }
    PasswordE->clear();
    PasswordE->setFocus();
}

void TLoginForm::reject()
{
    // QDialog's own reject would end with 0; this gives the same 2 as the Escape handlers below.
    done(2);
}

void TLoginForm::setVisible(bool visible)
{
    // AccountCB doubles as the sign that the controls exist. They must be made before
    // QDialog::setVisible, because the show event it causes reads them.
    if (visible && !AccountCB)
        makeControls();
    if (visible)
        centreOnDesktop(this);
    QDialog::setVisible(visible);
}

void TLoginForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Skipping them keeps a half-typed password.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TLoginForm::keyPressEvent(QKeyEvent* event)
{
    // Covers keys that reach the dialog itself; those pressed in a control pass through
    // eventFilter first.
    if (event->key() == Qt::Key_Escape) {
        done(2);
        return;
    }
    // Enter outside the password box does nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TLoginForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            done(2);
            return true;
        }
        // Clicking the button in code takes the same guarded path to OKBClick as the mouse does.
        // Returning true stops the key here, so the line edit never sees it.
        if (watched == PasswordE && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            OKB->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tarvela
