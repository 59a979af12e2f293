#pragma once

#include "platform/crypto/Sha256.h"
#include "platform/events/EventDispatcher.h"
#include "platform/files/AsyncFileWriter.h"

#include <QNetworkRequest>
#include <QPointer>

#include <deque>
#include <memory>

class QNetworkReply;
namespace platform {
class BodyDecoder;
}

// Copies one HTTP response body into a file while it arrives: blocks are
// taken from the reply as they come and written in order through an
// asynchronous file writer, with one write outstanding at a time. The whole
// body is never held in memory. Fires CustomEvents without payload:
// DOWNLOAD_INIT, DOWNLOAD_PROGRESS, then DOWNLOAD_COMPLETED (the file is
// complete and closed) or DOWNLOAD_FAILED (the partial file stays; after a
// cut transfer it holds every byte that arrived, written before the event).
// The SHA-256 of the file is computed from the blocks as they are written
// (and, for a resumed file, from the part it held), so the file is never
// read back to check it.
// The HTTP status is not judged here: a body delivered completely is a
// success, and httpStatus() tells the caller what the server answered. A body
// the server sent in gzip or deflate although none was asked for is written
// decoded, and is complete only when its compressed stream ended.
class StreamDownloader : public platform::EventDispatcher {
    Q_OBJECT
public:
    static inline const QString DOWNLOAD_INIT = QStringLiteral("DOWNLOAD_INIT");
    static inline const QString DOWNLOAD_PROGRESS = QStringLiteral("DOWNLOAD_PROGRESS");
    static inline const QString DOWNLOAD_COMPLETED = QStringLiteral("DOWNLOAD_COMPLETED");
    static inline const QString DOWNLOAD_FAILED = QStringLiteral("DOWNLOAD_FAILED");

    explicit StreamDownloader(QObject *parent = nullptr);
    ~StreamDownloader() override;

    // Starts a GET of `request` into `file`, replacing the file. A download
    // in flight is abandoned without an event.
    // With `resumeFrom` > 0 the file already holds that many bytes and the
    // request asks for the rest (its Range header is the caller's): a 206
    // answer whose range starts there is appended to the file; any other
    // answer replaces it.
    void download(const QNetworkRequest &request, const QString &file, qint64 resumeFrom = 0);
    // Ends the download at once; no event follows.
    void dispose();

    // Bytes received divided by the total announced; 0 while no total is known.
    double progressRatio() const { return m_progressRatio; }
    // The body's length as the server announced it; -1 while unknown.
    qint64 totalBytes() const { return m_totalBytes; }
    const QString &file() const { return m_file; }
    // The HTTP status of the download that ended; -1 without an answer.
    int httpStatus() const { return m_httpStatus; }
    // Whether the body of the current or last answer went after what the
    // file held (see resumeFrom).
    bool appended() const { return m_appended; }
    // The SHA-256 (32 bytes) of the whole file once DOWNLOAD_COMPLETED came;
    // empty before.
    const QByteArray &sha256() const { return m_sha256; }
    // A header of the current or last answer; null bytes before one came.
    QByteArray responseHeader(const QByteArray &name) const;

    // While the blocks waiting for the writer hold this much, no more is
    // taken from the reply; the client then stops reading from the network.
    static constexpr qint64 HIGH_WATER = 8 << 20;
    // What the reply may buffer on its side.
    static constexpr qint64 READ_BUFFER = 4 << 20;

private:
    void onProgress(qint64 received, qint64 total);
    void onFinished();
    // Takes the answer's status and headers and opens the file for them.
    void onAnswer();
    void onWritten(qint64 pending);
    void onWriteError();
    // Moves what the reply holds into a new block, unless enough waits already.
    void pull(bool all);
    void writeNext();
    // The body ended short or cannot be decoded.
    void cutShort();
    void finish();
    void fail();
    void tearDown();
    void fire(const QString &type);

    QString m_file;
    double m_progressRatio = 0;
    qint64 m_totalBytes = -1;
    QPointer<QNetworkReply> m_stream;
    // Undoes a content coding the server applied although none was asked for.
    std::unique_ptr<platform::BodyDecoder> m_decoder;
    std::unique_ptr<platform::AsyncFileWriter> m_writer;
    std::deque<QByteArray> m_incoming;
    qint64 m_incomingBytes = 0;
    qint64 m_received = 0; // body bytes taken from the reply
    int m_httpStatus = -1;
    qint64 m_resumeFrom = 0;
    bool m_appended = false;
    bool m_opened = false;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    platform::Sha256 m_digest;
    QByteArray m_sha256;
    bool m_writing = false;
    bool m_completed = false;
    bool m_cut = false; // the transfer ended short; failing once what came is written
    quint64 m_generation = 0;
};
