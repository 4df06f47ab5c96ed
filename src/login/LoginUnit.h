#pragma once

#include "core/Windows.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tarvela {

// Modal results of the login dialog besides OK (1) and Cancel (2).
inline constexpr int mrAdminLogin = 11;
inline constexpr int mrUserLogin = 12;

struct Account
{
    QString displayText; // also the login name sent to the database
    int result;
    QString firstLine;
    QString secondLine;
};
// The two fixed accounts, administrator first.
const Account& account(int index);
inline constexpr int AccountCount = 2;

// The login dialog: pick one of the two accounts, see its picture and lines,
// type the password; only Enter in the password box logs in.
class TLoginForm : public QDialog
{
    Q_OBJECT

public:
    explicit TLoginForm(QWidget* parent = nullptr, Controls controls = Controls::Now);

    // Null until the controls are made (see Controls).
    QGroupBox* AccountGB = nullptr;
    QLabel* Image01 = nullptr;
    QComboBox* AccountCB = nullptr;
    QLabel* Label01 = nullptr;
    QLabel* Label02 = nullptr;
    QLabel* Label03 = nullptr;
    QLineEdit* PasswordE = nullptr;
    QToolButton* OKB = nullptr;

    // Built once, when the dialog is created: folder and file name joined as they stand.
    QString AdminPicture;
    QString UserPicture;

    void FormCreate();
    void FormShow();
    void AccountCBSelect();
    void OKBClick();
    void ShowAccountProfile(int index);

    // Escape and the close box give Cancel.
    void reject() override;
    // Centred on the desktop at every showing.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeControls();
};

} // namespace tarvela
