#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemView>

// The rows of a view, all fetched from its data set.
inline int fetchedRows(const QAbstractItemView& view)
{
    QAbstractItemModel* model = view.model();
    while (model->canFetchMore({}))
        model->fetchMore({});
    return model->rowCount();
}

// The row of a view whose first column shows a mechanism's ID; -1 when none does.
inline int rowOfId(const QAbstractItemView& view, int id)
{
    const int rows = fetchedRows(view);
    const QAbstractItemModel* model = view.model();
    for (int row = 0; row < rows; ++row)
        if (model->data(model->index(row, 0)).toInt() == id)
            return row;
    return -1;
}
