#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QWidget;

namespace tarvela {

class TMainDM;

// "Импорт состава..." (Ctrl+I; the application puts it at the end of the
// mechanism grid's menu), for
// the administrator only: a CSV file or an XLSX workbook is read, its columns
// mapped, every row checked (the problems listed, nothing stored), the change
// previewed, and, once confirmed, stored in one durable change.
class ImportCommands : public QObject
{
    Q_OBJECT

public:
    ImportCommands(QWidget* mainWindow, TMainDM& dm);

    QAction* ImportMI;

    // Asks for the file, then imports it.
    void ImportMIClick();
    // The import of one file, from the mapping dialog on; returns whether it stored anything.
    bool importFile(const QString& fileName);

private:
    void updateCommand();
    QWidget* window() const;

    QPointer<TMainDM> m_dm;
};

} // namespace tarvela
