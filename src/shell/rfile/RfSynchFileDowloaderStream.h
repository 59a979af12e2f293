#pragma once

#include "rfile/RfSynchFileDowloader.h"

#include "platform/events/AsyncChild.h"

class CustomEvent;
class StreamDownloader;

// The downloader that streams the body into the temporary file as it arrives
// (StreamDownloader), so the body is never held whole in memory. It sets no
// time-out of its own: the HTTP client's default idle time-out applies.
class RfSynchFileDowloaderStream : public RfSynchFileDowloader {
    Q_OBJECT
public:
    explicit RfSynchFileDowloaderStream(double tmo = -1, QObject *parent = nullptr);
    ~RfSynchFileDowloaderStream() override;

protected:
    void startTransfer() override;
    void stop() override;

private:
    void onStreamInit(CustomEvent &e);
    void onStreamProgress(CustomEvent &e);
    void onStreamEnded(CustomEvent &e);

    platform::AsyncChild<StreamDownloader> m_stream{this};
};
