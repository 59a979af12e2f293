#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// The answer to a GET of a body that may ask for byte ranges
// ("Range: bytes=a-b,c-,-n"): a 206 of the one range asked for, a 206
// multipart/byteranges body of several, a 416 when none lies in the body,
// the whole body (200) otherwise or with an If-Range that is not the ETag.
// The stand-in can play servers that serve fewer ranges: Mode::Single
// answers only the first of several ranges, Mode::None answers every
// request with the whole body and announces no ranges, and Mode::Wrong
// answers as Mode::Several with the last byte of every part of a
// multipart answer changed (a server or proxy that mangles them).
class RangeAnswer {
public:
    enum class Mode { Several, Single, None, Wrong };

    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static RangeAnswer answer(const QByteArray &range, const QByteArray &ifRange, const QByteArray &etag,
                              const QByteArray &contentType, const QByteArray &body, Mode mode);

private:
    // The ranges of the header, each within a body of `size` bytes; those
    // that lie past its end are left out. Empty when the header does not
    // parse.
    static QList<QPair<qint64, qint64>> ranges(const QByteArray &range, qint64 size, bool *parsed);
};
