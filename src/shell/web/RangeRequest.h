#pragma once

#include "platform/events/EventDispatcher.h"
#include "platform/net/ByteRanges.h"

#include <QPointer>
#include <QString>

#include <vector>

class QNetworkReply;

// One GET of byte ranges of an address, the answer held in memory: a 206
// whose parts (one range, or several in a multipart/byteranges body) come
// whole. Any other status ends the transfer as soon as it is known, so a
// server that sends the whole body for a Range costs no more than its first
// bytes. Fires COMPLETE once, whatever the outcome: error() is empty on
// success.
class RangeRequest : public platform::EventDispatcher {
    Q_OBJECT
public:
    static inline const QString COMPLETE = QStringLiteral("complete");

    explicit RangeRequest(QObject *parent = nullptr);
    ~RangeRequest() override;

    // Asks `url` for the Range header value `range`; with an `ifRange`
    // (an ETag) a changed body is refused rather than mixed in. A body
    // larger than `maxBytes` is abandoned. A request in flight is
    // abandoned without an event.
    void start(const QString &url, const QByteArray &range, const QByteArray &ifRange, qint64 maxBytes);
    // Ends the request at once; no event follows.
    void dispose();

    // Why the request gave no parts; empty on success.
    const QString &error() const { return m_error; }
    int httpStatus() const { return m_status; }
    const std::vector<platform::ByteRanges::Part> &parts() const { return m_parts; }
    // The whole body's length as the parts name it; -1 without parts.
    qint64 total() const { return m_total; }
    // The answer's ETag; null without one.
    const QByteArray &etag() const { return m_etag; }
    // Body bytes received, parts and multipart framing alike.
    qint64 bytesReceived() const { return m_received; }

private:
    void onAnswer();
    void onReadyRead();
    void onFinished();
    void end(const QString &error);

    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    qint64 m_maxBytes = 0;
    qint64 m_received = 0;
    int m_status = -1;
    QString m_error;
    std::vector<platform::ByteRanges::Part> m_parts;
    qint64 m_total = -1;
    QByteArray m_etag;
};
