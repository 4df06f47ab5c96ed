#pragma once

#include <QDateTime>

namespace tarvela {

class TMainDM;

// The catalogue as it stood at a moment, read by the catalogue's procedures
// of the past state in the program's one transaction (so in the snapshot the
// views show).

// The server's time now, to the second: the journal's times are the server's.
QDateTime serverNow(TMainDM& dm);
// When the journal began: no state before it is known.
QDateTime journalStart(TMainDM& dm);
// Throws the catalogue's own refusal of a moment before the journal began
// (E_JOURNAL_BEFORE_START, whose text gives the journal's first date), as
// the procedures of the past state would raise it when they read.
void requireJournalAt(TMainDM& dm, const QDateTime& moment);

} // namespace tarvela
