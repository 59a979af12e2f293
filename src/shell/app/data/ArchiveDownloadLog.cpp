/*
 * Logs the course of one queued download from the queue's progress and completion events. The
 * constructor starts the clock and subscribes; progress events give the size line once and then
 * the share at intervals, and the completion event ends the subscription and writes the total. The
 * share is updated even when no line is due, so progress() does not depend on the pace of the log.
 */
#include "app/data/ArchiveDownloadLog.h"

#include "CustomEvent.h"
#include "rfile/RfQueueDownload.h"
#include "rfile/RfSynchFile.h"

#include "platform/Log.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

using platform::Log;

ArchiveDownloadLog::ArchiveDownloadLog(RfQueueDownload &queue, const QString &address, QObject *parent)
    : QObject(parent), m_queue(&queue)
{
    m_started.start();
    queue.addEventListener(RfQueueDownload::DOWNLOAD_PROGRESS, this, &ArchiveDownloadLog::onProgress);
    queue.addEventListener(RfQueueDownload::DOWNLOAD_COMPLETED, this, &ArchiveDownloadLog::onCompleted);
    Log::line(QStringLiteral("content archive download started: ") + Log::address(address));
}

ArchiveDownloadLog::~ArchiveDownloadLog()
{
    dispose();
}

void ArchiveDownloadLog::dispose()
{
    if (m_queue)
        m_queue->removeEventListenersOf(this);
    // Makes a second call harmless: the destructor calls this again after a completion.
    m_queue.clear();
}

void ArchiveDownloadLog::onProgress(CustomEvent &event)
{
    const auto file = event.args().value<RfSynchFilePtr>();
    if (!file)
        return;
    if (!m_sizeLogged && file->downloadTotal > 0) {
        m_sizeLogged = true;
        // A resumed download announces the length of the rest only.
        Log::line(QStringLiteral("content archive size: ") + Log::count(file->resumedAt + file->downloadTotal, QStringLiteral("byte")));
    }
    m_progress = std::clamp(file->downloadRatio, 0.0, 1.0);
    const qint64 now = m_started.elapsed();
    // m_lastLine starts at -1000, so the first event with a known size is logged even at 0 ms.
    if (file->downloadTotal <= 0 || now - m_lastLine < PROGRESS_INTERVAL_MS)
        return;
    m_lastLine = now;
    // Rounded down, so that 0.999 shows as 99% and 100% appears only when the share is 1.
    Log::line(QStringLiteral("content archive download: %1%").arg(int(std::floor(m_progress * 100))));
}

void ArchiveDownloadLog::onCompleted(CustomEvent &event)
{
    // Done before the status is looked at, so a failed download ends the listening too.
    dispose();
    const auto file = event.args().value<RfSynchFilePtr>();
    if (!file || file->downloadStatus != RfSynchFile::DOWNLOAD_STATUS_OK)
        return;
    m_progress = 1;
    const qint64 size = QFileInfo(file->localPath).size();
    QString line = QStringLiteral("content archive downloaded: %1 in %2 s")
                       .arg(Log::count(size, QStringLiteral("byte")))
                       .arg(double(m_started.elapsed()) / 1000, 0, 'f', 1);
    // With 1000 bytes on disk and a resume at 400, the line adds that 600 were fetched afterwards.
    if (file->resumedAt > 0)
        line += QStringLiteral(", %1 of them after resuming at %2").arg(size - file->resumedAt).arg(file->resumedAt);
    Log::line(line);
}
