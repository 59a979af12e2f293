#include "app/data/ContentUpdate.h"

#include "CustomEvent.h"
#include "Globals.h"
#include "Int21h.h"
#include "actions/ActionAbstract.h"
#include "actions/EventActionResponse.h"
#include "actions/qs/ActionQSGetConfig.h"
#include "app/data/ArchiveDownloadLog.h"
#include "app/data/ContentRollback.h"
#include "app/data/DataArchive.h"
#include "app/data/StoreFiles.h"
#include "rfile/RfPartialFile.h"
#include "rfile/RfQueueDownload.h"
#include "rfile/RfSynchFile.h"

#include "platform/Log.h"
#include "platform/app/Platform.h"
#include "platform/zip/ZipErrorEvent.h"
#include "platform/zip/ZipExtractor.h"

#include <QFile>
#include <QFileInfo>

using platform::Log;

ContentUpdate::ContentUpdate(Store store, QObject *parent) : QObject(parent), m_store(std::move(store)) {}

ContentUpdate::~ContentUpdate()
{
    dispose();
}

void ContentUpdate::start()
{
    if (m_started)
        return;
    m_started = true;
    recoverContent();
    StoreFiles::removeStaleTemporaries();
    seedContent();
    m_tokens.append(TOKEN_FOLDERS);
    copyStoredConfiguration();
    startFetch();
    m_store.openDatabase();
    m_tokens.append(TOKEN_GLOBALS);
}

void ContentUpdate::recoverContent()
{
    // An update of the content that a cut-off run left half merged is
    // finished before anything reads the folder.
    const QString unfinished = platform::ZipExtractor::recover(StoreFiles::resolveStorePath(StoreFiles::CONTENT_FOLDER));
    if (!unfinished.isEmpty())
        Log::line(QStringLiteral("ERROR: content update not finished: ") + unfinished);
    ContentRollback::recover();
}

void ContentUpdate::seedContent()
{
    if (StoreFiles::showsLiveContent())
        return;
    const QString marker =
        StoreFiles::CONTENT_FOLDER + QStringLiteral("/vers.") + Globals::versionNumber() + QStringLiteral(".txt");
    const QString shipped = StoreFiles::applicationFolder();
    const QString shippedMarker = shipped + QLatin1Char('/') + marker;
    const QString storedMarker = StoreFiles::resolveStorePath(marker);
    if (!QFileInfo::exists(shippedMarker) || (!Globals::isDebugger() && QFileInfo::exists(storedMarker)))
        return;
    // The marker goes last: a copy cut off half way is made again next start.
    StoreFiles::copyTree(shipped + QLatin1Char('/') + StoreFiles::CONTENT_FOLDER,
                         StoreFiles::resolveStorePath(StoreFiles::CONTENT_FOLDER), shippedMarker);
    QString error;
    if (!StoreFiles::copyFile(shippedMarker, storedMarker, error))
        Log::line(QStringLiteral("ERROR:") + shippedMarker + QLatin1Char(' ') + error);
}

void ContentUpdate::copyStoredConfiguration()
{
    const QString stored = StoreFiles::resolveStorePathMain(StoreFiles::CONFIG_FILE);
    if (QFileInfo::exists(stored))
        return;
    // A copy in the storage folder, else the package's own document: so a
    // first start opens the application even without network.
    QString source = StoreFiles::resolveStorePath(QStringLiteral("storage/") + StoreFiles::CONFIG_FILE);
    if (!QFileInfo::exists(source))
        source = StoreFiles::applicationFolder() + QStringLiteral("/storage/") + StoreFiles::CONFIG_FILE;
    if (!QFileInfo::exists(source))
        return;
    QString error;
    if (!StoreFiles::copyFile(source, stored, error))
        Log::line(QStringLiteral("ERROR:") + source + QLatin1Char(' ') + error);
    else
        m_store.storedArchiveCopied();
}

void ContentUpdate::startFetch()
{
    const bool hasStored = QFileInfo::exists(StoreFiles::resolveStorePathMain(StoreFiles::CONFIG_FILE));
    if (!Globals::hasNetwork() && hasStored) {
        m_tokens.append(TOKEN_CONFIG);
        return;
    }
    m_fetch.reset(new ActionQSGetConfig(nullptr, QString(), this));
    m_fetch->setActionMaxTentativi(hasStored ? 3 : -1);
    m_fetch->addEventListener(EventActionResponse::EVENT_ACTION_DONE, this, &ContentUpdate::onConfigResponse);
    // Failed attempts are logged by the action itself.
    Log::line(QStringLiteral("configuration fetch sent: %1 (%2)")
                  .arg(Log::address(m_fetch->ActionWebUrl()), hasStored ? QStringLiteral("at most 3 attempts") : QStringLiteral("no attempt limit")));
    m_fetch->exec(ActionAbstract::DLG_NO);
}

