#pragma once

#include "data/Connection.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <utility>

namespace tarvela {

class TMainDM;

// Undo and redo of the change groups this desktop has made in this run, newest
// first, any number of steps. A group is taken back as new changes, which the
// journal records as a group of their own: the rows it inserted are deleted,
// those it deleted inserted again, those it updated set back, all in one
// durable change. When another connection has changed any of the same rows
// since (the journal as committed up to now says so), the undo is refused
// with who and when, and nothing is changed. Redo takes back the undo. A new
// change of this desktop ends what can be redone. Only the administrator's
// account may undo (CatalogueEditor's rule).
class ChangeUndo : public QObject
{
    Q_OBJECT

public:
    explicit ChangeUndo(TMainDM& dm, QObject* parent = nullptr);

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    // What the next undo or redo takes back, in a few words; empty when there is none.
    QString undoLabel();
    QString redoLabel();

    // Throw Error when refused; then nothing is changed.
    void undo();
    void redo();

Q_SIGNALS:
    // What can be undone or redone has changed.
    void stacksChanged();
    // An undo or a redo has changed the catalogue (mechanisms too, or only
    // compositions): the views show it anew.
    void reverted(bool mechanisms);

private:
    struct Entry
    {
        qint64 group = 0;
        QString label;
    };
    void groupClosed(const Transaction::Group& group);
    QString label(Entry& entry);
    // Takes back one group; returns the group of the changes that did it and
    // whether mechanisms' own rows were among them.
    std::pair<qint64, bool> revert(const Entry& entry);
    void step(QList<Entry>& from, QList<Entry>& to);

    TMainDM& m_dm;
    QList<Entry> m_undo;
    QList<Entry> m_redo;
    QSet<qint64> m_own; // every group of this run, undo and redo included
    bool m_reverting = false;
    qint64 m_revertGroup = 0;
};

} // namespace tarvela
