/*
 * Turns a Range header and a whole body held in memory into the status, headers and bytes of an
 * answer. answer() starts from the plain 200 and returns it as soon as ranges do not apply;
 * otherwise ranges() parses the header and the number of ranges left picks a 416, a plain 206 or a
 * multipart 206. Positions are zero-based and both ends are inclusive throughout.
 */
#include "RangeAnswer.h"

#include <algorithm>

namespace {
QByteArray contentRange(qint64 first, qint64 last, qint64 size)
{
    return "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' + QByteArray::number(size);
}
} // namespace

// An early return leaves `parsed` false, so one malformed item voids the whole header. An empty
// list with `parsed` true means something else: the header was well formed but no range lies in
// the body.
QList<QPair<qint64, qint64>> RangeAnswer::ranges(const QByteArray &range, qint64 size, bool *parsed)
{
    QList<QPair<qint64, qint64>> out;
    *parsed = false;
    if (!range.startsWith("bytes="))
        return out;
    for (const QByteArray &item : range.mid(6).split(',')) {
        const QByteArray text = item.trimmed();
        const qsizetype dash = text.indexOf('-');
        if (dash < 0)
            return {};
        bool okFirst = true, okLast = true;
        const QByteArray a = text.left(dash), b = text.mid(dash + 1);
        qint64 first, last;
        if (a.isEmpty()) { // the last b bytes
            const qint64 suffix = b.toLongLong(&okLast);
            // With 100 bytes, "-30" gives 70 to 99, and "-500" is held at 0 and gives the whole
            // body.
            first = std::max<qint64>(0, size - suffix);
            last = size - 1;
            if (!okLast || suffix <= 0)
                return {};
        } else {
            first = a.toLongLong(&okFirst);
            // An end past the body is clipped: "90-200" of 100 bytes becomes 90 to 99. The check
            // below uses the unclipped end, so only a truly reversed range counts as malformed.
            last = b.isEmpty() ? size - 1 : std::min(b.toLongLong(&okLast), size - 1);
            if (!okFirst || !okLast || (!b.isEmpty() && b.toLongLong() < first))
                return {};
        }
        // "100-" of 100 bytes gives first 100 and last 99 and is dropped here. An empty body drops
        // every range.
        if (first < size && first <= last)
            out.append({first, last});
    }
    *parsed = true;
    return out;
}

RangeAnswer RangeAnswer::answer(const QByteArray &range, const QByteArray &ifRange, const QByteArray &etag,
                                const QByteArray &contentType, const QByteArray &body, Mode mode)
{
    RangeAnswer answer{200, contentType, body, {}};
    if (mode == Mode::None)
        return answer;
    answer.headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));
    if (range.isEmpty() || (!ifRange.isEmpty() && ifRange != etag))
        return answer;
    const qint64 size = body.size();
    bool parsed = false;
    QList<QPair<qint64, qint64>> asked = ranges(range.trimmed(), size, &parsed);
    // A header that does not parse is ignored, giving the whole body, not a 416.
    if (!parsed)
        return answer;
    if (asked.isEmpty()) {
        answer.status = 416;
        answer.headers.append(qMakePair(QByteArray("Content-Range"), "bytes */" + QByteArray::number(size)));
        answer.body.clear();
        return answer;
    }
    if (mode == Mode::Single)
        asked = asked.mid(0, 1);
    answer.status = 206;
    const auto bytesOf = [&body, mode, several = asked.size() > 1](qint64 first, qint64 last) {
        // Both ends are inclusive, hence the + 1. ranges() keeps no empty range, so back() below
        // has a byte to change.
        QByteArray bytes = body.mid(first, last - first + 1);
        if (mode == Mode::Wrong && several)
            bytes.back() = char(~bytes.back());
        return bytes;
    };
    // Counted after the drops, so "0-9,500-" of 100 bytes is also answered as a plain 206.
    if (asked.size() == 1) {
        const auto [first, last] = asked.first();
        answer.headers.append(qMakePair(QByteArray("Content-Range"), contentRange(first, last, size)));
        answer.body = bytesOf(first, last);
        return answer;
    }
    const QByteArray boundary = "brentola-byteranges-boundary";
    answer.contentType = "multipart/byteranges; boundary=" + boundary;
    answer.body.clear();
    for (const auto &[first, last] : asked)
        answer.body += "\r\n--" + boundary + "\r\nContent-Type: " + contentType + "\r\nContent-Range: "
                       + contentRange(first, last, size) + "\r\n\r\n" + bytesOf(first, last);
    answer.body += "\r\n--" + boundary + "--\r\n";
    return answer;
}
