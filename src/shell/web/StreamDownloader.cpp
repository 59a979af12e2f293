/*
 * Streams a response body into a file through a queue: pull() takes bytes from the reply and
 * decodes them, writeNext() hands one block at a time to the writer, and onWritten() asks for the
 * next. Success needs both sides done, so whichever of onFinished() and onWritten() comes last
 * calls finish(); a cut transfer fails once the queue is written. Listeners may restart or dispose
 * during an event, so m_generation changes whenever a download starts or ends, and code that goes
 * on after firing compares it first.
 */
#include "web/StreamDownloader.h"

#include "CustomEvent.h"

#include "platform/net/BodyDecoder.h"
#include "platform/net/NetworkAccess.h"

#include <QFile>
#include <QNetworkReply>

#include <utility>

StreamDownloader::StreamDownloader(QObject *parent) : platform::EventDispatcher(parent) {}

StreamDownloader::~StreamDownloader()
{
    tearDown();
}

void StreamDownloader::download(const QNetworkRequest &request, const QString &file, qint64 resumeFrom)
{
    tearDown();
    const quint64 generation = ++m_generation;
    m_progressRatio = 0;
    m_totalBytes = -1;
    m_completed = false;
    m_cut = false;
    m_decoder.reset();
    m_incoming.clear();
    m_incomingBytes = 0;
    m_received = 0;
    m_httpStatus = -1;
    m_writing = false;
    m_resumeFrom = resumeFrom;
    m_appended = false;
    m_opened = false;
    m_headers.clear();
    m_digest.result(); // starts the digest over
    m_sha256.clear();

    QNetworkRequest uncached = request;
    uncached.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    uncached.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (resumeFrom <= 0 && QFile::exists(file))
        QFile::remove(file);
    m_file = file;
    fire(DOWNLOAD_INIT);
    if (generation != m_generation)
        return; // a listener started over or disposed

    m_writer = platform::AsyncFileWriter::create();
    connect(m_writer.get(), &platform::AsyncFileWriter::outputProgress, this, &StreamDownloader::onWritten);
    connect(m_writer.get(), &platform::AsyncFileWriter::ioError, this, &StreamDownloader::onWriteError);
    // A resumed file is opened once the answer tells how.
    if (resumeFrom <= 0) {
        m_writer->open(m_file);
        m_opened = true;
    }

    m_stream = platform::NetworkAccess::stream(uncached);
    connect(m_stream, &QNetworkReply::metaDataChanged, this, &StreamDownloader::onAnswer);
    m_stream->setReadBufferSize(READ_BUFFER);
    // The client reports progress at a limited rate; bytes are taken at every arrival.
    connect(m_stream, &QNetworkReply::readyRead, this, [this] { pull(false); });
    connect(m_stream, &QNetworkReply::downloadProgress, this, &StreamDownloader::onProgress);
    connect(m_stream, &QNetworkReply::finished, this, &StreamDownloader::onFinished);
}

void StreamDownloader::dispose()
{
    // The new generation stops a download() or onProgress() that is still on the stack below the
    // listener calling this; tearDown() alone would let download() go on and open a file.
    ++m_generation;
    tearDown();
}

