#pragma once

#include <QDialog>
#include <QLabel>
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
    explicit TAboutForm(QWidget* parent = nullptr);

    void setVisible(bool visible) override;
    // The close box and every other way of dismissing the box give Cancel.
    void reject() override;

    void MailLabelClick();
    void SiteLabelClick();

    QLabel* Label01;
    QFrame* Bevel01;
    QLabel* LogoI;
    QLabel* Label02;
    QLabel* Label03;
    QLabel* Label04;
    LinkLabel* MailLabel;
    LinkLabel* SiteLabel;
    QFrame* Bevel02;
    QLabel* Label05;
    QPushButton* OKB;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace tarvela
