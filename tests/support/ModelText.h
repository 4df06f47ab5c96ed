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

// A table model's rows, each as its cells' display texts joined by '|'.
inline QStringList tableRows(const QAbstractItemModel& m)
{
    QStringList rows;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList values;
        for (int c = 0; c < m.columnCount(); ++c)
            values.append(m.data(m.index(r, c)).toString());
        rows.append(values.join(u'|'));
    }
    return rows;
}
