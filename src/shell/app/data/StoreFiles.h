#pragma once

#include <QString>
#include <QStringList>

// Where the local data live and how their files are read, written and
// copied; no state of its own.
//
// Storage folder layout: "storage/www/" (the content the web view shows) and
// the digest folder MD5(application id) with its main store "_/" holding
// "config.json", "meSessionInfo" and the database.
class StoreFiles {
public:
    static inline const QString CONFIG_FILE = QStringLiteral("config.json");
    static inline const QString SESSION_FILE = QStringLiteral("meSessionInfo");
    static inline const QString CONTENT_FOLDER = QStringLiteral("storage/www");
    // The store folder's name when the package names no application
    // identifier (its descriptor cannot be read), in place of the digest.
    static inline const QString FALLBACK_STORE_FOLDER = QStringLiteral("unidentified");

    // The installed package and the cache folder; null while no platform is up.
    static QString applicationFolder();
    static QString cacheFolder();

    // The storage folder's entry at `path`. These three give null while no
    // platform (storage folder, application identifier) is up.
    static QString resolveStorePath(const QString &path);
    // The entry at `path` inside the main store, the folder created when missing.
    static QString resolveStorePathMain(const QString &path);
    // The entry at `path` inside the digest folder, created when missing.
    static QString resolveStorePathSlave(const QString &path);

    // The folder whose index.html the page shows: the working content folder
    // of a development run, else the stored content "storage/www".
    static QString contentFolder();
    // Whether a working content folder stands in for the stored content:
    // then nothing is seeded or unpacked over it.
    static bool showsLiveContent();

    // The whole file as UTF-8 text, unscrambled (no key, checksum) when
    // `scrambled`; null on any failure.
    static QString readTextFile(const QString &file, bool scrambled);
    // Replaces the file's content by the text in UTF-8 (scrambled first when
    // `scrambled`), through a new file renamed over the old one: an
    // interruption leaves the old content or the new, never a torn file.
    static bool writeTextFile(const QString &file, const QString &text, bool scrambled);
    // Deletes the file if it is there; false when it stays.
    static bool removeFile(const QString &file);

    // One file, through a copy beside the target renamed over it, so the
    // target is never left half written. False with `error` set on failure.
    static bool copyFile(const QString &from, const QString &to, QString &error);
    // The content copy rules: folders are created as needed, files replace
    // the same-named files, files only in the destination stay, a failed file
    // is logged and skipped. `skip` (a path in `from`) is left out. Gives
    // the first failure ("FILE: why"), or the empty text when all was copied.
    static QString copyTree(const QString &from, const QString &to, const QString &skip = QString());
    // Deletes what saves and copies cut off by a kill left beside any of the
    // main store's files: "<name>.XXXXXX" of a save, "<name>.part" of a
    // copy, where "<name>" is in the store (or is its configuration or
    // session file or one of `kept`, the other files the store keeps, which
    // may not be yet). At start-up none is in use.
    static void removeStaleTemporaries(const QStringList &kept);
};
