/*
 * Brings the content folder and the configuration up to date at start, in steps that events carry
 * forward. start() repairs and seeds the folder, then asks for the configuration; a document that
 * names a new archive leads on to a delta or a whole download, the check, the keeping of the last
 * good content, and unpacking. m_fetched, m_archiveFile and m_rebuilt carry the state from one
 * handler to the next. Progress is reported by appending tokens, and TOKEN_CONFIG comes when the
 * update has ended, with new content or with the old.
 */
#include "app/data/ContentUpdate.h"

#include "CustomEvent.h"
#include "Globals.h"
#include "Int21h.h"
#include "actions/ActionAbstract.h"
#include "actions/EventActionResponse.h"
#include "actions/qs/ActionQSGetConfig.h"
#include "app/data/ArchiveCheck.h"
#include "app/data/ArchiveDelta.h"
#include "app/data/ArchiveDownloadLog.h"
#include "app/data/ContentRollback.h"
#include "app/data/DataArchive.h"
#include "app/data/StoreFiles.h"
#include "rfile/RfPartialFile.h"
#include "rfile/RfQueueDownload.h"
#include "rfile/RfSynchFile.h"

#include "platform/Log.h"
#include "platform/app/Platform.h"
#include "platform/app/Settings.h"
#include "platform/zip/ZipErrorEvent.h"
#include "platform/zip/ZipExtractor.h"

#include <QDir>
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
    // Set before the work, so a second call does nothing even when seeding failed.
    m_started = true;
    recoverContent();
    StoreFiles::removeStaleTemporaries({ContentRollback::RECORD_FILE});
    // Without whole content neither the tokens nor the fetch follow, so the start stops here.
    if (!seedContent())
        return;
    m_tokens.append(TOKEN_FOLDERS);
    // Must come before startFetch(), which looks for the stored configuration to choose how long
    // to keep trying.
    copyStoredConfiguration();
    startFetch();
    m_store.openDatabase();
    // Does not wait for the answer to the fetch; TOKEN_CONFIG may come before or after it.
    m_tokens.append(TOKEN_GLOBALS);
}

void ContentUpdate::recoverContent()
{
    // An update of the content that a cut-off run left half merged is
    // finished before anything reads the folder.
    const QString unfinished = platform::ZipExtractor::recover(StoreFiles::resolveStorePath(StoreFiles::CONTENT_FOLDER));
    if (!unfinished.isEmpty())
        Log::line(QStringLiteral("ERROR: content update not finished: ") + unfinished);
    // Follows the unfinished merge because a roll-back renames the content folder, which must not
    // be half merged at that time.
    ContentRollback::recover();
    // Comes last because a finished roll-back changes which archive the record names.
    ContentRollback::removeUnnamedArchives(StoreFiles::cacheFolder());
}

// True also when nothing had to be seeded; false only when a copy failed.
bool ContentUpdate::seedContent()
{
    if (StoreFiles::showsLiveContent())
        return true;
    const QString shipped = StoreFiles::applicationFolder();
    QString version = Globals::versionNumber();
    if (version.isNull()) {
        // No descriptor to tell the version: the shipped content's own
        // marker does, so it is seeded as any package's is.
        const QStringList markers = QDir(shipped + QLatin1Char('/') + StoreFiles::CONTENT_FOLDER)
                                        .entryList({QStringLiteral("vers.*.txt")}, QDir::Files, QDir::Name);
        if (!markers.isEmpty()) {
            // Cuts "vers." (5 characters) from the front and ".txt" (4) from the end:
            // "vers.1.2.3.txt" gives "1.2.3". With several markers the first by name counts.
            version = markers.first().mid(5).chopped(4);
            Log::line(QStringLiteral("no version number in the descriptor: the shipped content's marker %1 gives %2")
                          .arg(markers.first(), version));
        }
    }
    const QString marker = StoreFiles::CONTENT_FOLDER + QStringLiteral("/vers.") + version + QStringLiteral(".txt");
    const QString shippedMarker = shipped + QLatin1Char('/') + marker;
    const QString storedMarker = StoreFiles::resolveStorePath(marker);
    // A stored marker of this version means that its content was seeded before. Under the debugger
    // that test is skipped, so the shipped content is copied again at each start.
    if (!QFileInfo::exists(shippedMarker) || (!Globals::isDebugger() && QFileInfo::exists(storedMarker)))
        return true;
    // The seeded content matches no archive; the marker goes last: a copy
    // cut off half way is made again next start.
    ContentRollback::forgetInstalledArchive();
    const QString content = StoreFiles::resolveStorePath(StoreFiles::CONTENT_FOLDER);
    QString failure = StoreFiles::copyTree(shipped + QLatin1Char('/') + StoreFiles::CONTENT_FOLDER, content, shippedMarker);
    if (QString error; failure.isEmpty() && !StoreFiles::copyFile(shippedMarker, storedMarker, error)) {
        Log::line(QStringLiteral("ERROR:") + shippedMarker + QLatin1Char(' ') + error);
        failure = shippedMarker + QStringLiteral(": ") + error;
    }
    if (failure.isEmpty())
        return true;
    // A page over half its files would be a dead one.
    const QString reason = QStringLiteral("the content cannot be seeded into %1: %2").arg(content, failure);
    if (auto *p = platform::Platform::current())
        p->application().fail(reason);
    else
        Log::line(QStringLiteral("ERROR: ") + reason);
    return false;
}

