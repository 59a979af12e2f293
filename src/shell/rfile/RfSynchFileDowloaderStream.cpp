#include "rfile/RfSynchFileDowloaderStream.h"

#include "CustomEvent.h"
#include "web/StreamDownloader.h"

#include <QUrl>

RfSynchFileDowloaderStream::RfSynchFileDowloaderStream(double tmo, QObject *parent) : RfSynchFileDowloader(tmo, parent)
{
}

RfSynchFileDowloaderStream::~RfSynchFileDowloaderStream()
{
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
    m_stream->download(QNetworkRequest(QUrl(m_file->remoteUrl, QUrl::TolerantMode)), m_file->localPathTemp());
}

void RfSynchFileDowloaderStream::onStreamInit(CustomEvent &)
{
    fire(DOWNLOAD_INIT);
}

void RfSynchFileDowloaderStream::onStreamProgress(CustomEvent &)
{
    m_file->downloadRatio = m_stream->progressRatio();
    m_file->downloadTotal = m_stream->totalBytes();
    fire(DOWNLOAD_PROGRESS);
}

void RfSynchFileDowloaderStream::onStreamEnded(CustomEvent &e)
{
    const bool completed = e.type() == StreamDownloader::DOWNLOAD_COMPLETED && acceptable(m_stream->httpStatus());
    m_file->downloadRatio = 1;
    finish(completed);
}

void RfSynchFileDowloaderStream::stop()
{
    m_stream.reset();
    RfSynchFileDowloader::stop();
}
