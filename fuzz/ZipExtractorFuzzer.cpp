// Zip extraction end to end: the input is an archive, unpacked by the real
// extractor into a target folder that already holds files, beside a file
// outside it. After each input: the extraction ended; nothing but the target
// changed (no staging folder left behind, the outside file intact); nothing
// anywhere is a link; a refused archive left the target exactly as it was;
// an accepted one kept every file and folder the target had.

#include "FuzzSupport.h"

#include "platform/zip/ZipExtractor.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstdint>
#include <optional>

using fuzzsupport::check;
using platform::ZipExtractor;

namespace {

// The bound on what one archive may unpack to, set low so that inputs reach
// it, where the extractor has one: a completed extraction then grew the
// target by no more. Without such a bound there is nothing to check.
template <typename Extractor>
std::optional<qint64> setUnpackedBound(Extractor &extractor)
{
    if constexpr (requires { typename Extractor::Limits; }) {
        typename Extractor::Limits limits;
        limits.maxTotalBytes = qint64(4) * 1024 * 1024;
        extractor.setLimits(limits);
        return limits.maxTotalBytes;
    } else {
        return std::nullopt;
    }
}

struct Scratch {
    QTemporaryDir dir;
    QString archive = dir.filePath(QStringLiteral("archive.zip"));
    QString root = dir.filePath(QStringLiteral("root"));
    QString target = root + QStringLiteral("/target");
    QString outside = root + QStringLiteral("/outside.txt");
};

Scratch *scratch = nullptr;
ZipExtractor *extractor = nullptr;
std::optional<qint64> unpackedBound;
// The target as resetTarget() leaves it, and whether it is so now: a
// refused archive leaves it as it was, so only an accepted one makes the
// next input reset it.
QMap<QString, QByteArray> *pristine = nullptr;
bool targetChanged = true;

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
          "the scratch file can be written", path);
}

// The target as every input finds it: a page, a file in a folder, and an
// empty folder.
void resetTarget()
{
    QDir(scratch->target).removeRecursively();
    writeBytes(scratch->target + QStringLiteral("/index.html"), "<p>old</p>");
    writeBytes(scratch->target + QStringLiteral("/sub/keep.txt"), "keep");
    QDir().mkpath(scratch->target + QStringLiteral("/empty"));
}

// Everything under `folder`, by relative path: "dir", or "file:" and the
// content. A link or a file of several names fails at once.
QMap<QString, QByteArray> tree(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        check(::lstat(QFile::encodeName(path).constData(), &st) == 0, "an entry can be examined", path);
        check(!S_ISLNK(st.st_mode), "no link is written", path);
        const QString relative = QDir(folder).relativeFilePath(path);
        if (S_ISDIR(st.st_mode)) {
            entries.insert(relative, "dir");
            continue;
        }
        check(S_ISREG(st.st_mode), "only files and folders are written", path);
        check(st.st_nlink == 1, "no file has a second name", path);
        QFile file(path);
        check(file.open(QIODevice::ReadOnly), "a written file can be read", path);
        entries.insert(relative, "file:" + file.readAll());
    }
    return entries;
}

// The entries of `entries` (a tree of the root) under the target, by their
// path relative to it.
QMap<QString, QByteArray> inTarget(const QMap<QString, QByteArray> &entries)
{
    const QString prefix = QFileInfo(scratch->target).fileName() + QLatin1Char('/');
    QMap<QString, QByteArray> inside;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it.key().startsWith(prefix))
            inside.insert(it.key().mid(prefix.size()), it.value());
    }
    return inside;
}

qint64 bytesIn(const QMap<QString, QByteArray> &entries)
{
    qint64 total = 0;
    for (const QByteArray &entry : entries)
        total += entry.startsWith("file:") ? entry.size() - 5 : 0;
    return total;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzsupport::startApplication(argc, argv);
    scratch = new Scratch;
    check(scratch->dir.isValid(), "a scratch folder exists");
    writeBytes(scratch->outside, "outside");
    extractor = new ZipExtractor;
    unpackedBound = setUnpackedBound(*extractor);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (targetChanged) {
        resetTarget();
        if (!pristine)
            pristine = new QMap<QString, QByteArray>(tree(scratch->target));
        targetChanged = false;
    }
    const QMap<QString, QByteArray> &before = *pristine;
    writeBytes(scratch->archive, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));

    std::optional<bool> completed;
    QEventLoop loop;
    const auto end = [&](bool complete) {
        return [&, complete](platform::Event &) {
            completed = complete;
            loop.quit();
        };
    };
    QObject owner;
    extractor->addEventListener(ZipExtractor::COMPLETE, &owner, end(true));
    extractor->addEventListener(ZipExtractor::ERROR, &owner, end(false));
    extractor->extract(scratch->archive, scratch->target);
    check(fuzzsupport::runLoop(loop, 20000) && completed, "every extraction ends");

    // Beside the target only what was there: the outside file.
    const QStringList beside = QDir(scratch->root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                             | QDir::NoDotAndDotDot);
    check(beside == QStringList({QStringLiteral("outside.txt"), QStringLiteral("target")}),
          "nothing is left beside the target", beside.join(QLatin1Char(' ')));
    // One walk of everything: no link, nowhere.
    const QMap<QString, QByteArray> everything = tree(scratch->root);
    check(everything.value(QFileInfo(scratch->outside).fileName()) == "file:outside", "the file outside is intact");

    const QMap<QString, QByteArray> after = inTarget(everything);
    if (!*completed) {
        check(after == before, "a refused archive leaves the target as it was");
        return 0;
    }
    targetChanged = true;
    for (auto it = before.begin(); it != before.end(); ++it) {
        const bool kept = after.contains(it.key()) && (it.value() == "dir") == (after.value(it.key()) == "dir");
        check(kept, "an accepted archive keeps what the target had", it.key());
    }
    if (unpackedBound)
        check(bytesIn(after) - bytesIn(before) <= *unpackedBound, "an accepted archive stays within the bound");
    return 0;
}