void ContentUpdate::copyStoredConfiguration()
{
    const QString stored = StoreFiles::resolveStorePathMain(StoreFiles::CONFIG_FILE);
    // An existing stored configuration is never overwritten by a shipped one.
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
    // A failed copy is only logged. startFetch() then finds no stored configuration and fetches
    // without an attempt limit.
    if (!StoreFiles::copyFile(source, stored, error))
        Log::line(QStringLiteral("ERROR:") + source + QLatin1Char(' ') + error);
    else
        m_store.storedArchiveCopied();
}

void ContentUpdate::startFetch()
{
    const bool hasStored = QFileInfo::exists(StoreFiles::resolveStorePathMain(StoreFiles::CONFIG_FILE));
    // Offline with a stored configuration, the start goes on at once. Offline without one, the
    // fetch is still sent, since there is nothing else to go on with.
    if (!Globals::hasNetwork() && hasStored) {
        m_tokens.append(TOKEN_CONFIG);
        return;
    }
    m_fetch.reset(new ActionQSGetConfig(nullptr, QString(), this));
    // With a stored configuration to fall back on, 3 attempts are enough; -1 sets no limit.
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
    // The action is gone after dispose(), and an answer that still arrives is ignored.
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
        // The order of these cases matters. Live content and an address that is not a web one are
        // ruled out first, and both clear the address. An archive rolled back or refused before
        // keeps its address, because the roll-back record already stops the download. Only what
        // passes all four tests is fetched.
        if (m_fetched->namesNewZipThan(*stored) && StoreFiles::showsLiveContent()) {
            // As after a failed download: the stored document keeps no
            // address, so the next run on the stored content fetches it.
            Log::line(QStringLiteral("content archive not fetched: the page comes from ") + StoreFiles::contentFolder());
            m_fetched->setZipUrl(QStringLiteral(""));
        } else if (m_fetched->namesNewZipThan(*stored) && !platform::Settings::isServiceAddress(m_fetched->ZipUrl())) {
            // Only a web address is fetched: a local file or inline data
            // would be unpacked from wherever the document points.
            Log::line(QStringLiteral("content archive refused, not an http or https address: ")
                      + Log::address(m_fetched->ZipUrl()).left(200));
            m_fetched->setZipUrl(QStringLiteral(""));
        } else if (m_fetched->namesNewZipThan(*stored)) {
            if (ContentRollback::isBad(m_fetched->ZipUrl())) {
                Log::line(QStringLiteral("content archive rolled back before, not downloaded again: ")
                          + Log::address(m_fetched->ZipUrl()));
            } else if (ContentRollback::wasRefused(ArchiveCheck::withSettings(*m_fetched).identity())) {
                Log::line(QStringLiteral("content archive refused before for its signature, not downloaded again "
                                         "until the configuration names another: ")
                          + Log::address(m_fetched->ZipUrl()));
            } else {
                m_fetch.reset();
                startArchiveDownload();
                // No token yet: the download path appends TOKEN_CONFIG when it ends, and appending
                // it here as well would report the configuration before its content is there.
                return;
            }
        }
    }
    // Reached after a failed fetch too: the application then goes on with the stored
    // configuration.
    m_fetch.reset();
    m_tokens.append(TOKEN_CONFIG);
}

