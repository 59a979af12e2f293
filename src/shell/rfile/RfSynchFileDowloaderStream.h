#pragma once

#include "rfile/RfSynchFileDowloader.h"

#include "platform/events/AsyncChild.h"

class CustomEvent;
class StreamDownloader;

// The downloader that streams the body into the temporary file as it arrives
// (StreamDownloader), so the body is never held whole in memory. It sets no
// time-out of its own: the HTTP client's default idle time-out applies.
// A record with a resumeFile is written there: a download cut after part of
// the body keeps it with the answer's validators, and the next attempt asks
// for the rest (Range, If-Range), appends it on a 206 and starts over on a
// 200; the finished file must have the whole body's length.
class RfSynchFileDowloaderStream : public RfSynchFileDowloader {
    Q_OBJECT
public:
    explicit RfSynchFileDowloaderStream(double tmo = -1, QObject *parent = nullptr);
    ~RfSynchFileDowloaderStream() override;

protected:
    void startTransfer() override;
    void stop() override;
    QString transferFile() const override;
    bool keepsPartial() const override;

private:
    void onStreamInit(CustomEvent &e);
    void onStreamProgress(CustomEvent &e);
    void onStreamEnded(CustomEvent &e);
    // Stores the validators of the answer beside the resume file, once per
    // transfer, and keeps the whole body's length.
    void noteAnswer();
    // Whether the finished resume file holds the whole body's length; a
    // file that does not is dropped with its validators.
    bool wholeLength();

    platform::AsyncChild<StreamDownloader> m_stream{this};
    bool m_answerNoted = false;
    qint64 m_length = -1; // of the whole body, as the answer gave it
    qint64 m_resumeFrom = 0; // what the partial file held when the request asked for the rest
};
