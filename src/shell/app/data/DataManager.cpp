#include "app/data/DataManager.h"

#include "CustomEvent.h"
#include "Globals.h"
#include "Int21h.h"
#include "actions/ActionAbstract.h"
#include "actions/EventActionResponse.h"
#include "actions/qs/ActionQSGetConfig.h"
#include "actions/qs/ActionQSUserRemoteInfoUpdate.h"
#include "app/data/ContentRollback.h"
#include "app/data/DataArchive.h"
#include "app/data/Database.h"
#include "app/data/MeSessionInfo.h"
#include "app/data/SchedulerActionOutput.h"
#include "rfile/RfPartialFile.h"
#include "rfile/RfQueueDownload.h"
#include "rfile/RfSynchFile.h"

#include "platform/Log.h"
#include "platform/app/Platform.h"
#include "platform/files/Files.h"
#include "platform/storage/SqlError.h"
#include "platform/storage/SqlResult.h"
#include "platform/zip/ZipErrorEvent.h"
#include "platform/zip/ZipExtractor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>


using platform::Log;

namespace {

DataManager *s_instance = nullptr;

QString applicationFolder()
{
    auto *p = platform::Platform::current();
    return p ? p->folders().applicationDirectory() : QString();
}

QString cacheFolder()
{
    auto *p = platform::Platform::current();
    return p ? p->folders().cacheDirectory() : QString();
}

// Named by the digest of the application identifier, or by a fixed name
// without one, so the store never lands in the storage folder itself. Null
// without a storage folder.
QString digestFolder()
{
    const QString id = Globals::applicationID();
    return DataManager::resolveStorePath(id.isEmpty() ? DataManager::FALLBACK_STORE_FOLDER : Int21h::MD5(id));
}

// One file, through a copy beside the target renamed over it, so the target
// is never left half written.
bool copyFile(const QString &from, const QString &to, QString &error)
{
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    QFile source(from);
    if (!source.copy(part)) {
        error = source.errorString();
        return false;
    }
    if (!platform::Files::replace(part, to)) {
        error = QStringLiteral("cannot rename %1").arg(part);
        QFile::remove(part);
        return false;
    }
    return true;
}

// The content copy rules: folders are created as needed, files replace the
// same-named files, files only in the destination stay, a failed file is
// logged and skipped. `skip` (a path in `from`) is left out.
void copyTree(const QString &from, const QString &to, const QString &skip)
{
    QDir().mkpath(to);
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (!entry.exists() || entry.filePath() == skip)
            continue;
        const QString there = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            copyTree(entry.filePath(), there, skip);
            continue;
        }
        QString error;
        if (!copyFile(entry.filePath(), there, error))
            Log::line(QStringLiteral("ERROR:") + entry.filePath() + QLatin1Char(' ') + error);
    }
}

} // namespace

DataManager &DataManager::that()
{
    if (!s_instance)
        s_instance = new DataManager();
    return *s_instance;
}

void DataManager::reset()
{
    // The queue runs on this manager's database.
    SchedulerActionOutput::reset();
    delete std::exchange(s_instance, nullptr);
}

DataManager::DataManager() : QObject(QCoreApplication::instance()) {}

DataManager::~DataManager()
{
    dispose();
    if (s_instance == this)
        s_instance = nullptr;
}

void DataManager::addToken(const QString &token)
{
    m_tokens.append(token);
}

void DataManager::init()
{
    if (m_initDone)
        return;
    m_initDone = true;
    // An update of the content that a cut-off run left half merged is
    // finished before anything reads the folder.
    const QString unfinished = platform::ZipExtractor::recover(resolveStorePath(CONTENT_FOLDER));
    if (!unfinished.isEmpty())
        Log::line(QStringLiteral("ERROR: content update not finished: ") + unfinished);
    ContentRollback::recover();
    removeStaleTemporaries();
    seedContent();
    addToken(TOKEN_FOLDERS);
    copyStoredConfiguration();
    startFetch();
    db().init();
    // Statements wait for the open, so this answer comes once the store is
    // open: then the outgoing queue starts and sends what earlier runs left.
    db().execute({QStringLiteral("SELECT 1"), {}},
                 {this, [](const platform::SqlResult &) { SchedulerActionOutput::that().init(); },
                  [](const platform::SqlError &error) {
                      Log::line(QStringLiteral("ERROR: the outgoing queue cannot start: ") + error.message);
                  }});
    addToken(TOKEN_GLOBALS);
}

