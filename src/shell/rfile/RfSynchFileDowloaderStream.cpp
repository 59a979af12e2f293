/*
 * Fetches a file straight to disk through a stream and, when the record names a resume file,
 * continues a cut download from where it ended. The request asks for the missing range, the first
 * sign of an answer stores or drops the validators, and the end of the stream checks the held
 * length before the base class moves the file into place. The resume file on disk carries the
 * state from one attempt to the next, while the members describe only the current transfer.
 */
#include "rfile/RfSynchFileDowloaderStream.h"

#include "CustomEvent.h"
#include "rfile/RfPartialFile.h"
#include "web/StreamDownloader.h"

#include "platform/Log.h"

#include <QUrl>

using platform::Log;

namespace {
// The total of "bytes <first>-<last>/<total>"; -1 when it is not given.
qint64 rangeTotal(const QByteArray &contentRange)
{
    const qsizetype slash = contentRange.lastIndexOf('/');
    bool ok = false;
    // "bytes 400-999/1000" gives 1000; a total of "*" does not parse and gives -1.
    const qint64 total = slash < 0 ? -1 : contentRange.mid(slash + 1).trimmed().toLongLong(&ok);
    return ok ? total : -1;
}
} // namespace

RfSynchFileDowloaderStream::RfSynchFileDowloaderStream(double tmo, QObject *parent) : RfSynchFileDowloader(tmo, parent)
{
}

RfSynchFileDowloaderStream::~RfSynchFileDowloaderStream()
{
    // Must run here: in the base destructor the virtual calls would no longer reach this class, so
    // the resume file would not be considered. The base's own dispose() then finds nothing active.
    dispose();
}

void RfSynchFileDowloaderStream::startTransfer()
{
    m_file->downloadRatio = 0;
    m_stream.reset(new StreamDownloader(this));
    m_stream->addEventListener(StreamDownloader::DOWNLOAD_INIT, this, &RfSynchFileDowloaderStream::onStreamInit);
    m_stream->addEventListener(StreamDownloader::DOWNLOAD_PROGRESS, this,
                               &RfSynchFileDowloaderStream::onStreamProgress);
    m_stream->addEventListener(StreamDownloader::DOWNLOAD_COMPLETED, this, &RfSynchFileDowloaderStream::onStreamEnded);
    m_stream->addEventListener(StreamDownloader::DOWNLOAD_FAILED, this, &RfSynchFileDowloaderStream::onStreamEnded);
    QNetworkRequest request(QUrl(m_file->remoteUrl, QUrl::TolerantMode));
    qint64 resumeFrom = 0;
    m_file->resumedAt = 0;
    m_answerNoted = false;
    m_length = -1;
    if (!m_file->resumeFile.isEmpty()) {
        RfPartialFile partial(m_file->resumeFile);
        if (partial.resumable()) {
            resumeFrom = partial.size();
            request.setRawHeader("Range", "bytes=" + QByteArray::number(resumeFrom) + '-');
            // If-Range makes the server send the rest only while the body is unchanged; otherwise
            // it answers 200 with the whole body. For 400 held bytes the range is "bytes=400-".
            request.setRawHeader("If-Range", partial.ifRange());
            Log::line(QStringLiteral("download of %1 resumed at %2 of %3 bytes")
                          .arg(Log::address(m_file->remoteUrl))
                          .arg(resumeFrom)
                          .arg(partial.length()));
        } else {
            // Leftovers that cannot be continued, such as a body without validators, go before the
            // transfer starts from byte 0.
            partial.discard();
        }
    }
    m_resumeFrom = resumeFrom;
    m_stream->download(request, transferFile(), resumeFrom);
}

QString RfSynchFileDowloaderStream::transferFile() const
{
    // finish() and dispose() also go through this path, so they move or remove the file that was
    // really written.
    return m_file->resumeFile.isEmpty() ? m_file->localPathTemp() : m_file->resumeFile;
}

bool RfSynchFileDowloaderStream::keepsPartial() const
{
    // Read afresh from disk, so it reflects what noteAnswer() or wholeLength() last stored or
    // removed.
    return !m_file->resumeFile.isEmpty() && RfPartialFile(m_file->resumeFile).resumable();
}

