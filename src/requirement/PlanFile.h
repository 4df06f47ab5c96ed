#pragma once

#include "requirement/Requirement.h"

namespace tarvela {

class Connection;
struct SourceTable;

// A plan as a file holds it, in the layout the plan's export writes: a header
// row naming the columns "ID" and "Кол-во" (or "Количество"; other columns,
// such as the class and the name, are left alone), the lines above it (an
// export's title) skipped, then one line per plan line. So a plan made in a
// spreadsheet opens as well. Every line needs the ID of a mechanism of the
// catalogue and a quantity, a whole number from 1; a mechanism on several
// lines gets their sum. Class and name come from the catalogue. Throws Error
// listing every bad line with its number: no plan is given half.
QList<PlanLine> readPlan(Connection& connection, const SourceTable& table, const QString& fileName);

// Reads a CSV file (UTF-8 or Windows-1251, the separator found from the file)
// or an XLSX workbook's first sheet, by the name's extension.
QList<PlanLine> readPlanFile(Connection& connection, const QString& fileName);

} // namespace tarvela
