/*
 * A 5 ms timer looks for the active modal widget and answers it. This works while the test is
 * blocked in a dialog's exec(), because the nested event loop still fires timers. poll() records
 * the widget, takes the front of the action queue or falls back to rejection, and runs that from a
 * second, zero-delay timer. Actions must therefore be queued before the call that opens the
 * window.
 */
#include "support/ModalWatcher.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

ModalWatcher::ModalWatcher()
{
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &ModalWatcher::poll);
    m_timer.start();
}

ModalWatcher::~ModalWatcher() = default;

void ModalWatcher::processPostedEvents()
{
    // Each round delivers what the round before posted; the bound only keeps
    // a handler that posts itself for ever from hanging the test.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // processEvents() returns false once a round finds nothing to do, which ends the loop early;
    // AllEvents alone does not wait for new events.
    for (int round = 0; round < 100 && dispatcher->processEvents(QEventLoop::AllEvents); ++round) {
    }
}

ModalWatcher& ModalWatcher::then(Action action)
{
    m_actions.push_back(std::move(action));
    return *this;
}

ModalWatcher::Action ModalWatcher::press(QMessageBox::StandardButton button)
{
    return [button](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // A box without this button, or a dialog of another kind, is rejected instead, so the
        // blocked test goes on.
        if (box && box->button(button))
            box->button(button)->click();
        else if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
    };
}

ModalWatcher::Action ModalWatcher::pressEscape()
{
    return [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); };
}

ModalWatcher::Action ModalWatcher::rejectDialog()
{
    return [](QWidget* w) {
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->close();
    };
}

ModalWatcher::Action ModalWatcher::acceptDefault()
{
    return [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); };
}

ModalWatcher::Action ModalWatcher::chooseFile(const QString& name, QStringList* titles)
{
    return [name, titles](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) {
            w->close();
            return;
        }
        if (titles)
            titles->append(dialog->windowTitle());
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(name);
        else
            dialog->selectFile(name);
        // accept() is protected in QFileDialog but public in QDialog; being virtual, the call
        // still runs QFileDialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    };
}

int ModalWatcher::unexpected() const
{
    int n = 0;
    for (const Seen& s : m_seen)
        n += s.expected ? 0 : 1;
    return n;
}

void ModalWatcher::clear()
{
    m_seen.clear();
    m_actions.clear();
}

void ModalWatcher::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    // m_current holds one widget only and is null again after an inner box is answered;
    // m_answering then still keeps the outer window, whose action goes on, from being recorded
    // twice.
    if (!modal || modal == m_current || !modal->isVisible() || m_answering.contains(modal))
        return;
    m_current = modal;
    Seen seen;
    seen.className = QString::fromLatin1(modal->metaObject()->className());
    seen.title = modal->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen.text = box->text();
        seen.details = box->detailedText();
        seen.icon = box->icon();
    }
    seen.expected = !m_actions.empty();
    m_seen.append(seen);
    Action action = seen.expected ? std::move(m_actions.front()) : rejectDialog();
    if (seen.expected)
        m_actions.pop_front();
    QPointer<QWidget> guard(modal);
    // Let the window finish showing before it is answered.
    QTimer::singleShot(0, modal, [this, guard, action] {
        if (guard) {
            m_answering.append(guard);
            action(guard.data());
            // If the action destroyed the window, guard and its entry are both null by now, so
            // they still match and the entry goes.
            m_answering.removeOne(guard);
        }
        m_current = nullptr;
    });
}
