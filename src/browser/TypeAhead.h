#pragma once

#include <QElapsedTimer>
#include <QString>

#include <functional>

namespace tarvela {

// Whether a row or node answers a typed text: digits alone are looked up at the
// beginning of the identifier's decimal text, anything else at the beginning
// of the name (blanks around it ignored); letter case never matters.
bool typeAheadMatches(const QString& typed, qint64 id, const QString& name);

// Keys typed in quick succession (within the given interval, the platform's
// keyboard input interval for a view) make one text; a pause starts a new one.
class TypeAheadBuffer
{
public:
    struct Search
    {
        QString text;
        // True when the text grew from the last one: the row found last may
        // still answer it. Otherwise (a new text, or one key repeated, which
        // steps through the rows of that letter) the search starts after it.
        bool fromCurrent = false;
    };
    Search add(const QString& typed, int intervalMs);
    void reset() { m_text.clear(); }

private:
    QString m_text;
    QElapsedTimer m_last;
};

// The first position from start on, wrapping around at count, at which
// matches() holds; more() is asked for further positions when the end is
// reached (a lazy list fetches them) and returns the new count. -1 when none.
int findWrapped(int count, int start, const std::function<bool(int)>& matches,
                const std::function<int()>& more = {});

} // namespace tarvela
