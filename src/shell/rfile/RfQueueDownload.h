#pragma once

#include "rfile/RfSynchFile.h"

#include "platform/events/AsyncChild.h"
#include "platform/events/EventDispatcher.h"

#include <QList>
#include <QPointer>

class CustomEvent;
class RfSynchFileDowloader;

// Downloads a queue of files one at a time. At every frame tick, once
// started, it starts the head of the queue when nothing is being downloaded.
// A failed file with attempts left goes back to waiting and is tried again
// at a following tick; each file's final outcome is announced once with
// DOWNLOAD_COMPLETED (a CustomEvent with the file). DOWNLOAD_INIT and
// DOWNLOAD_PROGRESS of its downloaders are fired again from the queue.
class RfQueueDownload : public platform::EventDispatcher {
    Q_OBJECT
public:
    static inline const QString DOWNLOAD_INIT = QStringLiteral("DOWNLOAD_INIT");
    static inline const QString DOWNLOAD_PROGRESS = QStringLiteral("DOWNLOAD_PROGRESS");
    static inline const QString DOWNLOAD_COMPLETED = QStringLiteral("DOWNLOAD_COMPLETED");

    // The shared queue, ticking with the root surface.
    static RfQueueDownload &that();

    // Frame ticks ("enterFrame") come from `frames`; when it is null, from
    // the root surface (Common::stage()) as it is when start() is called.
    explicit RfQueueDownload(platform::EventDispatcher *frames = nullptr, QObject *parent = nullptr);
    ~RfQueueDownload() override;

    void start(bool useStreamDownloader, bool cacheDone);
    // Ends the checking at frame ticks; the current download goes on.
    void stop();
    // Ends the checking, drops the current download and empties the queue
    // (the done list stays).
    void dispose();

    // Queues the file unless its address is queued, or done successfully; a
    // failed earlier record of the address is queued again in its place.
    void append(const RfSynchFilePtr &item);
    // The same, at the head; a queued file moves to the head.
    void appendToHead(const RfSynchFilePtr &item);
    // Index of the first entry with the same remoteUrl, or -1.
    int findInQueue(const RfSynchFile &item) const;
    int findInDone(const RfSynchFile &item) const;

    int countQueue() const { return int(m_queue.size()); }
    int countDone() const { return int(m_done.size()); }
    int successCount() const { return m_successCount; }
    int errorCount() const { return m_errorCount; }

private:
    void add(RfSynchFilePtr item, bool atHead);
    void onFrame(platform::Event &e);
    void onDownloaderEvent(CustomEvent &e);
    void onDownloaderCompleted(CustomEvent &e);
    void fire(const QString &type, const RfSynchFilePtr &file);

    QPointer<platform::EventDispatcher> m_frames;
    QPointer<platform::EventDispatcher> m_ticking;
    QList<RfSynchFilePtr> m_queue;
    QList<RfSynchFilePtr> m_done;
    RfSynchFilePtr m_current;
    platform::AsyncChild<RfSynchFileDowloader> m_downloader{this};
    int m_successCount = 0;
    int m_errorCount = 0;
    bool m_keepDone = true;
    bool m_useStreams = false;
};
