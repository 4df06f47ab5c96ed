#pragma once

#include "browser/StructureTree.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAction;

namespace tarvela {

class Connection;
class Dataset;
class TMainDM;

// The structure tree's options as another window follows them (the
// where-used tree): the option items, of which a toggled one changes them,
// the caption fields marked, and whether quantities are relative.
struct StructureTreeOptions
{
    QList<QAction*> items;
    std::function<CaptionFields()> captionFields;
    std::function<bool()> relative;
};

// The current mechanism of the list, as the root of its structure (quantity
// 1); none without a current row, and none for a new row not stored yet.
std::optional<TData> selectedMechanism(const TMainDM& dm);

// A mechanism as it stood at a moment, read in the connection's transaction:
// its class and name then (quantity 1); none when it was not in the
// catalogue then.
std::optional<TData> readMechanismAt(Connection& connection, qint32 id, const QDateTime& moment);

// The current mechanism as the structure views show it: at the moment they
// show (TMainDM::structureMoment), with the class and name it had then, or
// today's when it was not in the catalogue yet; otherwise selectedMechanism.
std::optional<TData> shownMechanism(const TMainDM& dm);

// Reads the rows of the open tree query by position for the tree builder.
class QueryTreeRows : public TreeRowSource
{
public:
    explicit QueryTreeRows(Dataset& query);
    bool atEnd() const override;
    qint32 parentId() const override;
    TData record() const override;
    // A failure to fetch does not stop the reading: the rows fetched before
    // it come to the end, and failure() tells it then.
    void next() override;
    std::exception_ptr failure() const { return m_failure; }

private:
    QString classWord(const char* row) const;
    QString name(qint32 id, const char* row) const;
    Dataset& m_query;
    std::exception_ptr m_failure;
    mutable QList<std::pair<QByteArray, QString>> m_classes; // the few class words, decoded once
    // Names met before, in slots chosen by identifier: a shared constituent (a
    // standard part, a material) recurs all over a breakdown, and its name is
    // decoded and stored once for all its nodes.
    struct NameSlot
    {
        qint32 id = 0;
        bool used = false;
        QByteArray raw;
        QString text;
    };
    mutable std::vector<NameSlot> m_names;
};

} // namespace tarvela
