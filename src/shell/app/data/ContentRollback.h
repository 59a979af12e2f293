#pragma once

#include <QJsonObject>
#include <QString>

// Keeps the web content that a content update replaces and puts it back
// when the updated page never starts. Class-wide functions over the files:
//   storage/.www.lastgood   the last good content, one generation: the tree
//                           of storage/www before the update was merged (hard
//                           links, so it costs no data)
//   storage/.www.rolledback what a roll-back moved aside, while it is removed
//   <main store>/contentUpdate.json
//       LastGoodVersion  the configuration version of the last good content
//       Trial            the update whose page has not started yet:
//                        Version, ZipUrl, RollingBack (decided, not finished)
//       BadZipUrls       archive addresses rolled back, never downloaded again
//       RefusedArchive   the last archive refused for its signature: the
//                        document's ZipUrl, ZipSHA256 and ZipSignature and
//                        the key it was checked with
//       Archive          the archive the content was unpacked from, in
//                        storage/.www.archives: the source of a delta update
//       LastGoodArchive  the archive of the last good content, while an
//                        update is on trial; a roll-back makes it Archive
// Archives in that folder which the record does not name go at start, with
// the downloads that cut-off runs left in the cache.
// A roll-back moves storage/www aside and the last good content into its
// place, two renames; recover() finishes one that a kill cut off, so either
// content is whole at every moment and the next start shows the old one.
class ContentRollback {
public:
    static inline const QString RECORD_FILE = QStringLiteral("contentUpdate.json");
    static inline const QString LAST_GOOD_FOLDER = QStringLiteral("storage/.www.lastgood");
    static inline const QString ROLLED_BACK_FOLDER = QStringLiteral("storage/.www.rolledback");
    static inline const QString ARCHIVES_FOLDER = QStringLiteral("storage/.www.archives");

    // At start, before anything reads the content folder: finishes a
    // roll-back that a cut-off run decided, and removes what a cut-off
    // keeping of the last good content left.
    static void recover();

    // Before the update `version` from `zipUrl` is merged over the content
    // folder: keeps the content as the last good content of `currentVersion`
    // and puts the update on trial. When the content itself is still on
    // trial, the last good content kept before it stays. False (logged) when
    // nothing could be kept: the update then goes on without a way back.
    static bool keepLastGood(const QString &currentVersion, const QString &version, const QString &zipUrl);
    // The update was not merged after all: it is no longer on trial.
    static void cancelTrial();

    // The version of the update on trial; null when none is.
    static QString trialVersion();
    // Whether `zipUrl` was rolled back once.
    static bool isBad(const QString &zipUrl);
    // An archive whose bytes are the document's but whose signature does not
    // hold (`archive`: ArchiveCheck::identity()) is not fetched again while
    // the document names it alike and the key stays: fetching it again would
    // give the same refusal.
    static void rememberRefused(const QJsonObject &archive);
    static bool wasRefused(const QJsonObject &archive);

    // The page of the update on trial started: the update is kept.
    static void accept();
    // Puts the last good content back in place of the update on trial,
    // marks its archive address bad and logs "content update <version>
    // rolled back: <reason>". False when there is nothing to roll back;
    // an update on trial without a last good content then stays (logged).
    static bool rollBack(const QString &reason);

    // The archive the installed content was unpacked from; null when none
    // is kept (content seeded from the package, or no update since).
    static QString installedArchive();
    // `archive` was unpacked over the content: it is moved into the archives
    // folder and kept as the installed content's archive, in place of the
    // one before (logged, and the archive deleted, when it cannot be kept).
    // A run cut off between the merge and this leaves the record naming the
    // archive before; a delta takes from it only entries that the new
    // archive's directory vouches for, and its result is checked whole.
    static void keepInstalledArchive(const QString &archive);
    // The content no longer matches an archive (it was seeded from the
    // package): none is kept.
    static void forgetInstalledArchive();
    // At start: removes the kept archives the record does not name and the
    // content archives (GUID-named) that cut-off runs left in `cacheFolder`.
    static void removeUnnamedArchives(const QString &cacheFolder);

private:
    static QJsonObject readRecord();
    static void writeRecord(const QJsonObject &record);
    // The renames of a roll-back, each step skipped when done already.
    static bool restore();
    // After a roll-back: the last good content's archive is the installed one.
    static void restoreArchive(QJsonObject &record);
    // Deletes the kept archives that `record` does not name.
    static void removeUnnamedKeptArchives(const QJsonObject &record);
};
