/*
 * Decides by cache policy whether a file is needed, fetches it whole into memory, writes it to a
 * temporary file and moves that onto the local copy. Control passes from the web call's completion
 * to the file writer's progress signals, and both success and failure meet in finish(). A subclass
 * can replace the transfer through the virtual methods, while the policy, the final move and the
 * closing event stay here. The set of addresses stored in this run is shared by all downloaders.
 */
#include "rfile/RfSynchFileDowloader.h"

#include "CustomEvent.h"
#include "event/WebCallEvent.h"
#include "rfile/RfConfig.h"
#include "web/WebCall.h"

#include "platform/events/ProgressEvent.h"
#include "platform/Log.h"
#include "platform/files/Files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using platform::Log;

RfSynchFileDowloader::RfSynchFileDowloader(double tmo, QObject *parent)
    : platform::EventDispatcher(parent), m_tmo(tmo == -1 ? RfConfig::defaultTmo : tmo)
{
}

RfSynchFileDowloader::~RfSynchFileDowloader()
{
    dispose();
}

bool RfSynchFileDowloader::isInSession(const RfSynchFile &file)
{
    return s_session.contains(file.remoteUrl);
}

void RfSynchFileDowloader::download(const RfSynchFilePtr &file)
{
    // Work still under way for an earlier file is dropped first, without an event, so one
    // downloader serves one file at a time.
    dispose();
    m_file = file;
    fire(DOWNLOAD_INIT);
    if (m_file != file)
        return; // a listener started another download
    // The temporary file lies beside the local copy, so this one folder serves both.
    QDir().mkpath(QFileInfo(file->localPath).absolutePath());
    if (!wanted()) {
        file->downloadStatus = RfSynchFile::DOWNLOAD_STATUS_OK;
        fire(DOWNLOAD_COMPLETED);
        return;
    }
    // Done only once a transfer is certain: a file found up to date keeps its earlier bytes and
    // response.
    file->reset();
    file->downloadStatus = RfSynchFile::DOWNLOAD_STATUS_PROGRESS;
    m_active = true;
    startTransfer();
}

// The cache decision; deletes the local copy for DCACHE_RESET.
bool RfSynchFileDowloader::wanted()
{
    const double policy = m_file->downloadCachePolicy;
    // The order of the tests matters: the special values must be dealt with before what is left is
    // read as an age in milliseconds. With a policy of 60000, a copy changed 90 seconds ago is
    // fetched again and one changed 30 seconds ago is kept.
    if (policy <= DCACHE_RESET) {
        QFile::remove(m_file->localPath);
        return true;
    }
    if (!m_file->exists())
        return true;
    if (policy == DCACHE_ALWAYS || policy == 1)
        return true;
    if (policy == DCACHE_IFNOTSESSION)
        return !isInSession(*m_file);
    if (policy == DCACHE_IFNOTEXIST)
        return false;
    const QDateTime modified = QFileInfo(m_file->localPath).lastModified();
    return double(QDateTime::currentMSecsSinceEpoch() - modified.toMSecsSinceEpoch()) > policy;
}

void RfSynchFileDowloader::startTransfer()
{
    m_call.reset(new WebCall(m_file->remoteUrl));
    m_call->setTimeout(m_tmo);
    m_call->addEventListener(platform::ProgressEvent::PROGRESS, this, &RfSynchFileDowloader::onCallProgress);
    m_call->addEventListener(WebCallEvent::LOAD_COMPLETED, this, &RfSynchFileDowloader::onCallCompleted);
    m_call->doGet({}, WebCall::RESPONSE_TYPE_BINARY);
}

void RfSynchFileDowloader::onCallProgress(platform::ProgressEvent &e)
{
    // The transfer fills the first 0.8 of the ratio and the writing the rest: 50 of 200 bytes give
    // 0.2. An unknown total counts as a full share, so the ratio shows 0.8.
    const double share = e.bytesTotal() > 0 ? double(e.bytesLoaded()) / double(e.bytesTotal()) : 1.0;
    m_file->downloadRatio = 0.8 * share;
    fire(DOWNLOAD_PROGRESS);
}

