/*
 * Runs the record and folder moves behind a content update that may have to be undone. The class
 * holds no state in memory: its methods read the JSON record from disk, and those that change it
 * write it back. keepLastGood() opens a trial before the merge, and cancelTrial(), accept() or
 * rollBack() closes it. A roll-back is written to the record before folders move, so that
 * recover() can finish it at the next start. Files are deleted only after the record that no
 * longer names them is written.
 */
#include "app/data/ContentRollback.h"

#include "Int21h.h"
#include "app/data/StoreFiles.h"

#include "platform/Log.h"
#include "platform/files/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

using platform::Log;

namespace {
// Version, ZipUrl and RollingBack are keys inside the Trial object; the others sit at the top
// level of the record. They are the format on disk: a renamed key makes an entry written earlier
// read as absent.
const QString LAST_GOOD_VERSION = QStringLiteral("LastGoodVersion");
const QString TRIAL = QStringLiteral("Trial");
const QString VERSION = QStringLiteral("Version");
const QString ZIP_URL = QStringLiteral("ZipUrl");
const QString ROLLING_BACK = QStringLiteral("RollingBack");
const QString BAD_ZIP_URLS = QStringLiteral("BadZipUrls");
const QString REFUSED_ARCHIVE = QStringLiteral("RefusedArchive");
const QString ARCHIVE = QStringLiteral("Archive");
const QString LAST_GOOD_ARCHIVE = QStringLiteral("LastGoodArchive");

QString path(const QString &relative)
{
    return StoreFiles::resolveStorePath(relative);
}

// Where a new last good content is built before it replaces the old one.
QString lastGoodStaging()
{
    // The staging folder sits next to the last good folder in storage, so putting it into place is
    // a rename within one folder.
    return path(ContentRollback::LAST_GOOD_FOLDER + QStringLiteral(".new"));
}
} // namespace

// A missing store, or text that does not decode to a JSON object, gives an empty record. Callers
// then see no trial, no bad addresses and no kept archive.
QJsonObject ContentRollback::readRecord()
{
    const QString file = StoreFiles::resolveStorePathMain(RECORD_FILE);
    if (file.isNull())
        return {};
    return Int21h::jsonDecode(StoreFiles::readTextFile(file, false)).toObject();
}

// A failed write is logged and not reported to the caller, so the file may still hold the record
// from before.
void ContentRollback::writeRecord(const QJsonObject &record)
{
    const QString file = StoreFiles::resolveStorePathMain(RECORD_FILE);
    if (!StoreFiles::writeTextFile(file, Int21h::jsonEncode(record), false))
        Log::line(QStringLiteral("ERROR: cannot write ") + file);
}

void ContentRollback::recover()
{
    if (path(LAST_GOOD_FOLDER).isNull())
        return;
    QDir(lastGoodStaging()).removeRecursively();
    QJsonObject record = readRecord();
    const QJsonObject trial = record.value(TRIAL).toObject();
    // Without a decided roll-back, whatever lies in the rolled-back folder is a leftover. The
    // trial itself stays in the record and still waits for accept() or rollBack().
    if (!trial.value(ROLLING_BACK).toBool()) {
        QDir(path(ROLLED_BACK_FOLDER)).removeRecursively();
        return;
    }
    // On failure the record keeps RollingBack, so the next start tries again.
    if (!restore())
        return;
    Log::line(QStringLiteral("content update %1 rolled back: finished after a restart").arg(trial.value(VERSION).toString()));
    // The same closing steps as in rollBack(). The bad address needs no entry here, because
    // rollBack() wrote it together with RollingBack.
    record.remove(TRIAL);
    record.remove(LAST_GOOD_VERSION);
    restoreArchive(record);
    writeRecord(record);
}

bool ContentRollback::keepLastGood(const QString &currentVersion, const QString &version, const QString &zipUrl)
{
    const QString content = path(StoreFiles::CONTENT_FOLDER);
    const QString lastGood = path(LAST_GOOD_FOLDER);
    if (content.isNull())
        return false;
    QJsonObject record = readRecord();
    // Content that has not proved itself must not become the last good one. Example: 1 is good, 2
    // is on trial, and 3 arrives before the page of 2 started. The kept tree and its version stay
    // those of 1, the trial becomes 3, and a roll-back leads from 3 to 1.
    const bool unproven = record.contains(TRIAL) && QFileInfo::exists(lastGood);
    if (!unproven) {
        // Built beside and renamed into place: a kill leaves the old last
        // good content or the new one, and a staging folder recover() drops.
        const QString staging = lastGoodStaging();
        QDir(staging).removeRecursively();
        QString error;
        // A hard-linked file shares its bytes with the content folder, so code that writes into a
        // content file in place would change the kept copy too.
        if (!platform::Files::linkTree(content, staging, &error)) {
            QDir(staging).removeRecursively();
            Log::line(QStringLiteral("ERROR: the last good content is not kept: ") + error);
            return false;
        }
        QDir(lastGood).removeRecursively();
        if (!platform::Files::replace(staging, lastGood, &error)) {
            QDir(staging).removeRecursively();
            Log::line(QStringLiteral("ERROR: the last good content is not kept: ") + error);
            return false;
        }
        record.insert(LAST_GOOD_VERSION, currentVersion);
        // The last good archive must match the last good tree. When the current content has no
        // archive, an older entry is removed rather than left to name the wrong one.
        if (record.contains(ARCHIVE))
            record.insert(LAST_GOOD_ARCHIVE, record.value(ARCHIVE));
        else
            record.remove(LAST_GOOD_ARCHIVE);
    }
    // Written before the caller starts unpacking, so a run cut off during the merge still finds
    // the update on trial.
    record.insert(TRIAL, QJsonObject{{VERSION, version}, {ZIP_URL, zipUrl}, {ROLLING_BACK, false}});
    writeRecord(record);
    return true;
}

