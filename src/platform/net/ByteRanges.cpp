/*
 * Writes the Range header and takes the answer apart into parts, checking each against its own
 * Content-Range. parts() asks boundaryOf() which kind of body it has: without a boundary the whole
 * body is one part, otherwise it walks from delimiter to delimiter. Either way the bytes pass
 * through addPart(), which uses contentRange() and holds all parts to one whole length. Failures
 * give nullopt, with fail() storing the reason when the caller wants it.
 */
#include "platform/net/ByteRanges.h"

namespace platform {

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// The boundary parameter of a multipart/byteranges content type; null when
// the type is another.
QByteArray boundaryOf(const QByteArray &contentType)
{
    const QList<QByteArray> fields = contentType.split(';');
    if (fields.value(0).trimmed().toLower() != "multipart/byteranges")
        return {};
    for (const QByteArray &field : fields.mid(1)) {
        const QByteArray parameter = field.trimmed();
        if (!parameter.toLower().startsWith("boundary="))
            continue;
        // Cut from the parameter as it was sent, not from the lower-cased copy, because boundaries
        // are case-sensitive; 9 is the length of "boundary=".
        QByteArray value = parameter.mid(9);
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value.isEmpty() ? QByteArray() : value;
    }
    return {};
}

// Adds a part of `range` to `parts` when its bytes and whole length agree.
bool addPart(const QByteArray &contentRange, QByteArray bytes, std::vector<ByteRanges::Part> &parts, qint64 *total,
             QString *error)
{
    const auto range = ByteRanges::contentRange(contentRange);
    if (!range)
        return fail(error, QStringLiteral("the Content-Range '%1' does not parse").arg(QString::fromLatin1(contentRange)));
    // The total is -1 until the first part sets it, so the first part is accepted with any length
    // of the whole.
    if (*total >= 0 && range->second != *total)
        return fail(error, QStringLiteral("the parts name different lengths of the whole"));
    // This matters for a single range, whose body comes here uncut: "bytes 0-99/1000" needs
    // exactly 100 bytes. Multipart bytes were already cut to the range's length.
    if (bytes.size() != range->first.length())
        return fail(error, QStringLiteral("a part holds %1 bytes where its range says %2")
                               .arg(bytes.size())
                               .arg(range->first.length()));
    *total = range->second;
    parts.push_back({range->first.first, std::move(bytes)});
    return true;
}

} // namespace

QByteArray ByteRanges::header(const QList<Range> &ranges)
{
    QByteArray value = "bytes=";
    for (const Range &range : ranges) {
        // 6 is the length of "bytes=", so the comma is left out before the first range only: 0 to
        // 99 and 200 to 299 give "bytes=0-99,200-299".
        if (value.size() > 6)
            value += ',';
        value += QByteArray::number(range.first) + '-' + QByteArray::number(range.last);
    }
    return value;
}

std::optional<QPair<ByteRanges::Range, qint64>> ByteRanges::contentRange(const QByteArray &value)
{
    const QByteArray text = value.trimmed();
    if (!text.startsWith("bytes "))
        return std::nullopt;
    const qsizetype dash = text.indexOf('-');
    const qsizetype slash = text.indexOf('/');
    if (dash < 0 || slash < dash)
        return std::nullopt;
    bool okFirst = false, okLast = false, okTotal = false;
    // In "bytes 0-99/1000" the dash is at 7 and the slash at 10, which gives "0", "99" and "1000".
    // An unknown total, "*", is no number and is refused below.
    const Range range{text.mid(6, dash - 6).trimmed().toLongLong(&okFirst),
                      text.mid(dash + 1, slash - dash - 1).trimmed().toLongLong(&okLast)};
    const qint64 total = text.mid(slash + 1).trimmed().toLongLong(&okTotal);
    if (!okFirst || !okLast || !okTotal || range.first < 0 || range.last < range.first || range.last >= total)
        return std::nullopt;
    return qMakePair(range, total);
}

std::optional<std::vector<ByteRanges::Part>> ByteRanges::parts(const QByteArray &contentType,
                                                               const QByteArray &singleRange, const QByteArray &body,
                                                               qint64 *total, QString *error)
{
    std::vector<Part> parts;
    *total = -1;
    const QByteArray boundary = boundaryOf(contentType);
    if (boundary.isNull()) {
        if (!addPart(singleRange, body, parts, total, error))
            return std::nullopt;
        return parts;
    }
    // --boundary CRLF headers CRLF CRLF bytes CRLF ... --boundary--
    const QByteArray delimiter = "--" + boundary;
    // Whatever stands before the first delimiter is skipped.
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        at += delimiter.size();
        if (body.mid(at, 2) == "--")
            return parts;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", at);
        if (headersEnd < 0)
            break;
        QByteArray partRange;
        // Splitting at the line feed leaves a carriage return on the line, which trimmed()
        // removes. Should the header occur twice, the last one counts.
        for (const QByteArray &line : body.mid(at, headersEnd - at).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-range")
                partRange = line.mid(colon + 1).trimmed();
        }
        // Parsed here ahead of addPart(), since the range tells how many bytes belong to the part.
        const auto range = ByteRanges::contentRange(partRange);
        const qsizetype start = headersEnd + 4;
        if (!range || start + range->first.length() > body.size()) {
            fail(error, QStringLiteral("a part of the multipart body is cut or has no sound Content-Range"));
            return std::nullopt;
        }
        if (!addPart(partRange, body.mid(start, range->first.length()), parts, total, error))
            return std::nullopt;
        // The search goes on after the part's bytes, so data that happens to contain the delimiter
        // does not end the part early.
        at = body.indexOf(delimiter, start + range->first.length());
    }
    // Reached when no further delimiter is found or a part's headers do not end; the parts
    // gathered so far are dropped.
    fail(error, QStringLiteral("the multipart body has no closing boundary"));
    return std::nullopt;
}

} // namespace platform
