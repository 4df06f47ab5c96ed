#pragma once

#include "core/Windows.h"

#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QUrl>

class QFrame;
class QPushButton;

namespace tarvela {

// The maker's texts of the about box, from the build settings.
namespace about {
QString productName();
QString buildText();
QString rightsNotice();
QString author();
QString makerMail();
QString makerSite();
// What the links hand to the desktop shell.
QUrl mailUrl();
QUrl siteUrl();
// The program's logo, compiled in: the about box's picture and the windows' icon.
QPixmap logo();
} // namespace about

// A label that behaves as a link: blue, underlined, hand pointer; a left click
// (press and release over it) emits clicked().
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};

// The about box: product, build, maker and the maker's mail and web links.
// exec() gives 1 (OK button) or 2 (Escape, close box).
class TAboutForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutForm(QWidget* parent = nullptr, Controls controls = Controls::Now);

    void setVisible(bool visible) override;
    // The close box and every other way of dismissing the box give Cancel.
    void reject() override;

    void MailLabelClick();
    void SiteLabelClick();

    // Null until the controls are made (see Controls).
    QLabel* Label01 = nullptr;
    QFrame* Bevel01 = nullptr;
    QLabel* LogoI = nullptr;
    QLabel* Label02 = nullptr;
    QLabel* Label03 = nullptr;
    QLabel* Label04 = nullptr;
    LinkLabel* MailLabel = nullptr;
    LinkLabel* SiteLabel = nullptr;
    QFrame* Bevel02 = nullptr;
    QLabel* Label05 = nullptr;
    QPushButton* OKB = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void makeControls();
};

} // namespace tarvela