void DataManager::removeStaleTemporaries()
{
    // A save or copy cut off by a kill leaves its temporary file beside the
    // target: "<name>.XXXXXX" of a save, "<name>.part" of a copy. At start-up
    // none of them is in use.
    const QString anyFile = resolveStorePathMain(CONFIG_FILE);
    if (anyFile.isNull())
        return;
    static const QRegularExpression temporary(QStringLiteral("^(%1|%2)\\.([A-Za-z0-9]{6}|part)$")
                                                  .arg(QRegularExpression::escape(CONFIG_FILE),
                                                       QRegularExpression::escape(SESSION_FILE)));
    const QDir main = QFileInfo(anyFile).dir();
    for (const QString &name : main.entryList(QDir::Files | QDir::Hidden)) {
        if (!temporary.match(name).hasMatch())
            continue;
        if (QFile::remove(main.filePath(name)))
            Log::line(QStringLiteral("removed the temporary file of a cut-off save: ") + main.filePath(name));
        else
            Log::line(QStringLiteral("ERROR: cannot delete ") + main.filePath(name));
    }
}

void DataManager::seedContent()
{
    const QString marker = CONTENT_FOLDER + QStringLiteral("/vers.") + Globals::versionNumber() + QStringLiteral(".txt");
    const QString shippedMarker = applicationFolder() + QLatin1Char('/') + marker;
    const QString storedMarker = resolveStorePath(marker);
    if (!QFileInfo::exists(shippedMarker) || (!Globals::isDebugger() && QFileInfo::exists(storedMarker)))
        return;
    // The marker goes last: a copy cut off half way is made again next start.
    copyTree(applicationFolder() + QLatin1Char('/') + CONTENT_FOLDER, resolveStorePath(CONTENT_FOLDER), shippedMarker);
    QString error;
    if (!copyFile(shippedMarker, storedMarker, error))
        Log::line(QStringLiteral("ERROR:") + shippedMarker + QLatin1Char(' ') + error);
}

void DataManager::copyStoredConfiguration()
{
    const QString stored = resolveStorePathMain(CONFIG_FILE);
    if (QFileInfo::exists(stored))
        return;
    // A copy in the storage folder, else the package's own document: so a
    // first start opens the application even without network.
    QString source = resolveStorePath(QStringLiteral("storage/") + CONFIG_FILE);
    if (!QFileInfo::exists(source))
        source = applicationFolder() + QStringLiteral("/storage/") + CONFIG_FILE;
    if (!QFileInfo::exists(source))
        return;
    QString error;
    if (!copyFile(source, stored, error))
        Log::line(QStringLiteral("ERROR:") + source + QLatin1Char(' ') + error);
    else
        m_stored.reset(); // read again from the new copy
}

void DataManager::startFetch()
{
    const bool hasStored = QFileInfo::exists(resolveStorePathMain(CONFIG_FILE));
    if (!Globals::hasNetwork() && hasStored) {
        addToken(TOKEN_CONFIG);
        return;
    }
    m_fetch = new ActionQSGetConfig(nullptr, QString(), this);
    m_fetch->setActionMaxTentativi(hasStored ? 3 : -1);
    m_fetch->addEventListener(EventActionResponse::EVENT_ACTION_DONE, this, &DataManager::onConfigResponse);
    m_fetch->exec(ActionAbstract::DLG_NO);
}

