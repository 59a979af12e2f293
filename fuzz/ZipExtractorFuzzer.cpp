// Zip extraction end to end: the input is an archive, unpacked by the real
// extractor into a target folder that already holds files, beside a file
// outside it. After each input: the extraction ended; nothing but the target
// changed (no staging folder left behind, the outside file intact); nothing
// anywhere is a link or a file of several names; a refused archive left the
// target exactly as it was; an accepted one kept every file and folder the
// target had, and grew it by no more than the unpacked bound.
//
// The scratch folder is on a memory file system where there is one, and the
// target's own file work (writing the archive, resetting and walking the
// folders, reading the files) is system calls on buffers kept from input to
// input: under the address sanitizer every allocation costs a stack trace
// and a place in its quarantine, and the directory and file classes make
// several for each entry and each open.

#include "FuzzSupport.h"

#include "platform/zip/ZipExtractor.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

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

// The target as every input finds it: a page, a file in a folder, and an
// empty folder; a folder comes before what it holds.
struct Kept {
    std::string_view path; // relative to the target
    bool folder;
    std::string_view content;
};
constexpr Kept kPristine[] = {
    {"index.html", false, "<p>old</p>"},
    {"sub", true, {}},
    {"sub/keep.txt", false, "keep"},
    {"empty", true, {}},
};
constexpr unsigned kAllKept = (1u << std::size(kPristine)) - 1;

// The root holds the target and, beside it, the outside file.
constexpr std::string_view kTarget = "target";
constexpr std::string_view kInTarget = "target/";
constexpr std::string_view kOutside = "outside.txt";
constexpr std::string_view kOutsideContent = "outside";

// Where the scratch folder goes: TMPDIR when it is set, otherwise a memory
// file system where there is one, as files are written and removed for
// every input.
QString scratchParent()
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    if (!qEnvironmentVariableIsSet("TMPDIR") && memory.isDir() && memory.isWritable())
        return memory.filePath();
    return QDir::tempPath();
}

struct Scratch {
    QTemporaryDir dir{scratchParent() + QStringLiteral("/fuzz_zip-XXXXXX")};
    QString archive = dir.filePath(QStringLiteral("archive.zip"));
    QString root = dir.filePath(QStringLiteral("root"));
    QString target = root + QLatin1Char('/') + QString::fromUtf8(kTarget.data(), qsizetype(kTarget.size()));
    QByteArray archivePath = QFile::encodeName(archive);
    // The root, open: every path below is taken relative to it.
    int root_fd = -1;
};

Scratch *scratch = nullptr;
ZipExtractor *extractor = nullptr;
std::optional<qint64> unpackedBound;
// How the extraction of the current input ended, and the loop that waits
// for it.
std::optional<bool> completed;
QEventLoop *waiting = nullptr;
// Whether the target may differ from kPristine: a refused archive leaves it
// as it was, so only an accepted one makes the next input reset it.
bool targetChanged = true;

// The entry the walk or the reset is on, relative to the root, built in place
// as they go down and back up.
std::string here;
// The names in the folders being walked, one buffer for each depth.
std::deque<std::string> namesAt;
// What folder listings and file reads go through.
alignas(8) char chunk[64 * 1024];

// A broken invariant at the entry the walk is on.
void checkHere(bool holds, const char *what)
{
    if (!holds)
        fuzzsupport::fail(what, QString::fromStdString(here));
}

const char *herePath()
{
    return here.empty() ? "." : here.c_str();
}

