/*
 * Downloads queued files one after another. start subscribes onFrame to the ticks; onFrame takes
 * the head of the queue and hands it to a new downloader, whose events come back to the handlers
 * here. The file stays in m_queue while it is downloaded and leaves it with its final outcome.
 * m_current is the lock: while it is set no other download starts, and clearing it lets the next
 * tick go on.
 */
#include "rfile/RfQueueDownload.h"

#include "Common.h"
#include "CustomEvent.h"
#include "rfile/RfSynchFileDowloader.h"
#include "rfile/RfSynchFileDowloaderStream.h"

#include "platform/display/Stage.h"

#include <QCoreApplication>

namespace {
// Addresses are compared as exact strings, so "a.png" and "a.png?v=1" are two entries.
int indexByUrl(const QList<RfSynchFilePtr> &list, const RfSynchFile &item)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i]->remoteUrl == item.remoteUrl)
            return int(i);
    }
    return -1;
}
} // namespace

RfQueueDownload &RfQueueDownload::that()
{
    // The QPointer turns null when the instance is destroyed, so a later call makes a new one.
    static QPointer<RfQueueDownload> instance;
    if (!instance)
        instance = new RfQueueDownload(nullptr, QCoreApplication::instance());
    return *instance;
}

RfQueueDownload::RfQueueDownload(platform::EventDispatcher *frames, QObject *parent)
    : platform::EventDispatcher(parent), m_frames(frames)
{
}

RfQueueDownload::~RfQueueDownload()
{
    dispose();
}

void RfQueueDownload::start(bool useStreamDownloader, bool cacheDone)
{
    m_successCount = 0;
    m_errorCount = 0;
    m_useStreams = useStreamDownloader;
    m_keepDone = cacheDone;
    // Unsubscribing first keeps a repeated start from listening twice, and must come before
    // m_ticking is replaced, since stop uses the old source.
    stop();
    m_ticking = m_frames ? m_frames.data() : static_cast<platform::EventDispatcher *>(Common::stage());
    if (m_ticking)
        m_ticking->addEventListener(platform::Stage::ENTER_FRAME, this, &RfQueueDownload::onFrame);
}

void RfQueueDownload::stop()
{
    if (m_ticking)
        m_ticking->removeEventListener(platform::Stage::ENTER_FRAME, this, &RfQueueDownload::onFrame);
    m_ticking = nullptr;
}

void RfQueueDownload::dispose()
{
    stop();
    // With m_current null, a completion that still arrives is ignored by onDownloaderCompleted.
    m_current.reset();
    m_downloader.reset();
    m_queue.clear();
}

void RfQueueDownload::append(const RfSynchFilePtr &item)
{
    add(item, false);
}

void RfQueueDownload::appendToHead(const RfSynchFilePtr &item)
{
    add(item, true);
}

void RfQueueDownload::add(RfSynchFilePtr item, bool atHead)
{
    const int queued = findInQueue(*item);
    if (queued >= 0) {
        if (atHead)
            m_queue.move(queued, 0);
        return;
    }
    const int done = findInDone(*item);
    if (done >= 0) {
        if (m_done[done]->downloadStatus == RfSynchFile::DOWNLOAD_STATUS_OK)
            return;
        // The earlier record is queued instead of the one passed in, and keeps its fields, the
        // attempt count included.
        item = m_done.takeAt(done);
    }
    if (atHead)
        m_queue.prepend(item);
    else
        m_queue.append(item);
}

int RfQueueDownload::findInQueue(const RfSynchFile &item) const
{
    return indexByUrl(m_queue, item);
}

int RfQueueDownload::findInDone(const RfSynchFile &item) const
{
    return indexByUrl(m_done, item);
}

void RfQueueDownload::onFrame(platform::Event &)
{
    if (m_queue.isEmpty() || m_current)
        return;
    m_current = m_queue.first();
    m_current->downloadStatus = RfSynchFile::DOWNLOAD_STATUS_PROGRESS;
    RfSynchFileDowloader *downloader = m_downloader.reset(
        m_useStreams ? new RfSynchFileDowloaderStream(-1, this) : new RfSynchFileDowloader(-1, this));
    // The listeners are in place before download() is called, so events fired during that call are
    // heard too.
    downloader->addEventListener(RfSynchFileDowloader::DOWNLOAD_INIT, this, &RfQueueDownload::onDownloaderEvent);
    downloader->addEventListener(RfSynchFileDowloader::DOWNLOAD_PROGRESS, this, &RfQueueDownload::onDownloaderEvent);
    downloader->addEventListener(RfSynchFileDowloader::DOWNLOAD_COMPLETED, this,
                                 &RfQueueDownload::onDownloaderCompleted);
    downloader->download(m_current);
}

void RfQueueDownload::onDownloaderEvent(CustomEvent &e)
{
    fire(e.type(), e.args().value<RfSynchFilePtr>());
}

void RfQueueDownload::onDownloaderCompleted(CustomEvent &e)
{
    if (e.target() == m_downloader.get())
        m_downloader.reset();
    const RfSynchFilePtr file = e.args().value<RfSynchFilePtr>();
    if (!m_current || file != m_current)
        return;
    // With the defaults 1 and 3, the first two failures raise the count to 2 and 3 and are
    // retried; the third finds 3 < 3 false and is final. The file keeps its place in the queue,
    // but the next tick starts whatever is at the head by then.
    if (file->downloadStatus == RfSynchFile::DOWNLOAD_STATUS_KO && file->tentativiFatti++ < file->tentativiMassimo) {
        file->downloadStatus = RfSynchFile::DOWNLOAD_STATUS_NULL;
        m_current.reset();
        return;
    }
    m_current.reset();
    // The position is looked up because appendToHead may have put other files in front during the
    // download.
    const qsizetype index = m_queue.indexOf(file);
    if (index >= 0) {
        if (file->downloadStatus == RfSynchFile::DOWNLOAD_STATUS_OK)
            ++m_successCount;
        else
            ++m_errorCount;
        // A file that is not kept is forgotten, so its address can be queued again even after a
        // success.
        if (m_keepDone)
            m_done.append(file);
        m_queue.removeAt(index);
        // Fired last, so that listeners find the counts and the queue already updated and may
        // append more files.
        fire(DOWNLOAD_COMPLETED, file);
    }
}

void RfQueueDownload::fire(const QString &type, const RfSynchFilePtr &file)
{
    CustomEvent e(type, QVariant::fromValue(file));
    dispatchEvent(e);
}
