/*
 * Builds the statistics window around one pie chart and ties its context menu to the mark style
 * and the bitmap export. The mode items only set the style of Series1, whose changed signal
 * repaints the chart. The save item goes from the file dialog through bitmapFileName to
 * PieChart::saveBitmap. The save dialog and its preview label are made together on first use, so
 * code that needs either one has to call savePD() first. Escape and the close box both end the
 * window with result 2.
 */
#include "stats/StatUnit.h"

#include "core/ErrorDisplay.h"
#include "core/Pictures.h"
#include "core/WaitCursor.h"
#include "core/Windows.h"
#include "stats/ChartLogic.h"
#include "stats/PieChart.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QCompleter>
#include <QFileDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// The name field's completion list is a window of its own: Enter over it
// ends the dialog and would leave the list on screen, where it takes the next
// key pressed in the window below. It goes first, while the dialog is still
// there to take the focus back, and the dialog then hands it on as usual.
class SaveDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    // QDialog's accept() and reject() both end here, so the popups are hidden whichever way the
    // dialog is left.
    void done(int result) override
    {
        for (QCompleter* completer : findChildren<QCompleter*>())
            completer->popup()->hide();
        QFileDialog::done(result);
    }
};

} // namespace

QPixmap saveIconPixmap(qreal ratio)
{
    // A floppy disk: blue case, white label, grey shutter.
    QImage image(qRound(16 * ratio), qRound(16 * ratio), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so the drawing below stays in 16 x 16 units at any ratio: at
    // 1.5 the image has 24 x 24 pixels.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QColor(0x1B, 0x3A, 0x66));
    p.setBrush(QColor(0x2F, 0x5F, 0xA8));
    // The one-unit pen reaches a unit past the given size: units 1 to 14 are covered, leaving a
    // clear border of one. The shapes drawn without a pen fill exactly their numbers.
    p.drawRect(1, 1, 13, 13);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(4, 2, 8, 6);
    p.setBrush(QColor(0xB0, 0xB8, 0xC4));
    p.drawRect(5, 10, 6, 4);
    p.setBrush(QColor(0x2F, 0x5F, 0xA8));
    p.drawRect(9, 11, 1, 2);
    p.setPen(QColor(0x9A, 0xA4, 0xB2));
    p.drawLine(5, 4, 10, 4);
    p.drawLine(5, 6, 10, 6);
    p.end();
    return QPixmap::fromImage(image);
}

TStatForm::TStatForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(u"Статистика"_s);
    setFixedSize(436, 336);

    // Filled before the menu is built, because the save item takes its icon with at(0), which
    // needs a non-empty list.
    StatIL = {pictures::sharpIcon(saveIconPixmap)};

    StatDBC = new PieChart(this);
    StatDBC->setObjectName(u"StatDBC"_s);
    // Leaves 4 pixels at the left and top and 3 at the right and bottom: 4 + 429 = 433 of 436, and
    // 4 + 329 = 333 of 336.
    StatDBC->setGeometry(4, 4, 429, 329);
    StatDBC->setTitle(u"Общее количество механизмов"_s);
    // Without this policy the chart would not emit customContextMenuRequested, and the menu would
    // never open.
    StatDBC->setContextMenuPolicy(Qt::CustomContextMenu);
    Series1 = StatDBC->series();
    Series1->setObjectName(u"Series1"_s);
    Series1->setMarkStyle(MarkStyle::Count);

    StatPM = new QMenu(this);
    StatPM->setObjectName(u"StatPM"_s);
    Stat_ModeMI = StatPM->addMenu(u"Режим"_s);
    Stat_ModeMI->setObjectName(u"Stat_ModeMI"_s);
    Stat_ModeNumberMI = Stat_ModeMI->addAction(u"Количество"_s);
    Stat_ModeNumberMI->setObjectName(u"Stat_ModeNumberMI"_s);
    Stat_ModeNumberMI->setCheckable(true);
    // Has to agree with the style given to Series1 above, since neither is derived from the other.
    Stat_ModeNumberMI->setChecked(true);
    Stat_ModePercentMI = Stat_ModeMI->addAction(u"Проценты"_s);
    Stat_ModePercentMI->setObjectName(u"Stat_ModePercentMI"_s);
    Stat_ModePercentMI->setCheckable(true);
    // Radio items whose checked one can be unchecked, leaving neither checked.
    m_modeGroup = new QActionGroup(this);
    m_modeGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    m_modeGroup->addAction(Stat_ModeNumberMI);
    m_modeGroup->addAction(Stat_ModePercentMI);
    Stat_SaveMI = StatPM->addAction(StatIL.at(0), u"Сохранить..."_s);
    Stat_SaveMI->setObjectName(u"Stat_SaveMI"_s);

    // The position comes in the chart's coordinates, while popup() wants global ones. popup()
    // returns at once; the choice arrives later through triggered.
    connect(StatDBC, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { runGuarded([&] { StatPM->popup(StatDBC->mapToGlobal(pos)); }); });
    connect(Stat_ModeNumberMI, &QAction::triggered, this, guard(this, &TStatForm::Stat_ModeNumberMIClick));
    connect(Stat_ModePercentMI, &QAction::triggered, this, guard(this, &TStatForm::Stat_ModePercentMIClick));
    connect(Stat_SaveMI, &QAction::triggered, this, guard(this, &TStatForm::Stat_SaveMIClick));
}