// The names in the folder `here` names ('.' and '..' left out), each ended
// by a NUL byte.
void list(std::string &names)
{
    names.clear();
    const int fd = ::openat(scratch->root_fd, herePath(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    checkHere(fd >= 0, "a folder can be read");
    for (;;) {
        const ssize_t n = ::getdents64(fd, chunk, sizeof chunk);
        checkHere(n >= 0, "a folder can be read");
        if (n == 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(chunk + at);
            at += entry->d_reclen;
            const std::string_view name(entry->d_name);
            if (name != "." && name != "..")
                names.append(name).push_back('\0');
        }
    }
    ::close(fd);
}

// Calls visit() with `here` on each entry of the folder `here` names, at
// `depth` below the root.
template <typename Visit>
void forEachIn(size_t depth, Visit &&visit)
{
    if (namesAt.size() <= depth)
        namesAt.emplace_back();
    std::string &names = namesAt[depth];
    list(names);
    const size_t base = here.size();
    for (size_t at = 0; at < names.size();) {
        const std::string_view name(names.data() + at);
        at += name.size() + 1;
        if (base > 0)
            here.push_back('/');
        here.append(name);
        visit();
        here.resize(base);
    }
}

struct Read {
    qint64 bytes = 0;
    bool matches = true; // the bytes are the expected ones
};

// Reads the file `here` names to its end, comparing it with `expected`.
Read readHere(std::string_view expected)
{
    const int fd = ::openat(scratch->root_fd, herePath(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    checkHere(fd >= 0, "a written file can be read");
    Read read;
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        checkHere(n >= 0, "a written file can be read");
        if (n == 0)
            break;
        const size_t at = size_t(read.bytes);
        read.matches = read.matches && size_t(n) <= expected.size() - at
                    && std::memcmp(chunk, expected.data() + at, size_t(n)) == 0;
        read.bytes += n;
    }
    ::close(fd);
    read.matches = read.matches && size_t(read.bytes) == expected.size();
    return read;
}

// What one walk of the root found, beside what it checks on the way: no
// link anywhere, only files and folders, each file of one name and readable.
struct Walked {
    // Entries of the root other than the target folder and the outside file.
    int besideTarget = 0;
    bool outsideIntact = false;
    // Bit i: kPristine[i] is there as a file or folder as it was.
    unsigned keptKind = 0;
    // Bit i: kPristine[i] is there as it was, a file with its bytes.
    unsigned keptWhole = 0;
    // The target holds only what kPristine names.
    bool onlyKept = true;
    qint64 targetBytes = 0;
};

int keptIndex(std::string_view inTarget)
{
    for (size_t i = 0; i < std::size(kPristine); ++i) {
        if (kPristine[i].path == inTarget)
            return int(i);
    }
    return -1;
}

void walk(size_t depth, Walked &walked)
{
    forEachIn(depth, [&] {
        struct stat st {};
        checkHere(::fstatat(scratch->root_fd, here.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0, "an entry can be examined");
        checkHere(!S_ISLNK(st.st_mode), "no link is written");
        const bool folder = S_ISDIR(st.st_mode);
        checkHere(folder || S_ISREG(st.st_mode), "only files and folders are written");
        checkHere(folder || st.st_nlink == 1, "no file has a second name");
        const std::string_view path = here;
        if (depth == 0 && path == kTarget && folder) {
            walk(depth + 1, walked);
        } else if (depth == 0 && path == kOutside && !folder) {
            walked.outsideIntact = readHere(kOutsideContent).matches;
        } else if (path.starts_with(kInTarget)) {
            const int kept = keptIndex(path.substr(kInTarget.size()));
            walked.onlyKept = walked.onlyKept && kept >= 0;
            const bool sameKind = kept >= 0 && kPristine[kept].folder == folder;
            if (sameKind)
                walked.keptKind |= 1u << kept;
            if (folder) {
                if (sameKind)
                    walked.keptWhole |= 1u << kept;
                walk(depth + 1, walked);
            } else {
                const Read read = readHere(sameKind ? kPristine[kept].content : std::string_view());
                walked.targetBytes += read.bytes;
                if (sameKind && read.matches)
                    walked.keptWhole |= 1u << kept;
            }
        } else {
            if (depth == 0)
                ++walked.besideTarget;
            if (folder)
                walk(depth + 1, walked);
            else
                readHere({});
        }
    });
}

// Removes the entry `here` names, a folder with everything in it.
void removeHere(size_t depth)
{
    struct stat st {};
    checkHere(::fstatat(scratch->root_fd, here.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0, "a scratch entry can be examined");
    if (S_ISDIR(st.st_mode))
        forEachIn(depth + 1, [&] { removeHere(depth + 1); });
    checkHere(::unlinkat(scratch->root_fd, here.c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) == 0,
              "a scratch entry can be removed");
}

void writeHere(std::string_view bytes)
{
    const int fd = ::openat(scratch->root_fd, here.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    checkHere(fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && ::close(fd) == 0,
              "a scratch file can be written");
}

// The target as kPristine has it.
void resetTarget()
{
    here.assign(kTarget);
    struct stat st {};
    if (::fstatat(scratch->root_fd, here.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        removeHere(0);
    checkHere(::mkdirat(scratch->root_fd, here.c_str(), 0755) == 0, "the scratch target can be made");
    for (const Kept &kept : kPristine) {
        here.assign(kTarget).append("/").append(kept.path);
        if (kept.folder)
            checkHere(::mkdirat(scratch->root_fd, here.c_str(), 0755) == 0, "a scratch folder can be made");
        else
            writeHere(kept.content);
    }
    here.clear();
}

void writeArchive(const uint8_t *data, size_t size)
{
    const int fd = ::open(scratch->archivePath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool written = fd >= 0;
    while (written && size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        data += written ? n : 0;
        size -= written ? size_t(n) : 0;
    }
    check(fd >= 0 && ::close(fd) == 0 && written, "the archive can be written", scratch->archive);
}

qint64 keptBytes()
{
    qint64 total = 0;
    for (const Kept &kept : kPristine)
        total += qint64(kept.content.size());
    return total;
}

// The entries of kPristine whose bits `found` lacks, for a message.
QString missing(unsigned found)
{
    QStringList paths;
    for (size_t i = 0; i < std::size(kPristine); ++i) {
        if (!(found & (1u << i)))
            paths << QString::fromUtf8(kPristine[i].path.data(), qsizetype(kPristine[i].path.size()));
    }
    return paths.join(QLatin1Char(' '));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzsupport::startApplication(argc, argv);
    scratch = new Scratch;
    check(scratch->dir.isValid() && QDir().mkpath(scratch->root), "a scratch folder exists", scratch->root);
    scratch->root_fd = ::open(QFile::encodeName(scratch->root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check(scratch->root_fd >= 0, "the scratch folder can be opened", scratch->root);
    here.reserve(4096);
    here.assign(kOutside);
    writeHere(kOutsideContent);
    here.clear();

    extractor = new ZipExtractor;
    unpackedBound = setUnpackedBound(*extractor);
    waiting = new QEventLoop;
    static QObject owner;
    const auto end = [](bool complete) {
        return [complete](platform::Event &) {
            completed = complete;
            waiting->quit();
        };
    };
    extractor->addEventListener(ZipExtractor::COMPLETE, &owner, end(true));
    extractor->addEventListener(ZipExtractor::ERROR, &owner, end(false));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (targetChanged) {
        resetTarget();
        targetChanged = false;
    }
    writeArchive(data, size);

    completed.reset();
    extractor->extract(scratch->archive, scratch->target);
    check(fuzzsupport::runLoop(*waiting, 20000) && completed, "every extraction ends");

    // One walk of everything: no link, nowhere; beside the target only what
    // was there, the outside file, intact.
    Walked walked;
    here.clear();
    walk(0, walked);
    if (walked.besideTarget != 0)
        fuzzsupport::fail("nothing is left beside the target",
                          QDir(scratch->root)
                              .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                              .join(QLatin1Char(' ')));
    check(walked.outsideIntact, "the file outside is intact");

    if (!*completed) {
        if (!walked.onlyKept || walked.keptWhole != kAllKept)
            fuzzsupport::fail("a refused archive leaves the target as it was",
                              walked.onlyKept ? QStringLiteral("changed: ") + missing(walked.keptWhole)
                                              : QStringLiteral("it holds more"));
        return 0;
    }
    targetChanged = true;
    if (walked.keptKind != kAllKept)
        fuzzsupport::fail("an accepted archive keeps what the target had", missing(walked.keptKind));
    if (unpackedBound)
        check(walked.targetBytes - keptBytes() <= *unpackedBound, "an accepted archive stays within the bound");
    return 0;
}
