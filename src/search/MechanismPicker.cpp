/*
 * Finds a mechanism by its ID or a part of its name and hands the chosen match to the caller.
 * Typing marks the result as out of date (m_dirty) and starts a delay; search() then fills
 * m_result, and showResult() copies it into the list row by row. chosen() maps the current row
 * back to m_result and gives nothing while the text is newer than the result. OK, Enter and a
 * double click all end in takeCurrent(), where the caller's m_taking check may keep the dialog
 * open.
 */
#include "search/MechanismPicker.h"

#include "core/Accessibility.h"
#include "core/Dialogs.h"
#include "core/ErrorDisplay.h"
#include "core/WaitCursor.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// Typing pauses this long before the server is asked.
constexpr int searchDelayMs = 250;

} // namespace

// The total counts all matches, while the list holds those fetched. With a limit of 100, a total
// of 250 and 100 fetched the text names both numbers; if the list is shorter than the limit, it
// gives the total alone.
QString matchCountText(const MechanismSearchResult& result, int shownLimit)
{
    if (result.total == 0)
        return u"Ничего не найдено"_s;
    if (result.total > result.matches.size() && result.matches.size() == shownLimit)
        return u"Найдено: %1, показаны первые %2"_s.arg(result.total).arg(shownLimit);
    return u"Найдено: %1"_s.arg(result.total);
}

MechanismPicker::MechanismPicker(Connection& connection, const QString& caption, QWidget* parent)
    : QDialog(parent), m_connection(connection)
{
    frameDialog(this, u"MechanismPicker"_s, caption, DialogSize::Fixed);
    setFixedSize(430, 320);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    SubjectL = new QLabel(this);
    SubjectL->setObjectName(u"SubjectL"_s);
    SubjectL->setTextFormat(Qt::PlainText);
    SubjectL->setWordWrap(true);
    SubjectL->hide();
    layout->addWidget(SubjectL);

    auto* searchRow = new QHBoxLayout;
    SearchL = new QLabel(u"&Искать:"_s, this);
    SearchE = new QLineEdit(this);
    SearchE->setObjectName(u"SearchE"_s);
    SearchE->setMaxLength(searchTextLimit);
    SearchE->setPlaceholderText(u"ID или часть названия"_s);
    SearchE->setAccessibleName(u"Искать"_s);
    SearchE->setAccessibleDescription(u"ID механизма или часть его названия, без учёта регистра"_s);
    SearchL->setBuddy(SearchE);
    searchRow->addWidget(SearchL);
    searchRow->addWidget(SearchE, 1);
    layout->addLayout(searchRow);

    MatchesTV = new QTreeWidget(this);
    MatchesTV->setObjectName(u"MatchesTV"_s);
    MatchesTV->setAccessibleName(u"Найденные механизмы"_s);
    MatchesTV->setColumnCount(3);
    MatchesTV->setHeaderLabels({u"ID"_s, u"Класс"_s, u"Название"_s});
    MatchesTV->setRootIsDecorated(false);
    MatchesTV->setUniformRowHeights(true);
    MatchesTV->setAllColumnsShowFocus(true);
    MatchesTV->setSelectionMode(QAbstractItemView::SingleSelection);
    MatchesTV->header()->setStretchLastSection(true);
    MatchesTV->header()->setSectionsMovable(false);
    MatchesTV->setColumnWidth(0, 56);
    MatchesTV->setColumnWidth(1, 70);
    layout->addWidget(MatchesTV, 1);

    CountL = new QLabel(this);
    CountL->setObjectName(u"CountL"_s);
    // The count is heard once typing pauses; the keyboard stays in the search
    // field, and the first match is current without the reader going there.
    makeAnnouncing(CountL);
    layout->addWidget(CountL);

    m_fields = new QFormLayout;
    m_fields->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_fields);

    // OK does not accept the dialog directly: takeCurrent() decides whether it may close.
    Buttons = okCancelButtons(this, u"OK"_s, [this] { takeCurrent(); });
    layout->addWidget(Buttons);

    m_delay = new QTimer(this);
    m_delay->setSingleShot(true);
    m_delay->setInterval(searchDelayMs);
    connect(m_delay, &QTimer::timeout, this, [this] { search(); });
    connect(SearchE, &QLineEdit::textChanged, this, [this] {
        // Set at once, not when the delay ends, so a match of the old text cannot be taken in the
        // meantime. Each further change starts the delay afresh.
        m_dirty = true;
        m_delay->start();
    });
    connect(MatchesTV, &QTreeWidget::itemActivated, this, [this] { takeCurrent(); });
    connect(MatchesTV, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
    SearchE->installEventFilter(this);
    updateButtons();
}

