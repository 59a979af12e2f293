/*
 * Builds the paths of the local store and reads, writes, copies and cleans up its files. The paths
 * are layered: the storage folder, the digest folder in it, and the main store "_" in that; a null
 * from one layer is handed up by the next, so no path is built on an empty base. Writes and copies
 * go to a temporary name first and are renamed over the target. removeStaleTemporaries recognises
 * the leftovers by those names, so the suffix used in copyFile and the pattern there must change
 * together.
 */
#include "app/data/StoreFiles.h"

#include "Globals.h"
#include "Int21h.h"

#include "platform/Log.h"
#include "platform/app/Platform.h"
#include "platform/files/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

using platform::Log;

namespace {
// Named by the digest of the application identifier, or by a fixed name
// without one, so the store never lands in the storage folder itself. Null
// without a storage folder.
QString digestFolder()
{
    const QString id = Globals::applicationID();
    return StoreFiles::resolveStorePath(id.isEmpty() ? StoreFiles::FALLBACK_STORE_FOLDER : Int21h::MD5(id));
}
} // namespace

QString StoreFiles::applicationFolder()
{
    auto *p = platform::Platform::current();
    return p ? p->folders().applicationDirectory() : QString();
}

QString StoreFiles::cacheFolder()
{
    auto *p = platform::Platform::current();
    return p ? p->folders().cacheDirectory() : QString();
}

QString StoreFiles::resolveStorePath(const QString &path)
{
    const QString storage = Globals::BaseLocalStore();
    // Without this test the result would be "/" plus the path, an entry at the root of the file
    // system.
    if (storage.isEmpty())
        return {};
    return storage + QLatin1Char('/') + path;
}

QString StoreFiles::resolveStorePathMain(const QString &path)
{
    const QString digest = digestFolder();
    if (digest.isNull())
        return {};
    const QString main = digest + QStringLiteral("/_");
    // Makes the missing parents too, so the digest folder needs no step of its own; a folder
    // already there is no error.
    QDir().mkpath(main);
    return main + QLatin1Char('/') + path;
}

QString StoreFiles::resolveStorePathSlave(const QString &path)
{
    const QString digest = digestFolder();
    if (digest.isNull())
        return {};
    QDir().mkpath(digest);
    return digest + QLatin1Char('/') + path;
}

QString StoreFiles::contentFolder()
{
    auto *p = platform::Platform::current();
    if (p && !p->contentDirectory().isEmpty())
        return p->contentDirectory();
    return resolveStorePath(CONTENT_FOLDER);
}

bool StoreFiles::showsLiveContent()
{
    // The same test as the first choice in contentFolder; the two must agree on which folder is
    // shown.
    auto *p = platform::Platform::current();
    return p && !p->contentDirectory().isEmpty();
}

QString StoreFiles::readTextFile(const QString &file, bool scrambled)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll();
    // readAll returns whatever it got before an error, so a half-read file can be told from a
    // whole one only by asking here.
    if (in.error() != QFileDevice::NoError)
        return {};
    const QString text = QString::fromUtf8(bytes);
    return scrambled ? Int21h::ZorSimpleDeCrypt(text, QString(), true) : text;
}

bool StoreFiles::writeTextFile(const QString &file, const QString &text, bool scrambled)
{
    // Null is what readTextFile gives on failure; refusing it keeps a failed read from blanking
    // the file. An empty text that is not null is written.
    if (text.isNull())
        return false;
    const QByteArray bytes = (scrambled ? Int21h::ZorSimpleCrypt(text, QString(), true) : text).toUtf8();
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // A short write, as on a full disk, is given up here, and the old file stays as it was.
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool StoreFiles::removeFile(const QString &file)
{
    return !QFileInfo::exists(file) || QFile::remove(file);
}

bool StoreFiles::copyFile(const QString &from, const QString &to, QString &error)
{
    // Beside the target, so that the last step is a rename within one folder and not a second
    // copy.
    const QString part = to + QStringLiteral(".part");
    if (!platform::Files::copy(from, part, &error))
        return false;
    if (!platform::Files::replace(part, to)) {
        error = QStringLiteral("cannot rename %1").arg(part);
        QFile::remove(part);
        return false;
    }
    return true;
}

QString StoreFiles::copyTree(const QString &from, const QString &to, const QString &skip)
{
    QDir().mkpath(to);
    QString firstFailure;
    // Hidden and System are needed for dot-files to be copied; leaving out "." and ".." keeps the
    // recursion from running in circles.
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // System also lists links whose target is gone, which exists() filters out. `skip` is
        // compared as text, so it must be spelled with the same beginning as `from`; an empty one
        // matches no entry.
        if (!entry.exists() || entry.filePath() == skip)
            continue;
        const QString there = to + QLatin1Char('/') + entry.fileName();
        QString failure;
        if (entry.isDir()) {
            failure = copyTree(entry.filePath(), there, skip);
        } else if (QString error; !copyFile(entry.filePath(), there, error)) {
            Log::line(QStringLiteral("ERROR:") + entry.filePath() + QLatin1Char(' ') + error);
            failure = entry.filePath() + QStringLiteral(": ") + error;
        }
        // Later failures are only logged: if the first and third of three files fail, the second
        // is still copied and the first one's message is returned.
        if (firstFailure.isEmpty())
            firstFailure = failure;
    }
    return firstFailure;
}

void StoreFiles::removeStaleTemporaries(const QStringList &kept)
{
    // Only the folder of this path is used; asking for it also creates the main store when
    // missing.
    const QString anyFile = resolveStorePathMain(CONFIG_FILE);
    if (anyFile.isNull())
        return;
    // "<name>.XXXXXX" of a save (writeTextFile) and "<name>.part" of a copy
    // (copyFile). The file they were for is there once it has been written
    // whole; the two the store always keeps, and the `kept` ones, count
    // before they are.
    static const QRegularExpression temporary(QStringLiteral("^(.+)\\.([A-Za-z0-9]{6}|part)$"));
    const QDir main = QFileInfo(anyFile).dir();
    const QStringList names = main.entryList(QDir::Files | QDir::Hidden);
    const QSet<QString> written = QSet<QString>(names.begin(), names.end()) + QSet<QString>{CONFIG_FILE, SESSION_FILE}
                                + QSet<QString>(kept.begin(), kept.end());
    for (const QString &name : names) {
        const QRegularExpressionMatch match = temporary.match(name);
        // The captured name runs up to the last dot: "config.json.part" gives "config.json" and is
        // deleted. "notes.backup" fits the six-character form as well, but stays unless a file
        // "notes" is there or is one of the kept names.
        if (!match.hasMatch() || !written.contains(match.captured(1)))
            continue;
        if (QFile::remove(main.filePath(name)))
            Log::line(QStringLiteral("removed the temporary file of a cut-off save: ") + main.filePath(name));
        else
            Log::line(QStringLiteral("ERROR: cannot delete ") + main.filePath(name));
    }
}