void ContentUpdate::onConfigResponse(platform::Event &)
{
    ActionQSGetConfig *action = m_fetch.get();
    if (!action)
        return;
    action->removeEventListenersOf(this);
    Log::line(action->responseStatus() == ActionAbstractQS::RESPONSE_SUCCESS
                  ? QStringLiteral("configuration fetch answered: status %1").arg(action->responseStatus())
                  : QStringLiteral("configuration fetch failed: status %1, going on with the stored configuration").arg(action->responseStatus()));
    if (action->responseStatus() == ActionAbstractQS::RESPONSE_SUCCESS) {
        m_fetched = std::make_shared<DataArchive>(action->responseData());
        const auto stored = m_store.storedArchive();
        if (m_fetched->isNewerThan(*stored))
            stored->setLastVersion(m_fetched);
        if (m_fetched->namesNewZipThan(*stored) && StoreFiles::showsLiveContent()) {
            // As after a failed download: the stored document keeps no
            // address, so the next run on the stored content fetches it.
            Log::line(QStringLiteral("content archive not fetched: the page comes from ") + StoreFiles::contentFolder());
            m_fetched->setZipUrl(QStringLiteral(""));
        } else if (m_fetched->namesNewZipThan(*stored)) {
            if (!ContentRollback::isBad(m_fetched->ZipUrl())) {
                m_fetch.reset();
                startArchiveDownload();
                return;
            }
            Log::line(QStringLiteral("content archive rolled back before, not downloaded again: ")
                      + Log::address(m_fetched->ZipUrl()));
        }
    }
    m_fetch.reset();
    m_tokens.append(TOKEN_CONFIG);
}

void ContentUpdate::startArchiveDownload()
{
    RfQueueDownload &queue = m_fetched->downloader();
    // The log hears the end of the download before this update drops it.
    m_downloadLog = new ArchiveDownloadLog(queue, m_fetched->ZipUrl(), this);
    queue.addEventListener(RfQueueDownload::DOWNLOAD_COMPLETED, this, &ContentUpdate::onDownloadCompleted);
    m_archiveFile = StoreFiles::cacheFolder() + QLatin1Char('/') + Int21h::NewGuid() + QStringLiteral(".zip");
    auto file = std::make_shared<RfSynchFile>(m_fetched->ZipUrl(), m_archiveFile, RfSynchFile::RESPONSE_BINARY, false);
    // A cut download of this address, in this run or an earlier one, goes on.
    file->resumeFile =
        StoreFiles::cacheFolder() + QLatin1Char('/') + Int21h::MD5(file->remoteUrl) + QStringLiteral(".zip.part");
    RfPartialFile(file->resumeFile).discardOthers();
    queue.append(file);
    queue.start(true, false);
}

void ContentUpdate::onDownloadCompleted(CustomEvent &event)
{
    if (!m_fetched)
        return;
    m_fetched->downloader().removeEventListenersOf(this);
    delete std::exchange(m_downloadLog, nullptr);
    const auto file = event.args().value<RfSynchFilePtr>();
    if (!file || file->downloadStatus != RfSynchFile::DOWNLOAD_STATUS_OK) {
        Log::line(QStringLiteral("ERROR: content archive not downloaded: ") + Log::address(m_fetched->ZipUrl()));
        removeArchiveFile();
        m_fetched->setZipUrl(QStringLiteral(""));
        m_tokens.append(TOKEN_CONFIG);
        return;
    }
    if (!m_fetched->zipDigestMatches(file->localPath)) {
        Log::line(QStringLiteral("ERROR: content archive refused, its SHA-256 is not %1: %2")
                      .arg(m_fetched->ZipSHA256(), Log::address(m_fetched->ZipUrl())));
        removeArchiveFile();
        m_fetched->setZipUrl(QStringLiteral(""));
        m_tokens.append(TOKEN_CONFIG);
        return;
    }
    ContentRollback::keepLastGood(m_store.storedArchive()->UpdateFullVersion(), m_fetched->UpdateFullVersion(),
                                  m_fetched->ZipUrl());
    startExtraction(file->localPath);
}

void ContentUpdate::startExtraction(const QString &archive)
{
    m_extractor.reset(new platform::ZipExtractor(this));
    if (auto *p = platform::Platform::current()) {
        platform::ZipExtractor::Limits limits;
        limits.maxTotalBytes = p->settings().contentUnpackLimit();
        m_extractor->setLimits(limits);
    }
    m_extractor->addEventListener(platform::ZipExtractor::COMPLETE, this, &ContentUpdate::onExtractionComplete);
    m_extractor->addEventListener(platform::ZipExtractor::ERROR, this, &ContentUpdate::onExtractionError);
    const QString content = StoreFiles::resolveStorePath(StoreFiles::CONTENT_FOLDER);
    Log::line(QStringLiteral("content archive unpacking: %1 into %2").arg(archive, content));
    m_extractor->extract(archive, content);
}

void ContentUpdate::onExtractionComplete(platform::Event &)
{
    Log::line(QStringLiteral("content archive unpacked: %1 files, %2 bytes")
                  .arg(m_extractor->unpacked().files)
                  .arg(m_extractor->unpacked().bytes));
    endExtraction();
}

void ContentUpdate::onExtractionError(platform::ZipErrorEvent &event)
{
    Log::line(QStringLiteral("ERROR: content archive not unpacked: ") + event.message());
    ContentRollback::cancelTrial();
    if (m_fetched)
        m_fetched->setZipUrl(QStringLiteral(""));
    endExtraction();
}

void ContentUpdate::endExtraction()
{
    m_extractor.reset();
    removeArchiveFile();
    m_tokens.append(TOKEN_CONFIG);
}

void ContentUpdate::removeArchiveFile()
{
    if (!m_archiveFile.isEmpty() && !StoreFiles::removeFile(m_archiveFile))
        Log::line(QStringLiteral("ERROR: cannot delete ") + m_archiveFile);
    m_archiveFile.clear();
}

double ContentUpdate::archiveProgress() const
{
    return m_downloadLog ? m_downloadLog->progress() : -1;
}

void ContentUpdate::dispose()
{
    delete std::exchange(m_downloadLog, nullptr);
    m_fetch.reset();
    if (m_fetched)
        m_fetched->setDownloader(nullptr);
    m_extractor.reset();
}
