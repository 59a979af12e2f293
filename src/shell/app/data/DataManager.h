#pragma once

#include "app/data/ContentUpdate.h"
#include "app/data/StoreFiles.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class DataArchive;
class Database;
class MeSessionInfo;
class SchedulerActionOutput;

// Owns the application's local data: the stored configuration, the session,
// the database and the outgoing queue, and the start-up steps that bring
// them up (ContentUpdate). Ready once those steps are. The single access
// point to the store paths and files as well, which StoreFiles holds.
class DataManager : public QObject {
    Q_OBJECT
public:
    static inline const QString TOKEN_FOLDERS = ContentUpdate::TOKEN_FOLDERS;
    static inline const QString TOKEN_GLOBALS = ContentUpdate::TOKEN_GLOBALS;
    static inline const QString TOKEN_CONFIG = ContentUpdate::TOKEN_CONFIG;
    static inline const QString CONFIG_FILE = StoreFiles::CONFIG_FILE;
    static inline const QString SESSION_FILE = StoreFiles::SESSION_FILE;
    static inline const QString CONTENT_FOLDER = StoreFiles::CONTENT_FOLDER;
    static inline const QString FALLBACK_STORE_FOLDER = StoreFiles::FALLBACK_STORE_FOLDER;

    static DataManager &that();
    // Drops the singleton and its work in flight, so that the next that()
    // builds a fresh one (a new run in the same process).
    static void reset();

    // Runs the start-up steps; called once.
    void init();
    bool ready() const { return m_update.ready(); }
    const QStringList &readyTokens() const { return m_update.readyTokens(); }

    // Created on first use; opened by init().
    Database &db();
    SchedulerActionOutput &schedulerOut();

    // The stored configuration, loaded from the main store's "config.json" on
    // first read (an archive without a document when that gives nothing).
    std::shared_ptr<DataArchive> dataArchive();
    // Replaces the stored configuration and writes it; null deletes the file.
    void setDataArchive(std::shared_ptr<DataArchive> archive);
    // The archive of this run's successful configuration fetch, or null.
    const std::shared_ptr<DataArchive> &fetchedArchive() const { return m_update.fetchedArchive(); }

    // The persisted session, loaded on first read; never null.
    std::shared_ptr<MeSessionInfo> me();
    // Holds and saves the session (and tells the service about a ready one);
    // null forgets it and deletes the file.
    void setMe(std::shared_ptr<MeSessionInfo> info);

    static QString resolveStorePath(const QString &path) { return StoreFiles::resolveStorePath(path); }
    static QString resolveStorePathMain(const QString &path) { return StoreFiles::resolveStorePathMain(path); }
    static QString resolveStorePathSlave(const QString &path) { return StoreFiles::resolveStorePathSlave(path); }
    static QString readTextFile(const QString &file, bool scrambled)
    {
        return StoreFiles::readTextFile(file, scrambled);
    }
    static bool writeTextFile(const QString &file, const QString &text, bool scrambled)
    {
        return StoreFiles::writeTextFile(file, text, scrambled);
    }
    static bool removeFile(const QString &file) { return StoreFiles::removeFile(file); }

    // Abandons the fetch, the download and the extraction without events.
    void dispose();

private:
    DataManager();
    ~DataManager() override;

    // Opens the database; once it is open the outgoing queue starts.
    void openDatabase();

    std::shared_ptr<DataArchive> m_stored;
    std::shared_ptr<MeSessionInfo> m_me;
    Database *m_db = nullptr;
    ContentUpdate m_update;
};