void DataManager::onConfigResponse(platform::Event &)
{
    ActionQSGetConfig *action = m_fetch;
    if (!action)
        return;
    action->removeEventListenersOf(this);
    if (action->responseStatus() == ActionAbstractQS::RESPONSE_SUCCESS) {
        m_fetched = std::make_shared<DataArchive>(action->responseData());
        const auto stored = dataArchive();
        if (m_fetched->isNewerThan(*stored))
            stored->setLastVersion(m_fetched);
        if (m_fetched->namesNewZipThan(*stored)) {
            if (!ContentRollback::isBad(m_fetched->ZipUrl())) {
                dropFetch();
                startArchiveDownload();
                return;
            }
            Log::line(QStringLiteral("content archive rolled back before, not downloaded again: ") + m_fetched->ZipUrl());
        }
    }
    dropFetch();
    addToken(TOKEN_CONFIG);
}

void DataManager::dropFetch()
{
    if (!m_fetch)
        return;
    m_fetch->removeEventListenersOf(this);
    m_fetch->dispose();
    // The action may be firing its done event right now.
    m_fetch->deleteLater();
    m_fetch = nullptr;
}

void DataManager::startArchiveDownload()
{
    RfQueueDownload &queue = m_fetched->downloader();
    queue.addEventListener(RfQueueDownload::DOWNLOAD_COMPLETED, this, &DataManager::onDownloadCompleted);
    auto file = std::make_shared<RfSynchFile>(m_fetched->ZipUrl(),
                                              cacheFolder() + QLatin1Char('/') + Int21h::NewGuid() + QStringLiteral(".zip"),
                                              RfSynchFile::RESPONSE_BINARY, false);
    // A cut download of this address, in this run or an earlier one, goes on.
    file->resumeFile = cacheFolder() + QLatin1Char('/') + Int21h::MD5(file->remoteUrl) + QStringLiteral(".zip.part");
    RfPartialFile(file->resumeFile).discardOthers();
    queue.append(file);
    queue.start(true, false);
}

void DataManager::onDownloadCompleted(CustomEvent &event)
{
    if (!m_fetched)
        return;
    m_fetched->downloader().removeEventListenersOf(this);
    const auto file = event.args().value<RfSynchFilePtr>();
    if (!file || file->downloadStatus != RfSynchFile::DOWNLOAD_STATUS_OK) {
        Log::line(QStringLiteral("ERROR: content archive not downloaded: ") + m_fetched->ZipUrl());
        m_fetched->setZipUrl(QStringLiteral(""));
        addToken(TOKEN_CONFIG);
        return;
    }
    if (!m_fetched->zipDigestMatches(file->localPath)) {
        Log::line(QStringLiteral("ERROR: content archive refused, its SHA-256 is not ") + m_fetched->ZipSHA256() + QStringLiteral(": ")
                  + m_fetched->ZipUrl());
        QFile::remove(file->localPath);
        m_fetched->setZipUrl(QStringLiteral(""));
        addToken(TOKEN_CONFIG);
        return;
    }
    ContentRollback::keepLastGood(dataArchive()->UpdateFullVersion(), m_fetched->UpdateFullVersion(), m_fetched->ZipUrl());
    m_extractor = new platform::ZipExtractor(this);
    if (auto *p = platform::Platform::current()) {
        platform::ZipExtractor::Limits limits;
        limits.maxTotalBytes = p->settings().contentUnpackLimit();
        m_extractor->setLimits(limits);
    }
    m_extractor->addEventListener(platform::ZipExtractor::COMPLETE, this, &DataManager::onExtractionComplete);
    m_extractor->addEventListener(platform::ZipExtractor::ERROR, this, &DataManager::onExtractionError);
    m_extractor->extract(file->localPath, resolveStorePath(CONTENT_FOLDER));
}

void DataManager::onExtractionComplete(platform::Event &)
{
    endExtraction();
}

void DataManager::onExtractionError(platform::ZipErrorEvent &event)
{
    Log::line(QStringLiteral("ERROR: content archive not unpacked: ") + event.message());
    ContentRollback::cancelTrial();
    if (m_fetched)
        m_fetched->setZipUrl(QStringLiteral(""));
    endExtraction();
}

void DataManager::endExtraction()
{
    dropExtractor();
    addToken(TOKEN_CONFIG);
}

