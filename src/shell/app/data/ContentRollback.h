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
// A roll-back moves storage/www aside and the last good content into its
// place, two renames; recover() finishes one that a kill cut off, so either
// content is whole at every moment and the next start shows the old one.
class ContentRollback {
public:
    static inline const QString RECORD_FILE = QStringLiteral("contentUpdate.json");
    static inline const QString LAST_GOOD_FOLDER = QStringLiteral("storage/.www.lastgood");
    static inline const QString ROLLED_BACK_FOLDER = QStringLiteral("storage/.www.rolledback");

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

    // The page of the update on trial started: the update is kept.
    static void accept();
    // Puts the last good content back in place of the update on trial,
    // marks its archive address bad and logs "content update <version>
    // rolled back: <reason>". False when there is nothing to roll back;
    // an update on trial without a last good content then stays (logged).
    static bool rollBack(const QString &reason);

private:
    static QJsonObject readRecord();
    static void writeRecord(const QJsonObject &record);
    // The renames of a roll-back, each step skipped when done already.
    static bool restore();
};
