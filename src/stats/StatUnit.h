#pragma once

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPixmap>

class QAction;
class QActionGroup;
class QFileDialog;
class QKeyEvent;
class QLabel;
class QMenu;

namespace tarvela {

class PieChart;
class PieSeries;

// The 16 x 16 picture of the save command, drawn for a device pixel ratio.
QPixmap saveIconPixmap(qreal ratio = 1.0);

// The statistics window: a 3-D pie of the mechanisms registered per class,
// with marks in counts or percentages and an export as a BMP picture. The
// statistics command fills Series1 and calls exec(); Escape and the close
// box end it with 2.
class TStatForm : public QDialog
{
    Q_OBJECT

public:
    explicit TStatForm(QWidget* parent = nullptr);

    PieChart* StatDBC;
    PieSeries* Series1; // the one series of StatDBC
    QMenu* StatPM;
    QMenu* Stat_ModeMI;
    QAction* Stat_ModeNumberMI;
    QAction* Stat_ModePercentMI;
    QAction* Stat_SaveMI;
    QList<QIcon> StatIL;
    QFileDialog* SavePD = nullptr; // made by savePD() at the first save
    QFileDialog* savePD();

    void Stat_ModeNumberMIClick();
    void Stat_ModePercentMIClick();
    void Stat_SaveMIClick();
    void FormKeyPress(QKeyEvent* event);
    // Shows the picture that the save dialog's cursor is on, scaled down to fit.
    void SavePDSelectionChange(const QString& path);
    QLabel* savePreview()
    {
        savePD();
        return m_savePreview;
    }

    // The close box ends the window with 2 (Cancel), as Escape does.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QActionGroup* m_modeGroup;
    QLabel* m_savePreview = nullptr;
};

} // namespace tarvela
