#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>

// A tree model as indented captions (two blanks a level), in pre-order.
inline void appendTreeLines(const QAbstractItemModel& m, const QModelIndex& parent, int depth,
                            QStringList& out)
{
    for (int r = 0; r < m.rowCount(parent); ++r) {
        const QModelIndex i = m.index(r, 0, parent);
        out.append(QString(depth * 2, u' ') + m.data(i).toString());
        appendTreeLines(m, i, depth + 1, out);
    }
}

inline QStringList treeLines(const QAbstractItemModel& m)
{
    QStringList lines;
    appendTreeLines(m, {}, 0, lines);
    return lines;
}
