/*
 * Answers text queries from two things a subclass supplies, line and lineBox, both asked again at
 * each call. Offsets map to equal shares of the box's width, not to measured glyphs.
 */
#include "platform/accessibility/ReadOnlyLine.h"

#include <algorithm>

void ReadOnlyLine::selection(int, int *startOffset, int *endOffset) const {
    *startOffset = *endOffset = 0;
}

QString ReadOnlyLine::text(int startOffset, int endOffset) const {
    const QString whole = line();
    // A negative or too large end means the end of the text. The start is then held within 0 to
    // end, so for "abcd" (1, -1) gives "bcd" and (3, 2) gives an empty string.
    if (endOffset < 0 || endOffset > whole.size())
        endOffset = int(whole.size());
    startOffset = std::clamp(startOffset, 0, endOffset);
    return whole.mid(startOffset, endOffset - startOffset);
}

int ReadOnlyLine::characterCount() const {
    return int(line().size());
}

QRect ReadOnlyLine::characterRect(int offset) const {
    const int count = characterCount();
    const QRect box = lineBox();
    if (offset < 0 || offset >= count || box.isEmpty())
        return {};
    // Neighbours share an edge, so rounding leaves no gap: 3 characters over 100 pixels get widths
    // 33, 33 and 34.
    const int left = box.left() + box.width() * offset / count;
    const int right = box.left() + box.width() * (offset + 1) / count;
    return QRect(left, box.top(), std::max(1, right - left), box.height());
}

int ReadOnlyLine::offsetAtPoint(const QPoint &point) const {
    const QRect box = lineBox();
    if (!box.contains(point))
        return -1;
    // With an empty text the count less one is -1, the same answer as for a point outside.
    return std::min(characterCount() - 1,
                    (point.x() - box.left()) * characterCount() / box.width());
}

QString ReadOnlyLine::attributes(int offset, int *startOffset, int *endOffset) const {
    *startOffset = 0;
    (void)offset;
    *endOffset = characterCount();
    return {};
}
