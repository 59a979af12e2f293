#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace platform {

// The byte ranges of HTTP range requests: the Range header that asks for
// several ranges, and the parts of a 206 answer, whether one range
// (Content-Range) or several in a multipart/byteranges body.
class ByteRanges {
public:
    // One range, both ends included.
    struct Range {
        qint64 first = 0;
        qint64 last = 0;
        qint64 length() const { return last - first + 1; }
    };
    struct Part {
        qint64 first = 0;
        QByteArray bytes;
    };

    // "bytes=a-b,c-d" for the ranges.
    static QByteArray header(const QList<Range> &ranges);
    // The range and the whole length of "bytes <first>-<last>/<total>";
    // nullopt when the value is not that form or not sound.
    static std::optional<QPair<Range, qint64>> contentRange(const QByteArray &value);

    // The parts of a 206 body, given the answer's Content-Type and
    // Content-Range: each part's bytes must be as long as its range says and
    // every part must name the same whole length, which `total` receives.
    // nullopt, with the reason in `error`, otherwise.
    static std::optional<std::vector<Part>> parts(const QByteArray &contentType, const QByteArray &contentRange,
                                                  const QByteArray &body, qint64 *total, QString *error);
};

} // namespace platform
