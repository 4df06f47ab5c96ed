/*
 * Joins typed keys into a search text, tests a candidate against it, and walks positions in
 * wrapping order; the three parts share no state, so the caller links them.
 */
#include "browser/TypeAhead.h"

namespace tarvela {

namespace {

bool allDigits(const QString& text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return !text.isEmpty();
}

bool oneKeyRepeated(const QString& text)
{
    for (QChar c : text)
        if (c.toCaseFolded() != text.front().toCaseFolded())
            return false;
    return text.size() > 1;
}

} // namespace

bool typeAheadMatches(const QString& typed, qint64 id, const QString& name)
{
    if (typed.isEmpty())
        return false;
    if (allDigits(typed))
        return QString::number(id).startsWith(typed);
    return QStringView(name).trimmed().startsWith(typed, Qt::CaseInsensitive);
}

TypeAheadBuffer::Search TypeAheadBuffer::add(const QString& typed, int intervalMs)
{
    const bool pause = !m_last.isValid() || m_last.elapsed() > intervalMs;
    m_last.start();
    if (pause)
        m_text.clear();
    // Read before the append: after a pause or reset() the text is empty, so the first key counts
    // as a new search.
    const bool grew = !m_text.isEmpty();
    m_text += typed;
    // "a" typed twice gives "a" with fromCurrent false, but a following "b" gives "aab" with it
    // true.
    if (oneKeyRepeated(m_text))
        return {m_text.left(1), false};
    return {m_text, grew};
}

int findWrapped(int count, int start, const std::function<bool(int)>& matches,
                const std::function<int()>& more)
{
    // A start equal to count is kept: with 5 rows and start 5, more() is asked at once, then rows
    // 0 to 4 are tried.
    start = count > 0 ? qBound(0, start, count) : 0;
    for (int i = start;; ++i) {
        if (i >= count) {
            const int grown = more ? more() : count;
            // No growth ends the forward pass; without this check the loop would never stop.
            if (grown <= count)
                break;
            count = grown;
        }
        if (matches(i))
            return i;
    }
    for (int i = 0; i < start && i < count; ++i)
        if (matches(i))
            return i;
    return -1;
}

} // namespace tarvela
