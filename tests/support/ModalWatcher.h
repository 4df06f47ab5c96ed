#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>

// Answers the modal windows that a test drives into: each time a new modal
// widget becomes active, it is recorded and the next queued action is applied
// to it. A modal widget with no action left is recorded and rejected, so a test
// never hangs on an unexpected box.
class ModalWatcher : public QObject
{
public:
    struct Seen
    {
        QString className;
        QString title;
        QString text;    // message box text; empty for other dialogs
        QString details; // what the box's "Подробности" part holds
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool expected = true;
    };
    using Action = std::function<void(QWidget*)>;

    ModalWatcher();
    ~ModalWatcher() override;

    // Queues an action for the next modal widget.
    ModalWatcher& then(Action action);
    // Common actions.
    static Action press(QMessageBox::StandardButton button);
    static Action pressEscape();
    static Action rejectDialog();
    static Action acceptDefault(); // presses Enter on the box
    // Chooses a file in a file dialog as a user does: types the name into the
    // dialog's name field and accepts (selectFile() leaves a focused field
    // alone); the dialog's title is appended to titles.
    static Action chooseFile(const QString& name, QStringList* titles = nullptr);

    // Delivers the events posted so far and those they post in turn, and the
    // timers due: a box that a view shows once the event loop runs has come
    // (and been answered) when it returns. For a box that must not come,
    // instead of waiting some time for it.
    static void processPostedEvents();

    const QList<Seen>& seen() const { return m_seen; }
    int pending() const { return int(m_actions.size()); }
    int unexpected() const;
    void clear();

private:
    void poll();

    QTimer m_timer;
    QWidget* m_current = nullptr;
    // The widgets whose action is running: a box that such an action opens
    // and answers makes its widget the active modal one again before the
    // action has ended, and that is no new showing.
    QList<QPointer<QWidget>> m_answering;
    std::deque<Action> m_actions;
    QList<Seen> m_seen;
};