// Only the trial entry goes. The last good folder stays on disk until the next keepLastGood(),
// which sees no trial and replaces it.
void ContentRollback::cancelTrial()
{
    QJsonObject record = readRecord();
    if (!record.contains(TRIAL))
        return;
    record.remove(TRIAL);
    writeRecord(record);
}

QString ContentRollback::trialVersion()
{
    const QJsonObject trial = readRecord().value(TRIAL).toObject();
    // An update whose roll-back is decided no longer counts as on trial.
    if (trial.isEmpty() || trial.value(ROLLING_BACK).toBool())
        return {};
    return trial.value(VERSION).toString(QStringLiteral(""));
}

// Compares the whole address as text, so the same archive under another address is not bad.
bool ContentRollback::isBad(const QString &zipUrl)
{
    return readRecord().value(BAD_ZIP_URLS).toArray().contains(zipUrl);
}

// One refusal is remembered at a time; a new one overwrites the one before.
void ContentRollback::rememberRefused(const QJsonObject &archive)
{
    QJsonObject record = readRecord();
    record.insert(REFUSED_ARCHIVE, archive);
    writeRecord(record);
}

bool ContentRollback::wasRefused(const QJsonObject &archive)
{
    return readRecord().value(REFUSED_ARCHIVE).toObject() == archive;
}

void ContentRollback::accept()
{
    QJsonObject record = readRecord();
    const QJsonObject trial = record.value(TRIAL).toObject();
    // An ordinary start without a trial ends here and leaves the record unwritten.
    if (trial.isEmpty())
        return;
    Log::line(QStringLiteral("content update %1 kept: its page started").arg(trial.value(VERSION).toString()));
    record.remove(TRIAL);
    // No roll-back can follow any more: the last good content's archive goes.
    record.remove(LAST_GOOD_ARCHIVE);
    // The record is written before the archives are deleted. A run that ends in between leaves a
    // file nobody names, which the cleanup at start removes, and not a record that names a deleted
    // file.
    writeRecord(record);
    removeUnnamedKeptArchives(record);
}

bool ContentRollback::rollBack(const QString &reason)
{
    QJsonObject record = readRecord();
    QJsonObject trial = record.value(TRIAL).toObject();
    if (trial.isEmpty())
        return false;
    if (!QFileInfo::exists(path(LAST_GOOD_FOLDER))) {
        // Nothing to go back to: the update stays, and is not tried again.
        Log::line(QStringLiteral("ERROR: content update %1 not rolled back, no last good content: %2")
                      .arg(trial.value(VERSION).toString(), reason));
        record.remove(TRIAL);
        record.remove(LAST_GOOD_ARCHIVE);
        writeRecord(record);
        return false;
    }
    // Decided first: from here on a restart finishes the roll-back, and the
    // address is never downloaded again.
    QJsonArray bad = record.value(BAD_ZIP_URLS).toArray();
    if (!bad.contains(trial.value(ZIP_URL)))
        bad.append(trial.value(ZIP_URL));
    record.insert(BAD_ZIP_URLS, bad);
    trial.insert(ROLLING_BACK, true);
    record.insert(TRIAL, trial);
    // One write stores both the bad address and the decision, so neither can be on disk without
    // the other.
    writeRecord(record);
    if (!restore())
        return false;
    // The trial is dropped only after the folders are in place. If the run ends before the write
    // below, recover() calls restore() again, which finds no last good folder and just clears what
    // was moved aside.
    record.remove(TRIAL);
    record.remove(LAST_GOOD_VERSION);
    restoreArchive(record);
    writeRecord(record);
    removeUnnamedKeptArchives(record);
    Log::line(QStringLiteral("content update %1 rolled back: %2").arg(trial.value(VERSION).toString(), reason));
    return true;
}

