#pragma once

#include "core/Windows.h"

#include <QDialog>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace tarvela {

class SettingsFile;

// The tip store: filled once when the dialog is created.
struct TTips
{
    quint8 Number = 0;       // count of tips, the low 8 bits of the "Number" setting
    bool IsAutoShow = false; // whether the dialog opens by itself at start-up
    QStringList Texts;       // Number entries; entry 0 comes from section Tip01
    quint8 Current = 0;      // index in Texts of the tip on show
};

// Decimal text of value, with "0" prepended while it is shorter than width.
QString ZeroPadInt(qint32 value, quint8 width);
// The section of tip n (1-based): Tip01 ... Tip99, Tip100 ...
QString tipSectionName(int n);
// Reads the store from a settings copy: IsAutoShow, Number (low 8 bits), the texts.
TTips LoadTips(const SettingsFile& settings);
// Shown instead of a tip when there are none.
QString noTipsText();

// The tip-of-the-day dialog. exec() gives 1 (OK) or 2 (Escape, close box).
class TTipForm : public QDialog
{
    Q_OBJECT

public:
    explicit TTipForm(QWidget* parent = nullptr, Controls controls = Controls::Now);

    const TTips& tips() const { return Tips; }

    void ShowTip(quint8 index);

    void FormCreate();
    void FormShow();
    void NextBClick();
    void OKBClick();
    // Key preview: true when the key was handled here and must not reach the control.
    bool FormKeyPress(QKeyEvent* event);

    void setVisible(bool visible) override;
    // The close box (and any other dismissal) gives Cancel.
    void reject() override;

    // Null until the controls are made (see Controls).
    QLabel* Image01 = nullptr;
    QLabel* Label01 = nullptr;
    QLabel* TipST = nullptr;
    QPushButton* NextB = nullptr;
    QPushButton* OKB = nullptr;
    QCheckBox* IsAutoShowCB = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void makeControls();

    TTips Tips;
    QRandomGenerator m_random;
};

} // namespace tarvela