void MechanismPicker::addField(const QString& label, QWidget* field)
{
    auto* caption = new QLabel(label, this);
    caption->setBuddy(field);
    // A name the field already has is kept; otherwise the label serves without its mnemonic and
    // colon, "&Количество:" becoming "Количество".
    if (field->accessibleName().isEmpty())
        field->setAccessibleName(QString(label).remove(u'&').remove(u':'));
    m_fields->addRow(caption, field);
    setTabOrder(MatchesTV, field);
    setTabOrder(field, Buttons);
}

void MechanismPicker::setSubject(const QString& text)
{
    SubjectL->setText(text);
    SubjectL->setVisible(!text.isEmpty());
}

void MechanismPicker::setSearchText(const QString& text)
{
    SearchE->setText(text);
    // Setting the text starts the delay through textChanged; searching now stops it, so the server
    // is asked once.
    search();
}

void MechanismPicker::search()
{
    m_delay->stop();
    m_dirty = false;
    m_result = {};
    // Failure is assumed until findMechanisms returns: if it throws, the line that clears the flag
    // is skipped, the result stays empty and showResult() reports a search not done.
    m_failed = true;
    runGuarded([this] {
        WaitCursor wait;
        m_result = findMechanisms(m_connection, SearchE->text(), shownLimit);
        m_failed = false;
    });
    showResult();
    Q_EMIT searched();
}

void MechanismPicker::showResult()
{
    MatchesTV->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(m_result.matches.size());
    // The items must keep the order of m_result.matches, because chosen() uses the row as an index
    // into it.
    for (const MechanismMatch& m : std::as_const(m_result.matches))
        items.append(new QTreeWidgetItem({QString::number(m.id), m.className, m.name}));
    MatchesTV->addTopLevelItems(items);
    if (!items.isEmpty())
        MatchesTV->setCurrentItem(items.first());
    // A search that failed found nothing either, but says that it did not search.
    CountL->setText(m_failed ? u"Поиск не выполнен"_s : matchCountText(m_result, shownLimit));
    announce(CountL);
    updateButtons();
}

std::optional<MechanismMatch> MechanismPicker::chosen() const
{
    // Without a current item the row is -1, which gives no match, as does a row beyond the result.
    const int row = MatchesTV->currentItem() ? MatchesTV->indexOfTopLevelItem(MatchesTV->currentItem()) : -1;
    if (m_dirty || row < 0 || row >= m_result.matches.size())
        return std::nullopt;
    return m_result.matches.at(row);
}

void MechanismPicker::takeCurrent()
{
    const std::optional<MechanismMatch> match = chosen();
    if (!match)
        return;
    // With no check set the match is taken at once. With one, done starts as false, so a check
    // that throws leaves the dialog open just like one that refuses.
    bool done = !m_taking;
    if (m_taking)
        runGuarded([&] { done = m_taking(*match); });
    if (done)
        accept();
}

void MechanismPicker::updateButtons()
{
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(chosen().has_value());
}

void MechanismPicker::setVisible(bool visible)
{
    const bool opening = setVisibleCentred(this, visible);
    if (opening) {
        // On opening, the text is selected so that typing replaces a search text set beforehand.
        SearchE->setFocus();
        SearchE->selectAll();
        // On screen first, so that an error of the server shows over the dialog.
        if (m_dirty)
            search();
    }
}

bool MechanismPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SearchE && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter takes the current match of what is typed, searching first when a search is due.
            if (m_dirty)
                search();
            takeCurrent();
            // Consumed here, so that Enter does not also reach the dialog and press its default
            // button.
            return true;
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
            // The arrows move through the matches while the text keeps the focus.
            QCoreApplication::sendEvent(MatchesTV, event);
            // Consumed as well, so the search field does not handle the key a second time; keys
            // not listed here, such as Home and End, still edit the text.
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tarvela
