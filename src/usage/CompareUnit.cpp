/*
 * Builds the window that compares two mechanisms and fills it from the database. The caller sets
 * the mechanisms, and optionally a moment for each side, which updates only the captions and
 * title; the table changes when RefreshCompare runs. That method reads both full compositions, has
 * them compared, and passes the rows to the model and the counts to the summary line. The mode box
 * triggers a new read, while the differences box only filters rows the model already holds. Errors
 * from reading leave RefreshCompare as exceptions, so whoever calls it has to handle them.
 */
#include "usage/CompareUnit.h"

#include "browser/StructureRows.h"
#include "core/Error.h"
#include "core/ErrorDisplay.h"
#include "core/WaitCursor.h"
#include "data/DataUnit.h"
#include "usage/Compare.h"
#include "usage/UsageModels.h"
#include "usage/UsageReading.h"
#include "usage/UsageUnit.h"
#include "usage/UsageViews.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvela {

// The width is measured with the metrics passed in, so it follows the table's font; the 12 added
// pixels do not scale with it.
int nameColumnMinimum(const QFontMetrics& metrics)
{
    // Thirty letters of a typical name, with the cell's margins.
    return metrics.horizontalAdvance(u"Плата процессорная в сборе ПП-"_s) + 12;
}

TCompareForm::TCompareForm(Connection& connection, QWidget* parent)
    : ToolWindow(parent), m_connection(connection)
{
    setObjectName(u"CompareForm"_s);
    setWindowTitle(u"Сравнение составов"_s);
    resize(660, 470);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    auto* head = new QGridLayout;
    head->setHorizontalSpacing(6);
    head->setVerticalSpacing(3);
    FirstCaptionL = new QLabel(u"Первый:"_s, this);
    FirstL = new QLabel(this);
    FirstL->setObjectName(u"FirstL"_s);
    // Mechanism names are data: as plain text, a name containing characters such as < or & is
    // shown literally instead of being interpreted as markup.
    FirstL->setTextFormat(Qt::PlainText);
    FirstL->setAccessibleName(u"Первый механизм"_s);
    SecondCaptionL = new QLabel(u"Второй:"_s, this);
    SecondL = new QLabel(this);
    SecondL->setObjectName(u"SecondL"_s);
    SecondL->setTextFormat(Qt::PlainText);
    SecondL->setAccessibleName(u"Второй механизм"_s);
    ChooseB = new QPushButton(u"&Сравнить с..."_s, this);
    ChooseB->setObjectName(u"ChooseB"_s);
    ChooseB->setAccessibleName(u"Сравнить с другим механизмом"_s);
    ChooseB->setAutoDefault(false);
    head->addWidget(FirstCaptionL, 0, 0);
    head->addWidget(FirstL, 0, 1);
    head->addWidget(SecondCaptionL, 1, 0);
    head->addWidget(SecondL, 1, 1);
    MomentB = new QPushButton(u"На &дату..."_s, this);
    MomentB->setObjectName(u"MomentB"_s);
    MomentB->setAccessibleName(u"Сравнить составы на даты"_s);
    MomentB->setAutoDefault(false);
    head->addWidget(MomentB, 0, 2);
    head->addWidget(ChooseB, 1, 2);
    head->setColumnStretch(1, 1);
    layout->addLayout(head);

    auto* options = new QHBoxLayout;
    ModeL = new QLabel(u"&Режим:"_s, this);
    ModeCB = new QComboBox(this);
    ModeCB->setObjectName(u"ModeCB"_s);
    // The order of the items matters: tillMaterials() goes by the index, with 1 meaning down to
    // parts.
    ModeCB->addItems({u"До материалов"_s, u"До деталей"_s});
    ModeCB->setAccessibleName(u"Режим"_s);
    ModeL->setBuddy(ModeCB);
    OnlyDiffCB = new QCheckBox(u"&Только различия"_s, this);
    OnlyDiffCB->setObjectName(u"OnlyDiffCB"_s);
    OnlyDiffCB->setAccessibleName(u"Только различия"_s);
    options->addWidget(ModeL);
    options->addWidget(ModeCB);
    options->addSpacing(12);
    options->addWidget(OnlyDiffCB);
    options->addStretch(1);
    layout->addLayout(options);

    Model = new CompareModel(this);
    CompareSG = makeTable(Model, {40, 58, 0, 64, 64, 58, 125}, CompareModel::NameColumn, this);
    CompareSG->setObjectName(u"CompareSG"_s);
    CompareSG->setAccessibleName(u"Сравнение составов"_s);
    CompareSG->setAccessibleDescription(
        u"Составляющие обоих механизмов: количество в первом и во втором, разница и изменение"_s);
    layout->addWidget(CompareSG, 1);
    // The name column takes the room first, and never less than 30 characters:
    // the window is never narrower than the other columns and those.
    int others = 0;
    // The name column is skipped because its share is added separately from the font. If the view
    // keeps the widths given to makeTable, others comes to 40 + 58 + 64 + 64 + 58 + 125 = 409
    // pixels.
    for (int column = 0; column < Model->columnCount(); ++column)
        if (column != CompareModel::NameColumn)
            others += CompareSG->columnWidth(column);
    // Both side borders, plus room for a vertical scroll bar, so that a long list showing one does
    // not eat into the name column's minimum.
    const int frame =
        2 * CompareSG->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The larger of the two wins: the layout's own hint covers the captions, buttons and options,
    // the sum covers the table.
    setMinimumWidth(std::max(minimumSizeHint().width(), layout->contentsMargins().left() + others +
                                                            nameColumnMinimum(CompareSG->fontMetrics()) +
                                                            frame + layout->contentsMargins().right()));

    addClosingRow(layout);

    // The calls form a chain, each starting from the widget the previous one ended with; a new
    // control has to be linked in between its neighbours.
    setTabOrder(MomentB, ChooseB);
    setTabOrder(ChooseB, ModeCB);
    setTabOrder(ModeCB, OnlyDiffCB);
    setTabOrder(OnlyDiffCB, CompareSG);
    setTabOrder(CompareSG, CloseB);

    connect(ChooseB, &QPushButton::clicked, this, &TCompareForm::chooseRequested);
    connect(MomentB, &QPushButton::clicked, this, &TCompareForm::momentRequested);
    // activated comes only from the user's choice, so setting the index from code does not read
    // the database. The slot is wrapped in guard because RefreshCompare can throw, and an
    // exception must not escape into Qt's event loop.
    connect(ModeCB, &QComboBox::activated, this, guard(this, &TCompareForm::RefreshCompare));
    // Filtering needs no guard or wait cursor, since it works on rows already in memory.
    connect(OnlyDiffCB, &QCheckBox::toggled, this, [this](bool only) { Model->setOnlyDifferences(only); });
}

