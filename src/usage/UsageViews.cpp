#include "usage/UsageViews.h"

#include "core/Error.h"
#include "core/ErrorDisplay.h"
#include "core/Windows.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace tarvela {

ToolWindow::ToolWindow(QWidget* parent) : QWidget(parent, Qt::Window) {}

void ToolWindow::openInFront(const std::function<void()>& read)
{
    show();
    raise();
    activateWindow();
    FirstFailure failure;
    failure.run(read);
    if (const std::exception_ptr error = failure.take())
        reportError(error);
    // The box has handed the focus back to the window it was shown over.
    raise();
    activateWindow();
}

void ToolWindow::describeForReaders(const QStringList& lines)
{
    QStringList said;
    for (const QString& line : lines)
        if (!line.isEmpty())
            said.append(line.endsWith(u'.') ? line : line + u'.');
    setAccessibleDescription(said.join(u' '));
}

void ToolWindow::addClosingRow(QBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    SummaryL = new QLabel(this);
    SummaryL->setObjectName(u"SummaryL"_s);
    row->addWidget(SummaryL, 1);
    CloseB = new QPushButton(u"Закрыть"_s, this);
    CloseB->setObjectName(u"CloseB"_s);
    CloseB->setAccessibleName(u"Закрыть"_s);
    CloseB->setAutoDefault(false);
    row->addWidget(CloseB);
    layout->addLayout(row);
    connect(CloseB, &QPushButton::clicked, this, &QWidget::close);
}

void ToolWindow::setVisible(bool visible)
{
    if (visible && !isVisible() && !m_placed) {
        m_placed = true;
        centreOnDesktop(this);
    }
    QWidget::setVisible(visible);
}

void ToolWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

QTableView* makeTable(QAbstractItemModel* model, const QList<int>& widths, int stretchColumn, QWidget* parent)
{
    auto* table = new QTableView(parent);
    table->setModel(model);
    QHeaderView* top = table->horizontalHeader();
    top->setSectionsMovable(false);
    top->setHighlightSections(false);
    top->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (qsizetype i = 0; i < widths.size(); ++i)
        table->setColumnWidth(int(i), widths[i]);
    top->setSectionResizeMode(stretchColumn, QHeaderView::Stretch);
    QHeaderView* side = table->verticalHeader();
    side->hide();
    side->setSectionResizeMode(QHeaderView::Fixed);
    side->setDefaultSectionSize(table->fontMetrics().height() + 3);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setTabKeyNavigation(false);
    table->setWordWrap(false);
    table->setShowGrid(true);
    return table;
}

} // namespace tarvela
