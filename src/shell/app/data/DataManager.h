#pragma once

#include "platform/events/AsyncChild.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class ActionQSGetConfig;
class CustomEvent;
class DataArchive;
class Database;
class MeSessionInfo;
class SchedulerActionOutput;

namespace platform {
class Event;
class ZipExtractor;
class ZipErrorEvent;
} // namespace platform

// Owns the application's local data and brings it up at start-up: seeds the
// web-content folder from the package, fetches the configuration document,
// downloads and unpacks a newer content archive when the document names one,
// and opens the database. Ready once the tokens "folders", "globals" and
// "config" are in. Also the access point to the store paths, the stored
// configuration, the session, the database and the outgoing queue.
//
// Storage folder layout: "storage/www/" (the content the web view shows) and
// the digest folder MD5(application id) with its main store "_/" holding
// "config.json", "meSessionInfo" and the database.
class DataManager : public QObject {
    Q_OBJECT
public:
    static inline const QString TOKEN_FOLDERS = QStringLiteral("folders");
    static inline const QString TOKEN_GLOBALS = QStringLiteral("globals");
    static inline const QString TOKEN_CONFIG = QStringLiteral("config");
    static inline const QString CONFIG_FILE = QStringLiteral("config.json");
    static inline const QString SESSION_FILE = QStringLiteral("meSessionInfo");
    static inline const QString CONTENT_FOLDER = QStringLiteral("storage/www");
    // The store folder's name when the package names no application
    // identifier (its descriptor cannot be read), in place of the digest.
    static inline const QString FALLBACK_STORE_FOLDER = QStringLiteral("unidentified");

    static DataManager &that();
    // Drops the singleton and its work in flight, so that the next that()
    // builds a fresh one (a new run in the same process).
    static void reset();

    // Runs the start-up steps; called once.
    void init();
    bool ready() const { return m_tokens.size() >= 3; }
    const QStringList &readyTokens() const { return m_tokens; }

    // Created on first use; opened by init().
    Database &db();
    SchedulerActionOutput &schedulerOut();

    // The stored configuration, loaded from the main store's "config.json" on
    // first read (an archive without a document when that gives nothing).
    std::shared_ptr<DataArchive> dataArchive();
    // Replaces the stored configuration and writes it; null deletes the file.
    void setDataArchive(std::shared_ptr<DataArchive> archive);
    // The archive of this run's successful configuration fetch, or null.
    const std::shared_ptr<DataArchive> &fetchedArchive() const { return m_fetched; }

    // The persisted session, loaded on first read; never null.
    std::shared_ptr<MeSessionInfo> me();
    // Holds and saves the session (and tells the service about a ready one);
    // null forgets it and deletes the file.
    void setMe(std::shared_ptr<MeSessionInfo> info);

    // The storage folder's entry at `path`. These three give null while no
    // platform (storage folder, application identifier) is up.
    static QString resolveStorePath(const QString &path);
    // The entry at `path` inside the main store, the folder created when missing.
    static QString resolveStorePathMain(const QString &path);
    // The entry at `path` inside the digest folder, created when missing.
    static QString resolveStorePathSlave(const QString &path);

    // The whole file as UTF-8 text, unscrambled (no key, checksum) when
    // `scrambled`; null on any failure.
    static QString readTextFile(const QString &file, bool scrambled);
    // Replaces the file's content by the text in UTF-8 (scrambled first when
    // `scrambled`), through a new file renamed over the old one: an
    // interruption leaves the old content or the new, never a torn file.
    static bool writeTextFile(const QString &file, const QString &text, bool scrambled);
    // Deletes the file if it is there; false when it stays.
    static bool removeFile(const QString &file);

    // Abandons the fetch, the download and the extraction without events.
    void dispose();

private:
    DataManager();
    ~DataManager() override;

    void addToken(const QString &token);
    void removeStaleTemporaries();
    void seedContent();
    void copyStoredConfiguration();
    void startFetch();
    void onConfigResponse(platform::Event &event);
    void startArchiveDownload();
    void onDownloadCompleted(CustomEvent &event);
    void onExtractionComplete(platform::Event &event);
    void onExtractionError(platform::ZipErrorEvent &event);
    void endExtraction();

    QStringList m_tokens;
    bool m_initDone = false;
    std::shared_ptr<DataArchive> m_fetched;
    std::shared_ptr<DataArchive> m_stored;
    std::shared_ptr<MeSessionInfo> m_me;
    Database *m_db = nullptr;
    platform::AsyncChild<ActionQSGetConfig> m_fetch{this};
    platform::AsyncChild<platform::ZipExtractor> m_extractor{this};
};