void ContentUpdate::startArchiveDownload()
{
    // The GUID name is what removeUnnamedArchives() looks for in the cache folder, so an archive
    // left by a cut-off run goes at the next start.
    m_archiveFile = StoreFiles::cacheFolder() + QLatin1Char('/') + Int21h::NewGuid() + QStringLiteral(".zip");
    m_rebuilt = false;
    auto *p = platform::Platform::current();
    const QString installed = ContentRollback::installedArchive();
    // Without a platform object there is no setting to ask, and a delta is tried whenever an
    // installed archive is kept.
    if (p && !p->settings().deltaUpdates()) {
        Log::line(QStringLiteral("content archive fetched whole: delta updates are off"));
    } else if (installed.isNull()) {
        Log::line(QStringLiteral("content archive fetched whole: no archive of the installed content is kept"));
    } else {
        Log::line(QStringLiteral("content archive delta started: ") + Log::address(m_fetched->ZipUrl()));
        m_delta.reset(new ArchiveDelta(this));
        m_delta->addEventListener(ArchiveDelta::COMPLETE, this, &ContentUpdate::onDeltaEnded);
        m_delta->addEventListener(ArchiveDelta::FAILED, this, &ContentUpdate::onDeltaEnded);
        m_delta->start(m_fetched->ZipUrl(), installed, m_archiveFile);
        return;
    }
    startFullDownload();
}

// Handles both ends of a delta, COMPLETE and FAILED, and tells them apart by the event type.
void ContentUpdate::onDeltaEnded(platform::Event &event)
{
    ArchiveDelta *delta = m_delta.get();
    if (!delta || !m_fetched)
        return;
    // Figures and reason are copied out first, because the reset below ends the object they come
    // from.
    const ArchiveDelta::Figures figures = delta->figures();
    const QString reason = delta->reason();
    m_delta.reset();
    if (event.type() == ArchiveDelta::FAILED) {
        Log::line(QStringLiteral("content archive fetched whole, no delta: %1 (%2 in %3 spent)")
                      .arg(reason, Log::count(figures.bytesReceived, QStringLiteral("byte")),
                           Log::count(figures.requests, QStringLiteral("request"))));
        // Uses the same m_archiveFile that the delta was given as its target.
        startFullDownload();
        return;
    }
    Log::line(QStringLiteral("content archive rebuilt by delta: %1 reused (%2), %3 fetched; %4 in %5 in place of %6")
                  .arg(Log::count(figures.filesReused, QStringLiteral("file")),
                       Log::count(figures.bytesReused, QStringLiteral("byte")), QString::number(figures.filesFetched),
                       Log::count(figures.bytesReceived, QStringLiteral("byte")),
                       Log::count(figures.requests, QStringLiteral("request")),
                       Log::count(figures.archiveSize, QStringLiteral("byte"))));
    // Marks the file as rebuilt, so a refusal or an unpacking error later on can still fall back
    // to a whole download.
    m_rebuilt = true;
    onArchiveFetched();
}

void ContentUpdate::startFullDownload()
{
    // Ends the fallback: once the archive is fetched whole, fetchWholeAfterDelta() returns false,
    // so a bad archive cannot send the update round in a loop.
    m_rebuilt = false;
    RfQueueDownload &queue = m_fetched->downloader();
    // The log hears the end of the download before this update drops it.
    m_downloadLog = new ArchiveDownloadLog(queue, m_fetched->ZipUrl(), this);
    queue.addEventListener(RfQueueDownload::DOWNLOAD_COMPLETED, this, &ContentUpdate::onDownloadCompleted);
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
    // The pointer is cleared before the object is deleted, so archiveProgress() gives -1 and does
    // not reach a deleted log.
    delete std::exchange(m_downloadLog, nullptr);
    const auto file = event.args().value<RfSynchFilePtr>();
    // An event that carries no file counts as a failed download.
    if (!file || file->downloadStatus != RfSynchFile::DOWNLOAD_STATUS_OK) {
        Log::line(QStringLiteral("ERROR: content archive not downloaded: ") + Log::address(m_fetched->ZipUrl()));
        keepOldContent();
        return;
    }
    // Hands on the digest that came with the download; after a delta the argument is left out.
    onArchiveFetched(file->sha256);
}