void RfSynchFileDowloaderStream::noteAnswer()
{
    // Runs once per transfer, as soon as a status is known. Both progress and the end call it,
    // since an answer may end before any progress is seen. Storing the validators this early lets
    // a later run resume even if this one stops midway.
    if (m_answerNoted || m_file->resumeFile.isEmpty() || !m_stream || m_stream->httpStatus() < 0)
        return;
    m_answerNoted = true;
    const int status = m_stream->httpStatus();
    RfPartialFile partial(m_file->resumeFile);
    // A body in a content coding is stored decoded: its lengths and ranges
    // count the coded bytes, so it cannot be resumed.
    const QByteArray coding = m_stream->responseHeader("Content-Encoding").trimmed().toLower();
    if (!coding.isEmpty() && coding != "identity") {
        m_length = -1;
    } else if (status == 206 && m_stream->appended()) {
        // The total comes from Content-Range because Content-Length of a 206 answer counts only
        // the rest: resuming 1000 bytes at 400 announces 600.
        m_length = rangeTotal(m_stream->responseHeader("Content-Range"));
        m_file->resumedAt = m_resumeFrom;
    } else if (status == 200) {
        m_length = m_stream->responseHeader("Content-Length").trimmed().toLongLong();
    }
    // Any other status leaves the length at -1, and a 200 answer without Content-Length gives 0;
    // both drop the validators, so the file no longer counts as resumable.
    if (m_length > 0)
        partial.save(m_stream->responseHeader("ETag"), m_stream->responseHeader("Last-Modified"), m_length);
    else
        partial.forgetValidators();
}

bool RfSynchFileDowloaderStream::wholeLength()
{
    // Needs a resume file and noteAnswer() to have run, as that sets m_length.
    RfPartialFile partial(m_file->resumeFile);
    const qint64 held = partial.size();
    // A range that does not start where the file ended replaced the file
    // with a piece of the body.
    if (m_stream->httpStatus() == 206 && !m_stream->appended()) {
        Log::line(QStringLiteral("ERROR: download of %1 answered a range that does not start at byte %2: "
                                 "the partial file is dropped")
                      .arg(Log::address(m_file->remoteUrl))
                      .arg(m_resumeFrom));
        partial.discard();
        return false;
    }
    // Without a known length this check is passed over. With 1000 expected and 990 held, the file
    // is dropped and the next attempt starts from the beginning.
    if (m_length > 0 && held != m_length) {
        Log::line(QStringLiteral("ERROR: download of %1 holds %2 bytes, not %3")
                      .arg(Log::address(m_file->remoteUrl))
                      .arg(held)
                      .arg(m_length));
        partial.discard();
        return false;
    }
    // The body is whole, so it must not be taken for a partial one; if the final move fails,
    // finish() then removes it.
    partial.forgetValidators();
    return true;
}

void RfSynchFileDowloaderStream::onStreamInit(CustomEvent &)
{
    fire(DOWNLOAD_INIT);
}

void RfSynchFileDowloaderStream::onStreamProgress(CustomEvent &)
{
    // Comes before the event so that listeners already see resumedAt next to the length of the
    // rest.
    noteAnswer();
    m_file->downloadRatio = m_stream->progressRatio();
    m_file->downloadTotal = m_stream->totalBytes();
    fire(DOWNLOAD_PROGRESS);
}

void RfSynchFileDowloaderStream::onStreamEnded(CustomEvent &e)
{
    // The status is judged only for a completed stream; an answer such as 404 turns completion
    // into failure.
    bool completed = e.type() == StreamDownloader::DOWNLOAD_COMPLETED && acceptable(m_stream->httpStatus());
    if (e.type() != StreamDownloader::DOWNLOAD_COMPLETED)
        Log::line(QStringLiteral("ERROR: download of %1 failed: no whole answer (refused, cut off, stalled or not written)")
                      .arg(Log::address(m_file->remoteUrl)));
    if (!m_file->resumeFile.isEmpty()) {
        noteAnswer();
        if (completed)
            completed = wholeLength();
        else if (keepsPartial())
            Log::line(QStringLiteral("download of %1 cut at %2 bytes: kept to resume")
                          .arg(Log::address(m_file->remoteUrl))
                          .arg(RfPartialFile(m_file->resumeFile).size()));
    }
    // The ratio ends at 1 after a failure too; downloadStatus tells the outcome.
    m_file->downloadRatio = 1;
    // The hash is read before finish(), whose stop() drops the stream.
    if (completed)
        m_file->sha256 = m_stream->sha256();
    finish(completed);
}

void RfSynchFileDowloaderStream::stop()
{
    m_stream.reset();
    RfSynchFileDowloader::stop();
}