QFileDialog* TStatForm::savePD()
{
    // Made at the first save: a file dialog is costly to build, and start-up
    // creates this window whether or not a chart is ever saved.
    if (SavePD)
        return SavePD;
    SavePD = new SaveDialog(this, u"Сохранить в Файл"_s);
    SavePD->setObjectName(u"SavePD"_s);
    // The completers that SaveDialog hides and the grid that takes the preview belong to Qt's own
    // dialog, so the native one is ruled out before layout() is asked for.
    SavePD->setOption(QFileDialog::DontUseNativeDialog);
    // An existing name is accepted without a question, and saveBitmap then replaces that file.
    SavePD->setOption(QFileDialog::DontConfirmOverwrite);
    SavePD->setAcceptMode(QFileDialog::AcceptSave);
    SavePD->setFileMode(QFileDialog::AnyFile);
    SavePD->setNameFilter(u"Bitmaps (*.bmp)"_s);
    SavePD->setSizeGripEnabled(true);
    // A picture dialog shows the picture under the cursor beside the list.
    m_savePreview = new QLabel(SavePD);
    m_savePreview->setObjectName(u"SavePreview"_s);
    m_savePreview->setFixedSize(160, 160);
    m_savePreview->setAlignment(Qt::AlignCenter);
    m_savePreview->setFrameShape(QFrame::StyledPanel);
    // columnCount() is one past the last column, so in a grid of three columns (0 to 2) the label
    // opens column 3 and displaces nothing.
    if (auto* grid = qobject_cast<QGridLayout*>(SavePD->layout()))
        grid->addWidget(m_savePreview, 1, grid->columnCount(), 1, 1, Qt::AlignTop);
    connect(SavePD, &QFileDialog::currentChanged, this,
            [this](const QString& path) { runGuarded([&] { SavePDSelectionChange(path); }); });
    return SavePD;
}

// triggered also comes when a click unchecks the item. The style is then left alone, so the marks
// go on showing counts with neither item checked.
void TStatForm::Stat_ModeNumberMIClick()
{
    if (Stat_ModeNumberMI->isChecked())
        Series1->setMarkStyle(MarkStyle::Count);
}

void TStatForm::Stat_ModePercentMIClick()
{
    if (Stat_ModePercentMI->isChecked())
        Series1->setMarkStyle(MarkStyle::Percent);
}

void TStatForm::Stat_SaveMIClick()
{
    // savePD() also sets SavePD, which is why the member can be used directly below.
    if (savePD()->exec() != QDialog::Accepted)
        return;
    const QStringList chosen = SavePD->selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    // "chart" becomes "chart.bmp" and "chart.bmp" stays, but "chart.BMP" becomes "chart.BMP.bmp",
    // as the test is case-sensitive.
    const QString fileName = bitmapFileName(chosen.first());
    WaitCursor wait;
    // Throws when the picture cannot be written; the exception leaves this method for the guard
    // that wraps the slot.
    StatDBC->saveBitmap(fileName);
}

void TStatForm::SavePDSelectionChange(const QString& path)
{
    QImageReader reader(path);
    // Only the size is asked for here, before any decoding. Folders and files that are not
    // pictures give an invalid size and empty the preview.
    QSize size = reader.canRead() ? reader.size() : QSize();
    if (!size.isValid()) {
        m_savePreview->clear();
        return;
    }
    const QSize room = m_savePreview->contentsRect().size();
    // Pictures are only ever scaled down. If the room were 156 x 156, a 312 x 200 picture would
    // become 156 x 100, while a 32 x 32 one would keep its size.
    if (size.width() > room.width() || size.height() > room.height())
        size.scale(room, Qt::KeepAspectRatio);
    // Must come before read(), which then delivers the picture at its final size.
    reader.setScaledSize(size);
    const QImage image = reader.read();
    // A file with a readable header can still fail to decode.
    if (image.isNull())
        m_savePreview->clear();
    else
        m_savePreview->setPixmap(QPixmap::fromImage(image));
}

void TStatForm::FormKeyPress(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        done(2);
        return;
    }
    // Other keys keep the usual dialog handling.
    QDialog::keyPressEvent(event);
}

// QDialog's close event calls reject(), whose base version would end the window with 0 instead of
// 2.
void TStatForm::reject()
{
    done(2);
}

void TStatForm::keyPressEvent(QKeyEvent* event)
{
    runGuarded([&] { FormKeyPress(event); });
}

// Centres at each show event, so a window opened again does not stay where it was last moved.
void TStatForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centreOnDesktop(this);
}

} // namespace tarvela
