#pragma once

#include "search/MechanismSearch.h"

#include <QDialog>

#include <functional>
#include <optional>

class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QTimer;
class QTreeWidget;

namespace tarvela {

class Connection;

// The one dialog in which a mechanism of the catalogue is chosen: a search
// field (an ID or a fragment of the name), the matches with ID, class and name
// as they are typed (at most shownLimit of them, with the count), and any
// fields the caller adds below them. Enter, a double click or OK takes the
// current match; Escape closes with Cancel.
class MechanismPicker : public QDialog
{
    Q_OBJECT

public:
    static constexpr int shownLimit = 200;

    MechanismPicker(Connection& connection, const QString& caption, QWidget* parent = nullptr);

    // Adds a labelled field under the matches (the label is linked to it).
    void addField(const QString& label, QWidget* field);
    // A line at the top of the dialog saying what the choice is for (the
    // mechanism it is about), where a long name is not cut as in the title.
    void setSubject(const QString& text);
    // What taking a match does, before the dialog closes: true closes it as
    // accepted, false keeps it open; an error is shown over the dialog, once,
    // and leaves it open with what was typed, to be put right.
    void setTaking(std::function<bool(const MechanismMatch&)> take) { m_taking = std::move(take); }
    // Puts a text into the search field and searches at once.
    void setSearchText(const QString& text);
    // The match that is current, if any.
    std::optional<MechanismMatch> chosen() const;
    const MechanismSearchResult& result() const { return m_result; }

    // Searches for the text of the field now; the field also searches by
    // itself shortly after each change. An error of the server is shown and
    // leaves the list empty.
    void search();

    QLabel* SubjectL;
    QLabel* SearchL;
    QLineEdit* SearchE;
    QTreeWidget* MatchesTV;
    QLabel* CountL;
    QDialogButtonBox* Buttons;

Q_SIGNALS:
    // After every search, whatever it found.
    void searched();

protected:
    void setVisible(bool visible) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showResult();
    void takeCurrent();
    void updateButtons();

    Connection& m_connection;
    MechanismSearchResult m_result;
    QFormLayout* m_fields;
    QTimer* m_delay;
    bool m_dirty = true;
    bool m_failed = false; // the last search
    std::function<bool(const MechanismMatch&)> m_taking;
};

// The count line under the matches.
QString matchCountText(const MechanismSearchResult& result, int shownLimit);

} // namespace tarvela