void DataManager::dropExtractor()
{
    if (!m_extractor)
        return;
    m_extractor->removeEventListenersOf(this);
    m_extractor->dispose();
    // The extractor may still be firing the event that ended it.
    m_extractor->deleteLater();
    m_extractor = nullptr;
}

Database &DataManager::db()
{
    if (!m_db)
        m_db = new Database(resolveStorePathMain(Globals::DB_NAME),
                            applicationFolder() + QStringLiteral("/storage/") + Globals::DB_NAME, this);
    return *m_db;
}

SchedulerActionOutput &DataManager::schedulerOut()
{
    return SchedulerActionOutput::that();
}

std::shared_ptr<DataArchive> DataManager::dataArchive()
{
    if (!m_stored)
        m_stored = DataArchive::load(resolveStorePathMain(CONFIG_FILE));
    return m_stored;
}

void DataManager::setDataArchive(std::shared_ptr<DataArchive> archive)
{
    m_stored = std::move(archive);
    if (!DataArchive::save(m_stored.get(), resolveStorePathMain(CONFIG_FILE)))
        Log::line(QStringLiteral("ERROR: cannot write ") + resolveStorePathMain(CONFIG_FILE));
}

std::shared_ptr<MeSessionInfo> DataManager::me()
{
    if (!m_me) {
        m_me = MeSessionInfo::fromJson(readTextFile(resolveStorePathMain(SESSION_FILE), true));
        if (!m_me)
            m_me = std::make_shared<MeSessionInfo>();
    }
    return m_me;
}

void DataManager::setMe(std::shared_ptr<MeSessionInfo> info)
{
    const QString file = resolveStorePathMain(SESSION_FILE);
    if (!info) {
        m_me.reset();
        if (!removeFile(file))
            Log::line(QStringLiteral("ERROR: cannot delete ") + file);
        return;
    }
    m_me = info;
    if (info->sessionReady()) {
        auto *update = new ActionQSUserRemoteInfoUpdate(nullptr, info->info().get(), -1, this);
        update->setActionMaxTentativi(10);
        if (SchedulerActionOutput::that().started()) {
            SchedulerActionOutput::that().addAction(*update, 0);
            delete update;
        } else {
            update->execDetached(ActionAbstract::DLG_NO);
        }
    }
    if (!writeTextFile(file, MeSessionInfo::toJson(info.get()), true))
        Log::line(QStringLiteral("ERROR: cannot write ") + file);
}

QString DataManager::resolveStorePath(const QString &path)
{
    const QString storage = Globals::BaseLocalStore();
    if (storage.isEmpty())
        return {};
    return storage + QLatin1Char('/') + path;
}

QString DataManager::resolveStorePathMain(const QString &path)
{
    const QString digest = digestFolder();
    if (digest.isNull())
        return {};
    const QString main = digest + QStringLiteral("/_");
    QDir().mkpath(main);
    return main + QLatin1Char('/') + path;
}

QString DataManager::resolveStorePathSlave(const QString &path)
{
    const QString digest = digestFolder();
    if (digest.isNull())
        return {};
    QDir().mkpath(digest);
    return digest + QLatin1Char('/') + path;
}

QString DataManager::readTextFile(const QString &file, bool scrambled)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return {};
    const QString text = QString::fromUtf8(bytes);
    return scrambled ? Int21h::ZorSimpleDeCrypt(text, QString(), true) : text;
}

bool DataManager::removeFile(const QString &file)
{
    return !QFileInfo::exists(file) || QFile::remove(file);
}

bool DataManager::writeTextFile(const QString &file, const QString &text, bool scrambled)
{
    if (text.isNull())
        return false;
    const QByteArray bytes = (scrambled ? Int21h::ZorSimpleCrypt(text, QString(), true) : text).toUtf8();
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

void DataManager::dispose()
{
    dropFetch();
    if (m_fetched)
        m_fetched->setDownloader(nullptr);
    dropExtractor();
    if (m_db)
        m_db->dispose();
}