void ContentUpdate::onArchiveFetched(const QByteArray &digest)
{
    // A rebuilt archive comes without its digest: the check reads the file.
    const ArchiveCheck check = ArchiveCheck::withSettings(*m_fetched);
    bool lasting = false;
    // A refusal goes one of three ways. A lasting one is remembered, so this archive is not
    // fetched again. Another one on a rebuilt archive leads to a whole download. Another one on a
    // whole archive is final for this run, but is not remembered.
    if (const QString refusal = check.refusal(m_archiveFile, digest, &lasting); !refusal.isEmpty()) {
        // The bytes are right and the signature is not: no fetch mends that.
        if (lasting)
            ContentRollback::rememberRefused(check.identity());
        else if (fetchWholeAfterDelta(QStringLiteral("refused, ") + refusal))
            return;
        Log::line(QStringLiteral("ERROR: content archive refused, %1: %2").arg(refusal, Log::address(m_fetched->ZipUrl())));
        keepOldContent();
        return;
    }
    // Must come before unpacking, which changes the folder that is kept here. The result is not
    // looked at: when nothing could be kept, the update goes on without a way back.
    ContentRollback::keepLastGood(m_store.storedArchive()->UpdateFullVersion(), m_fetched->UpdateFullVersion(),
                                  m_fetched->ZipUrl());
    startExtraction(m_archiveFile);
}

// True means that a new download is under way, so the caller must return without ending the
// update. False means that the archive was fetched whole already and the caller handles the
// failure.
bool ContentUpdate::fetchWholeAfterDelta(const QString &failure)
{
    if (!m_rebuilt)
        return false;
    Log::line(QStringLiteral("ERROR: content archive rebuilt by delta %1; fetching it whole: %2")
                  .arg(failure, Log::address(m_fetched->ZipUrl())));
    // Only the file goes; m_archiveFile keeps the name, and the whole download writes to it.
    StoreFiles::removeFile(m_archiveFile);
    startFullDownload();
    return true;
}

// Ends an update that failed before unpacking. The content folder is untouched, and the cleared
// address lets a later run fetch the archive again.
void ContentUpdate::keepOldContent()
{
    removeArchiveFile();
    m_fetched->setZipUrl(QStringLiteral(""));
    m_tokens.append(TOKEN_CONFIG);
}

void ContentUpdate::startExtraction(const QString &archive)
{
    m_extractor.reset(new platform::ZipExtractor(this));
    // The unpacking limit comes from the settings; without a platform object the extractor keeps
    // its own limits.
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
    // The counts are read here because endExtraction() drops the extractor. The trial stays open:
    // unpacked files do not yet show that the page starts.
    Log::line(QStringLiteral("content archive unpacked: %1, %2")
                  .arg(Log::count(m_extractor->unpacked().files, QStringLiteral("file")),
                       Log::count(m_extractor->unpacked().bytes, QStringLiteral("byte"))));
    // The archive stays as the installed content's: the next update's delta
    // starts from it.
    ContentRollback::keepInstalledArchive(std::exchange(m_archiveFile, QString()));
    // The exchange above left m_archiveFile empty, so the cleanup in here does not touch the
    // archive just handed over.
    endExtraction();
}

void ContentUpdate::onExtractionError(platform::ZipErrorEvent &event)
{
    // Comes before the fallback: a whole download passes through onArchiveFetched() again, and
    // keepLastGood() there opens a trial of its own.
    ContentRollback::cancelTrial();
    if (m_fetched && fetchWholeAfterDelta(QStringLiteral("not unpacked, ") + event.message())) {
        m_extractor.reset();
        return;
    }
    Log::line(QStringLiteral("ERROR: content archive not unpacked: ") + event.message());
    if (m_fetched)
        m_fetched->setZipUrl(QStringLiteral(""));
    endExtraction();
}

// Shared end of unpacking, for success and for a final error. The token goes last, when the
// extractor and the temporary archive are already dealt with.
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
    // The name is cleared even when the file could not be deleted; the cleanup of the cache folder
    // at the next start tries again.
    m_archiveFile.clear();
}

// Gives -1 whenever no whole download is running, so also during a delta, the check and unpacking.
double ContentUpdate::archiveProgress() const
{
    return m_downloadLog ? m_downloadLog->progress() : -1;
}

// Can run more than once, since each pointer is null afterwards. The download log goes first
// because it was built on the queue that setDownloader(nullptr) takes away from the document. No
// token is appended, so a disposed update does not report an end.
void ContentUpdate::dispose()
{
    delete std::exchange(m_downloadLog, nullptr);
    m_fetch.reset();
    m_delta.reset();
    if (m_fetched)
        m_fetched->setDownloader(nullptr);
    m_extractor.reset();
}
