/*
 * Moves the content folder between three states, on trial, accepted and rolled back, using folder
 * renames and a JSON record that is read afresh for each operation. keepLastGood opens a trial;
 * accept, cancelTrial or rollBack ends it. rollBack writes its decision to the record before it
 * touches a folder, so recover can call the same restore step after a restart. recover has to run
 * before the content is read.
 */
#include "app/data/ContentRollback.h"

#include "Int21h.h"
#include "app/data/StoreFiles.h"

#include "platform/Log.h"
#include "platform/files/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

using platform::Log;

namespace {
const QString LAST_GOOD_VERSION = QStringLiteral("LastGoodVersion");
const QString TRIAL = QStringLiteral("Trial");
const QString VERSION = QStringLiteral("Version");
const QString ZIP_URL = QStringLiteral("ZipUrl");
const QString ROLLING_BACK = QStringLiteral("RollingBack");
const QString BAD_ZIP_URLS = QStringLiteral("BadZipUrls");

QString path(const QString &relative)
{
    return StoreFiles::resolveStorePath(relative);
}

// Where a new last good content is built before it replaces the old one.
QString lastGoodStaging()
{
    return path(ContentRollback::LAST_GOOD_FOLDER + QStringLiteral(".new"));
}
} // namespace

QJsonObject ContentRollback::readRecord()
{
    const QString file = StoreFiles::resolveStorePathMain(RECORD_FILE);
    if (file.isNull())
        return {};
    // A record that is not a JSON object reads as an empty one, which means no trial, no last good
    // version and no bad addresses.
    return Int21h::jsonDecode(StoreFiles::readTextFile(file, false)).toObject();
}

void ContentRollback::writeRecord(const QJsonObject &record)
{
    const QString file = StoreFiles::resolveStorePathMain(RECORD_FILE);
    // A failed write is only logged; the callers go on as if the record had been stored.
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
    // Without a decided roll-back the folder set aside is only a leftover. With one, it must stay
    // until restore has put the last good content in place.
    if (!trial.value(ROLLING_BACK).toBool()) {
        QDir(path(ROLLED_BACK_FOLDER)).removeRecursively();
        return;
    }
    // On failure the record keeps RollingBack, so the next start tries again.
    if (!restore())
        return;
    Log::line(QStringLiteral("content update %1 rolled back: finished after a restart").arg(trial.value(VERSION).toString()));
    record.remove(TRIAL);
    record.remove(LAST_GOOD_VERSION);
    writeRecord(record);
}

bool ContentRollback::keepLastGood(const QString &currentVersion, const QString &version, const QString &zipUrl)
{
    const QString content = path(StoreFiles::CONTENT_FOLDER);
    const QString lastGood = path(LAST_GOOD_FOLDER);
    if (content.isNull())
        return false;
    QJsonObject record = readRecord();
    // Content still on trial must not become the last good one. If A is proven, B is on trial and
    // C arrives, the kept folder stays A and only the trial changes to C, so a roll-back of C
    // leads to A.
    const bool unproven = record.contains(TRIAL) && QFileInfo::exists(lastGood);
    if (!unproven) {
        // Built beside and renamed into place: a kill leaves the old last
        // good content or the new one, and a staging folder recover() drops.
        const QString staging = lastGoodStaging();
        QDir(staging).removeRecursively();
        QString error;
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
        // The version is written only together with a newly kept folder, so it keeps describing
        // what that folder holds.
        record.insert(LAST_GOOD_VERSION, currentVersion);
    }
    record.insert(TRIAL, QJsonObject{{VERSION, version}, {ZIP_URL, zipUrl}, {ROLLING_BACK, false}});
    writeRecord(record);
    return true;
}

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
    if (trial.isEmpty() || trial.value(ROLLING_BACK).toBool())
        return {};
    // A trial without a version string gives an empty but non-null string, so isNull() still tells
    // it from no trial.
    return trial.value(VERSION).toString(QStringLiteral(""));
}

bool ContentRollback::isBad(const QString &zipUrl)
{
    // Addresses are compared as whole strings; one that differs in its query alone counts as
    // another archive.
    return readRecord().value(BAD_ZIP_URLS).toArray().contains(zipUrl);
}

void ContentRollback::accept()
{
    QJsonObject record = readRecord();
    const QJsonObject trial = record.value(TRIAL).toObject();
    if (trial.isEmpty())
        return;
    Log::line(QStringLiteral("content update %1 kept: its page started").arg(trial.value(VERSION).toString()));
    // The last good folder stays on disk. With the trial gone, the next keepLastGood replaces it
    // with the content accepted here.
    record.remove(TRIAL);
    writeRecord(record);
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
    writeRecord(record);
    // After a failed restore the trial stays marked RollingBack: trialVersion() then reports none,
    // and recover() takes over at the next start.
    if (!restore())
        return false;
    record.remove(TRIAL);
    record.remove(LAST_GOOD_VERSION);
    writeRecord(record);
    Log::line(QStringLiteral("content update %1 rolled back: %2").arg(trial.value(VERSION).toString(), reason));
    return true;
}

// The folders present tell how far an earlier run came. With both content and last good there,
// both renames run; with only last good, the first was done and the second follows; with no last
// good, both were done and just the folder set aside is removed.
bool ContentRollback::restore()
{
    const QString content = path(StoreFiles::CONTENT_FOLDER);
    const QString lastGood = path(LAST_GOOD_FOLDER);
    const QString aside = path(ROLLED_BACK_FOLDER);
    QString error;
    if (QFileInfo::exists(lastGood)) {
        if (QFileInfo::exists(content)) {
            // A leftover from an earlier roll-back is cleared first, so that the content moves to
            // a free name.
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