QByteArray StreamDownloader::responseHeader(const QByteArray &name) const
{
    for (const auto &[key, value] : m_headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

void StreamDownloader::onAnswer()
{
    if (!m_stream)
        return;
    const QVariant status = m_stream->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return; // no answer (yet): a resumed file stays as it is
    m_headers = m_stream->rawHeaderPairs();
    m_httpStatus = status.toInt();
    if (m_opened)
        return;
    // "bytes <first>-<last>/<total>"
    const QByteArray range = responseHeader("Content-Range").trimmed();
    const qsizetype dash = range.indexOf('-');
    // For "bytes 500-999/1000" the dash is at index 9, so mid(6, 3) gives 500, which must equal
    // m_resumeFrom. A dash at index 6 would mean that no first byte is named. Appending at another
    // offset would corrupt the file, so a mismatch leads to Replace.
    m_appended = m_httpStatus == 206 && range.startsWith("bytes ") && dash > 6
                 && range.mid(6, dash - 6).toLongLong() == m_resumeFrom;
    // The digest covers the part the file holds before the body goes after it.
    if (m_appended && !m_digest.addFile(m_file, m_resumeFrom)) {
        fail();
        return;
    }
    m_writer->open(m_file, m_appended ? platform::AsyncFileWriter::OpenMode::Append
                                      : platform::AsyncFileWriter::OpenMode::Replace);
    m_opened = true;
}

void StreamDownloader::onProgress(qint64 received, qint64 total)
{
    m_progressRatio = total > 0 ? double(received) / double(total) : 0;
    m_totalBytes = total > 0 ? total : -1;
    const quint64 generation = m_generation;
    fire(DOWNLOAD_PROGRESS);
    if (generation == m_generation)
        pull(false);
}

void StreamDownloader::onFinished()
{
    if (!m_stream)
        return;
    const quint64 generation = m_generation;
    onAnswer();
    if (generation != m_generation)
        return; // the answer failed the download
    // The rest is taken even above HIGH_WATER, since m_completed, set below, stops onWritten()
    // from pulling again.
    pull(true);
    if (!m_stream)
        return; // the body could not be decoded
    // Both checks are needed: the transfer may be complete while the compressed stream inside it
    // still lacks its end.
    if (!platform::NetworkAccess::completed(*m_stream, m_received) || (m_decoder && !m_decoder->whole())) {
        cutShort();
        return;
    }
    m_completed = true;
    if (!m_writing)
        finish();
}

void StreamDownloader::pull(bool all)
{
    if (!m_stream)
        return;
    // The mark is tested before the read, not after it, so the queue can pass it by one read: with
    // one byte less than HIGH_WATER waiting, everything the reply holds is still taken.
    if (!all && m_incomingBytes >= HIGH_WATER)
        return;
    if (m_stream->bytesAvailable() > 0) {
        const QByteArray raw = m_stream->readAll();
        // Counted before decoding, because completed() is given the size of the transfer and not
        // that of the decoded file.
        m_received += raw.size();
        // Body bytes come for the last answer only, after its head.
        if (!m_decoder)
            m_decoder = std::make_unique<platform::BodyDecoder>(m_stream->rawHeader("Content-Encoding"));
        QByteArray block;
        if (!m_decoder->decode(raw, block)) {
            cutShort();
            return;
        }
        if (!block.isEmpty()) {
            m_incomingBytes += block.size();
            m_incoming.push_back(std::move(block));
        }
    }
    if (!m_writing)
        writeNext();
}

void StreamDownloader::cutShort()
{
    // What came is written before the failure is told: a later attempt may
    // ask for the rest only.
    m_cut = true;
    platform::NetworkAccess::discard(std::exchange(m_stream, nullptr), this);
    if (!m_writing)
        fail();
}

void StreamDownloader::writeNext()
{
    if (!m_opened)
        onAnswer();
    if (m_incoming.empty() || !m_writer || !m_opened)
        return;
    QByteArray block = std::move(m_incoming.front());
    m_incoming.pop_front();
    m_incomingBytes -= block.size();
    m_writing = true;
    m_digest.addData(block);
    m_writer->write(block);
}

void StreamDownloader::onWritten(qint64 pending)
{
    if (pending > 0)
        return;
    m_writing = false;
    writeNext();
    // The reply may hold bytes that were left there while the writer was behind.
    const quint64 generation = m_generation;
    if (!m_completed)
        pull(false);
    // pull() may have failed the download through cutShort(), or started a new write; going on
    // would report the failure twice or end before that write.
    if (generation != m_generation || m_writing)
        return;
    if (m_completed)
        finish();
    else if (m_cut)
        fail();
}

void StreamDownloader::onWriteError()
{
    fail();
}

void StreamDownloader::finish()
{
    m_sha256 = m_digest.result();
    // State is torn down before the event, so a listener can start the next download at once and
    // nothing here touches it afterwards.
    ++m_generation;
    tearDown();
    fire(DOWNLOAD_COMPLETED);
}

void StreamDownloader::fail()
{
    // Here the event comes before the teardown. If a listener started over, the generation differs
    // and tearDown() must not run, as it would end the new download.
    const quint64 generation = ++m_generation;
    m_cut = false;
    fire(DOWNLOAD_FAILED);
    if (generation == m_generation)
        tearDown();
}

// Status, headers, sizes and digest stay, so they can still be read after the download ended.
void StreamDownloader::tearDown()
{
    platform::AsyncFileWriter::discard(m_writer, this);
    platform::NetworkAccess::discard(std::exchange(m_stream, nullptr), this);
    m_incoming.clear();
    m_incomingBytes = 0;
    m_writing = false;
}

void StreamDownloader::fire(const QString &type)
{
    CustomEvent e(type);
    dispatchEvent(e);
}