// Leaves the table and summary as they were, so a RefreshCompare has to follow for them to match
// the new captions. When moments are set, the captions themselves read the database.
void TCompareForm::setMechanisms(const TData& first, const TData& second)
{
    m_first = first;
    m_second = second;
    showCaptions();
}

// An empty optional means the present state for that side; the two sides are independent, so a
// past composition can be compared with the current one.
void TCompareForm::setMoments(const std::optional<QDateTime>& first, const std::optional<QDateTime>& second)
{
    m_firstMoment = first;
    m_secondMoment = second;
    showCaptions();
}

// Rebuilds both captions, the accessible description and the title from the four stored optionals.
// Called by both setters, so either may come first; a side without a mechanism gets an empty
// caption.
void TCompareForm::showCaptions()
{
    const auto caption = [this](const std::optional<TData>& mechanism,
                                const std::optional<QDateTime>& moment) {
        if (!mechanism)
            return QString();
        if (!moment)
            return mechanismCaption(*mechanism);
        // Named as it was at the moment, when it was in the catalogue then.
        const std::optional<TData> then = readMechanismAt(m_connection, mechanism->ID, *moment);
        // If the mechanism was not found at that moment, its present name is used, still followed
        // by the moment.
        return mechanismCaption(then ? *then : *mechanism) + u" на "_s + momentText(*moment);
    };
    FirstL->setText(caption(m_first, m_firstMoment));
    SecondL->setText(caption(m_second, m_secondMoment));
    describe();
    // A compare at a moment says so in its title: "на 01.12.2026 10:00 и сейчас".
    if (!m_firstMoment && !m_secondMoment) {
        setWindowTitle(u"Сравнение составов"_s);
        return;
    }
    const auto when = [](const std::optional<QDateTime>& moment) {
        return moment ? u"на "_s + momentText(*moment) : u"сейчас"_s;
    };
    // Both parts go into one arg() call, which replaces the two markers in a single pass.
    setWindowTitle(u"Сравнение составов %1 и %2"_s.arg(when(m_firstMoment), when(m_secondMoment)));
}

// Collects what the labels show at the time of the call, so it has to run again after a change to
// a caption or to the summary. A side with an empty value contributes an empty string rather than
// a bare caption.
void TCompareForm::describe()
{
    const auto line = [](const QLabel* caption, const QLabel* value) {
        return value->text().isEmpty() ? QString() : caption->text() + u' ' + value->text();
    };
    describeForReaders({line(FirstCaptionL, FirstL), line(SecondCaptionL, SecondL), SummaryL->text()});
}

// Any index but 1 counts as down to materials, including -1 when nothing is selected.
bool TCompareForm::tillMaterials() const
{
    return ModeCB->currentIndex() != 1;
}

// Old results are cleared before anything is read, so rows of an earlier comparison can't stand
// under new captions if reading fails or a mechanism is not set.
void TCompareForm::RefreshCompare()
{
    Model->setRows({});
    SummaryL->clear();
    describe();
    if (!m_first || !m_second) {
        tellReaders();
        return;
    }
    WaitCursor wait;
    QList<TData> first;
    QList<TData> second;
    // Both sides are read before either is used: a failure on the second discards the first as
    // well, and no half comparison reaches the table.
    try {
        first = readFullComposition(m_connection, m_first->ID, tillMaterials(), m_firstMoment);
        second = readFullComposition(m_connection, m_second->ID, tillMaterials(), m_secondMoment);
    } catch (const Error&) {
        // The table stays empty, and says why.
        SummaryL->setText(u"Составы не прочитаны"_s);
        describe();
        // Rethrown for the caller to report; the rest of the method, including tellReaders(), is
        // skipped.
        throw;
    }
    QList<CompareRow> rows = compareCompositions(first, second);
    // Counted from the complete rows before they are moved into the model, so the summary stays
    // the same whether or not only differences are shown.
    SummaryL->setText(summaryText(summarize(rows)));
    describe();
    Model->setRows(std::move(rows));
    tellReaders();
}

} // namespace tarvela
