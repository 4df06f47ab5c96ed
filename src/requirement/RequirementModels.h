#pragma once

#include "requirement/Requirement.h"

#include <QAbstractTableModel>

namespace tarvela {

// The plan as a table: ID, class, name and the quantity to build.
class PlanModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        IdColumn,
        ClassColumn,
        NameColumn,
        QuantityColumn,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    void setLines(QList<PlanLine> lines);
    const QList<PlanLine>& lines() const { return m_lines; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<PlanLine> m_lines;
};

// The requirement as a table: ID, class, name, the total, then the share of
// each plan line ("101 × 5"); the total lines of the classes in bold.
class RequirementModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        IdColumn,
        ClassColumn,
        NameColumn,
        TotalColumn,
        FirstShareColumn
    };

    using QAbstractTableModel::QAbstractTableModel;

    // The rows and the plan they were computed for (its lines name the share columns).
    void setRequirement(QList<RequirementRow> rows, QList<PlanLine> plan);
    const QList<RequirementRow>& rows() const { return m_rows; }
    const QList<PlanLine>& plan() const { return m_plan; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<RequirementRow> m_rows;
    QList<PlanLine> m_plan;
};

// The sources of one requirement line as a table: the plan line, the path and
// the quantity along it.
class SourceModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setSources(QList<RequirementSource> sources, QList<PlanLine> plan);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<RequirementSource> m_sources;
    QList<PlanLine> m_plan;
};

// A plan line's caption: "101 «Осциллограф» × 5".
QString planLineText(const PlanLine& line);

} // namespace tarvela
