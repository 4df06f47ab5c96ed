/*
 * Shows the journal in a window that keeps up with the mechanism list. Changes of the current row,
 * of the catalogue and of the window's own options all go to follow(), which starts a zero-length
 * timer; when it fires, RefreshHistory builds the filter from the controls and reloads the model.
 * RefreshHistory also sets m_subject, the text that the window title and the exports share. It may
 * be called directly as well, and then its errors go to the caller.
 */
#include "history/HistoryUnit.h"

#include "browser/StructureRows.h"
#include "core/Error.h"
#include "core/ErrorDisplay.h"
#include "core/WaitCursor.h"
#include "data/DataUnit.h"
#include "editing/CatalogueEditor.h"
#include "export/ExportCommands.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tarvela {

THistoryForm::THistoryForm(TMainDM& dm, QWidget* parent) : ToolWindow(parent), m_dm(dm)
{
    setObjectName(u"HistoryForm"_s);
    setWindowTitle(u"История изменений"_s);
    resize(1100, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    auto* options = new QHBoxLayout;
    WholeCatalogueCB = new QCheckBox(u"&Весь каталог"_s, this);
    WholeCatalogueCB->setObjectName(u"WholeCatalogueCB"_s);
    PeriodCB = new QCheckBox(u"За &период с"_s, this);
    PeriodCB->setObjectName(u"PeriodCB"_s);
    // The period starts as the last month up to today. addMonths stays within the shorter month:
    // from 31 March it gives the last day of February. The dates take no part in the filter until
    // PeriodCB is checked.
    FromDE = new QDateEdit(QDate::currentDate().addMonths(-1), this);
    FromDE->setObjectName(u"FromDE"_s);
    FromDE->setAccessibleName(u"Начало периода"_s);
    ToDE = new QDateEdit(QDate::currentDate(), this);
    ToDE->setObjectName(u"ToDE"_s);
    ToDE->setAccessibleName(u"Конец периода"_s);
    for (QDateEdit* edit : {FromDE, ToDE}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(u"dd.MM.yyyy"_s);
        edit->setEnabled(false);
    }
    auto* toL = new QLabel(u"&по"_s, this);
    toL->setBuddy(ToDE);
    options->addWidget(WholeCatalogueCB);
    options->addSpacing(16);
    options->addWidget(PeriodCB);
    options->addWidget(FromDE);
    options->addWidget(toL);
    options->addWidget(ToDE);
    options->addStretch(1);
    layout->addLayout(options);

    model = new HistoryModel(this);
    HistorySG = makeTable(model, {120, 105, 105, 95, 0}, HistoryModel::WhatColumn, this);
    HistorySG->setObjectName(u"HistorySG"_s);
    HistorySG->setAccessibleName(u"История изменений"_s);
    layout->addWidget(HistorySG, 1);
    addClosingRow(layout);
    setTabOrder(WholeCatalogueCB, PeriodCB);
    setTabOrder(PeriodCB, FromDE);
    setTabOrder(FromDE, ToDE);
    setTabOrder(ToDE, HistorySG);
    setTabOrder(HistorySG, CloseB);

    // A single shot at interval zero fires once control is back in the event loop. Several signals
    // in a row restart it and so cost one read of the journal, not one each.
    m_follow = new QTimer(this);
    m_follow->setSingleShot(true);
    m_follow->setInterval(0);
    // RefreshHistory rethrows a failed read, and no exception may pass from a slot into Qt's event
    // loop, so the call is guarded.
    connect(m_follow, &QTimer::timeout, this, [this] { runGuarded([this] { RefreshHistory(); }); });
    connect(dm.MechanismDSrc.get(), &DataSource::dataEvent, this, [this](DataEvent event) {
        // An edit of a field does not move the list to another mechanism, and with the whole
        // catalogue shown the current row does not matter.
        if (event != DataEvent::FieldChanged && !WholeCatalogueCB->isChecked())
            follow();
    });
    connect(dm.TarvelaTr.get(), &Transaction::catalogueChanged, this, &THistoryForm::follow);
    connect(PeriodCB, &QCheckBox::toggled, this, [this](bool on) {
        FromDE->setEnabled(on);
        ToDE->setEnabled(on);
        follow();
    });
    connect(WholeCatalogueCB, &QCheckBox::toggled, this, &THistoryForm::follow);
    connect(FromDE, &QDateEdit::dateChanged, this, &THistoryForm::follow);
    connect(ToDE, &QDateEdit::dateChanged, this, &THistoryForm::follow);
    HistoryExport = attachExportCommands(
        HistorySG, [this] { return title(); }, this);
}

void THistoryForm::follow()
{
    // A hidden window reads nothing. What it missed is made up for when HistoryMIClick opens it
    // and calls RefreshHistory.
    if (isVisible())
        m_follow->start();
}

HistoryFilter THistoryForm::filter() const
{
    HistoryFilter f;
    // With no current mechanism f.mechanism stays empty, which readHistory takes as the whole
    // catalogue. The caller has to tell the two cases apart, as RefreshHistory does.
    if (!WholeCatalogueCB->isChecked())
        if (const std::optional<TData> current = selectedMechanism(m_dm))
            f.mechanism = current->ID;
    if (PeriodCB->isChecked()) {
        f.from = FromDE->date();
        f.to = ToDE->date();
    }
    return f;
}

ViewTitle THistoryForm::title() const
{
    // The period comes from the controls as they stand, the subject from the last RefreshHistory.
    QString options = PeriodCB->isChecked() ? u"с %1 по %2"_s.arg(FromDE->date().toString(u"dd.MM.yyyy"_s),
                                                                  ToDE->date().toString(u"dd.MM.yyyy"_s))
                                            : u"за всё время"_s;
    return {u"История изменений: "_s + m_subject, options, u"История"_s};
}

void THistoryForm::RefreshHistory()
{
    const HistoryFilter f = filter();
    // Without this test an empty mechanism list would bring up the changes of the entire
    // catalogue, because the filter would carry no mechanism condition.
    if (!WholeCatalogueCB->isChecked() && !f.mechanism) {
        m_subject.clear();
        model->clear();
        SummaryL->setText(QString());
        setWindowTitle(u"История изменений"_s);
        return;
    }
    if (f.mechanism) {
        // filter() has just taken the identifier from this same lookup, so current is dereferenced
        // without a test.
        const std::optional<TData> current = selectedMechanism(m_dm);
        m_subject = mechanismTitle(current->ID, current->Name);
    } else {
        m_subject = u"весь каталог"_s;
    }
    setWindowTitle(u"История изменений: "_s + m_subject);
    // A failed load leaves the model's former rows, which would then stand under the new subject;
    // hence the clearing below. The error is thrown on for the caller's guard to show.
    try {
        WaitCursor wait;
        model->load(*m_dm.TarvelaDB, f);
    } catch (const Error&) {
        // Nothing of what was shown before, and it says why.
        model->clear();
        SummaryL->setText(u"История не прочитана"_s);
        throw;
    }
    SummaryL->setText(u"Изменений: %1"_s.arg(model->rowCount()));
    // The newest change comes first, so the table opens on it.
    if (model->rowCount() > 0)
        HistorySG->setCurrentIndex(model->index(0, 0));
}

} // namespace tarvela