void RfSynchFileDowloader::onCallCompleted(WebCallEvent &e)
{
    m_file->downloadRatio = 0.8;
    // The body is taken over before the call is dropped below. An unset obytes marks failure,
    // whereas an empty body of a 2xx answer is still set and goes on to the writer.
    if (e.Success() && acceptable(e.httpStatus()))
        m_file->obytes = m_call->ResponseAsBinary();
    else
        m_file->obytes.reset();
    m_call.reset();
    if (!m_file->obytes) {
        finish(false);
        return;
    }
    m_writer = platform::AsyncFileWriter::create();
    connect(m_writer.get(), &platform::AsyncFileWriter::outputProgress, this, &RfSynchFileDowloader::onWritten);
    connect(m_writer.get(), &platform::AsyncFileWriter::ioError, this, &RfSynchFileDowloader::onWriteError);
    m_writer->open(m_file->localPathTemp());
    m_writer->write(*m_file->obytes);
}

bool RfSynchFileDowloader::acceptable(int httpStatus) const
{
    if (httpStatus >= 200 && httpStatus < 300)
        return true;
    // A completed transfer without a status came from an address of another
    // scheme (file, data), which brings no HTTP answer.
    if (httpStatus < 0) {
        Log::line(QStringLiteral("ERROR: download of %1 failed: only http and https addresses are downloaded")
                      .arg(Log::address(m_file->remoteUrl)));
        return false;
    }
    Log::line(QStringLiteral("ERROR: download of %1 answered with HTTP status %2")
                  .arg(Log::address(m_file->remoteUrl))
                  .arg(httpStatus));
    return false;
}

void RfSynchFileDowloader::onWritten(qint64 pending)
{
    const qint64 total = m_file->obytesLength();
    // With 1000 bytes in all and 250 pending, the ratio is 0.8 + 0.2 * 0.75 = 0.95.
    m_file->downloadRatio = 0.8 + 0.2 * (total > 0 ? double(total - pending) / double(total) : 1.0);
    fire(DOWNLOAD_PROGRESS);
    // The writer is tested again because a listener of the progress event may have disposed of the
    // download.
    if (pending == 0 && m_writer)
        finish(true);
}

void RfSynchFileDowloader::onWriteError()
{
    finish(false);
}

void RfSynchFileDowloader::finish(bool ok)
{
    // The transfer and writer are dropped before the file is moved or removed. Clearing m_active
    // keeps a later dispose() from touching the transfer file of a download that has ended.
    stop();
    m_active = false;
    const QString temp = transferFile();
    // A move that fails counts as a failed download, and the address joins the session set only
    // after the move.
    if (ok && platform::Files::replace(temp, m_file->localPath)) {
        s_session.insert(m_file->remoteUrl);
        m_file->downloadStatus = RfSynchFile::DOWNLOAD_STATUS_OK;
    } else {
        if (!keepsPartial())
            QFile::remove(temp);
        m_file->downloadStatus = RfSynchFile::DOWNLOAD_STATUS_KO;
    }
    // Fired last, since a listener may start the next download from here and so change m_file.
    fire(DOWNLOAD_COMPLETED);
}

void RfSynchFileDowloader::stop()
{
    m_call.reset();
    platform::AsyncFileWriter::discard(m_writer, this);
}

void RfSynchFileDowloader::dispose()
{
    stop();
    // Only an unfinished transfer has a file to remove; m_active is false before the first
    // download and after finish().
    if (m_active && m_file && !keepsPartial())
        QFile::remove(transferFile());
    m_active = false;
}

void RfSynchFileDowloader::fire(const QString &type)
{
    CustomEvent e(type, QVariant::fromValue(m_file));
    dispatchEvent(e);
}