// The folders themselves tell how far an earlier run came. Last good and content both there: both
// renames run. Last good there but no content: only the second runs. No last good: the renames are
// done and only the folder set aside is left to remove.
bool ContentRollback::restore()
{
    const QString content = path(StoreFiles::CONTENT_FOLDER);
    const QString lastGood = path(LAST_GOOD_FOLDER);
    const QString aside = path(ROLLED_BACK_FOLDER);
    QString error;
    if (QFileInfo::exists(lastGood)) {
        if (QFileInfo::exists(content)) {
            QDir(aside).removeRecursively();
            if (!platform::Files::replace(content, aside, &error)) {
                Log::line(QStringLiteral("ERROR: content roll-back: ") + error);
                return false;
            }
        }
        if (!platform::Files::replace(lastGood, content, &error)) {
            Log::line(QStringLiteral("ERROR: content roll-back: ") + error);
            return false;
        }
    }
    QDir(aside).removeRecursively();
    return true;
}

// Changes only the object passed in; the caller writes it. Without an archive for the last good
// content the Archive entry goes too, so the next update is fetched whole and not built from an
// archive that does not match.
void ContentRollback::restoreArchive(QJsonObject &record)
{
    if (record.contains(LAST_GOOD_ARCHIVE))
        record.insert(ARCHIVE, record.value(LAST_GOOD_ARCHIVE));
    else
        record.remove(ARCHIVE);
    record.remove(LAST_GOOD_ARCHIVE);
}

QString ContentRollback::installedArchive()
{
    const QString name = readRecord().value(ARCHIVE).toString();
    const QString folder = path(ARCHIVES_FOLDER);
    // The record must give a bare file name: "a/b.zip" is turned down because its fileName() is
    // "b.zip". The result thus stays inside the archives folder.
    if (name.isEmpty() || folder.isNull() || QFileInfo(name).fileName() != name)
        return {};
    const QString file = folder + QLatin1Char('/') + name;
    return QFileInfo(file).isFile() ? file : QString();
}

void ContentRollback::keepInstalledArchive(const QString &archive)
{
    const QString folder = path(ARCHIVES_FOLDER);
    if (folder.isNull())
        return;
    // A new name each time: the record names the old archive or the new
    // one, whenever the run ends.
    const QString name = Int21h::NewGuid() + QStringLiteral(".zip");
    QString error;
    if (!QDir().mkpath(folder) || !platform::Files::replace(archive, folder + QLatin1Char('/') + name, &error)) {
        Log::line(QStringLiteral("ERROR: the content archive is not kept for delta updates: ")
                  + (error.isEmpty() ? QStringLiteral("cannot create ") + folder : error));
        QFile::remove(archive);
        return;
    }
    QJsonObject record = readRecord();
    // The new file is in place before the record names it, and the old one is deleted last. While
    // an update is on trial, the old archive is still named as LastGoodArchive and survives the
    // cleanup.
    record.insert(ARCHIVE, name);
    writeRecord(record);
    removeUnnamedKeptArchives(record);
}

void ContentRollback::forgetInstalledArchive()
{
    QJsonObject record = readRecord();
    if (!record.contains(ARCHIVE))
        return;
    record.remove(ARCHIVE);
    writeRecord(record);
    removeUnnamedKeptArchives(record);
}

void ContentRollback::removeUnnamedArchives(const QString &cacheFolder)
{
    // QDir takes an empty path as the current directory, whose files would then be deleted as
    // unnamed.
    if (!path(ARCHIVES_FOLDER).isNull())
        removeUnnamedKeptArchives(readRecord());
    if (cacheFolder.isEmpty())
        return;
    // Downloaded and rebuilt archives are named by a GUID; at start none is in use.
    static const QRegularExpression download(QStringLiteral("^[0-9A-F]{32}\\.zip$"));
    const QDir cache(cacheFolder);
    for (const QString &name : cache.entryList(QDir::Files | QDir::Hidden)) {
        // The pattern is anchored at ".zip", so partial downloads ending in ".zip.part" stay and
        // can be resumed.
        if (!download.match(name).hasMatch())
            continue;
        if (QFile::remove(cache.filePath(name)))
            Log::line(QStringLiteral("removed the content archive of a cut-off run: ") + cache.filePath(name));
        else
            Log::line(QStringLiteral("ERROR: cannot delete ") + cache.filePath(name));
    }
}

void ContentRollback::removeUnnamedKeptArchives(const QJsonObject &record)
{
    const QDir folder(path(ARCHIVES_FOLDER));
    // A missing entry gives an empty string, which equals no file name; a record that names no
    // archive therefore empties the folder.
    const QStringList named = {record.value(ARCHIVE).toString(), record.value(LAST_GOOD_ARCHIVE).toString()};
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (!named.contains(name) && !QFile::remove(folder.filePath(name)))
            Log::line(QStringLiteral("ERROR: cannot delete ") + folder.filePath(name));
    }
}
