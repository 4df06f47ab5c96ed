/*
 * Gives the tool windows their common behaviour: coming to the front, closing on Escape and
 * telling a screen reader what changed. A derived window calls addClosingRow while it builds its
 * layout, because tellReaders announces through the label made there. After a refresh it hands its
 * lines to describeForReaders and then calls tellReaders, which compares them with the lines last
 * told.
 */
#include "usage/UsageViews.h"

#include "core/Accessibility.h"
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
    // The window's description is read as it comes to the front: nothing of it is told twice.
    m_opening = true;
    show();
    raise();
    activateWindow();
    FirstFailure failure;
    // A failure of the reading is held back until the opening flag is down and the lines are noted
    // as told; only then is it reported.
    failure.run(read);
    m_opening = false;
    m_told = m_described;
    if (const std::exception_ptr error = failure.take())
        reportError(error);
    // The box has handed the focus back to the window it was shown over.
    raise();
    activateWindow();
}

void ToolWindow::describeForReaders(const QStringList& lines)
{
    m_described.clear();
    QStringList said;
    for (const QString& line : lines) {
        // An empty line keeps its place in the list though it is left out of the description, so
        // that tellReaders compares like with like by position.
        m_described.append(line.isEmpty() || line.endsWith(u'.') ? line : line + u'.');
        if (!line.isEmpty())
            said.append(m_described.last());
    }
    setAccessibleDescription(said.join(u' '));
}

void ToolWindow::tellReaders()
{
    if (m_opening)
        return;
    // The lines below a changed one are about what changed too (the summary of another mechanism).
    qsizetype first = 0;
    while (first < m_described.size() && first < m_told.size() && m_told[first] == m_described[first])
        ++first;
    QStringList changed;
    // With a heading and a summary, a changed heading gives first = 0 and both are told; a changed
    // summary gives 1 and it is told alone. When nothing changed, first is 2 and qMin brings it
    // back to 1, the summary. An empty list gives -1 and the loop doesn't run.
    for (qsizetype i = qMin(first, m_described.size() - 1); i >= 0 && i < m_described.size(); ++i)
        if (!m_described[i].isEmpty())
            changed.append(m_described[i]);
    m_told = m_described;
    if (isVisible())
        announce(SummaryL, changed.join(u' '));
}

void ToolWindow::addClosingRow(QBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    SummaryL = new QLabel(this);
    SummaryL->setObjectName(u"SummaryL"_s);
    // Read when it changes, not as the window shows: the window's description says it then.
    makeAnnouncing(SummaryL, AnnouncedWhen::Told);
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
    // Centred before the base class shows it, and once only, so a window the user has moved
    // reopens where it was left.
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
    // Overrides the width set above for this column.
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
