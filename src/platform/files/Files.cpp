/*
 * Renames, copies and hard-links files through system calls, turning errno into a readable reason.
 * Failures return false and fill the optional error text. copy() removes its partial target when
 * the transfer fails, whereas linkTree() stops at the first failure and leaves what it has made so
 * far.
 */
#include "platform/files/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

bool Files::replace(const QString &from, const QString &to, QString *error)
{
    // rename() replaces an existing target file in one step, but fails when the two paths lie on
    // different file systems.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = QStringLiteral("cannot rename %1 to %2: %3")
                     .arg(from, to, systemError());
    return false;
}

bool Files::copy(const QString &from, const QString &to, QString *error)
{
    // Must run before any other call that could change errno. It returns false so that callers can
    // report and record the failure in one expression.
    const auto failed = [&](const char *what, const QString &file) {
        if (error)
            *error = QStringLiteral("cannot %1 %2: %3").arg(QLatin1String(what), file, systemError());
        return false;
    };
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (in < 0 || ::fstat(in, &info) != 0) {
        const bool ok = failed("read", from);
        if (in >= 0)
            ::close(in);
        return ok;
    }
    const QByteArray target = QFile::encodeName(to);
    // The source's permission bits apply only when the file is created, and the umask narrows
    // them. O_TRUNC empties an existing target at once, so both paths must not name the same file.
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 0777);
    if (out < 0) {
        const bool ok = failed("write", to);
        ::close(in);
        return ok;
    }
    // The first failure names its file; the descriptors close after it is
    // read, so errno is still the failure's.
    bool ok = true;
    char block[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(in, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ok = failed("read", from);
            break;
        }
        if (got == 0)
            break;
        // A write may take less than asked: after 40000 of 65536 bytes, the next starts at 40000
        // with 25536 left. An interrupted write changes nothing and is tried again.
        for (ssize_t written = 0; ok && written < got;) {
            const ssize_t put = ::write(out, block + written, size_t(got - written));
            if (put < 0 && errno != EINTR)
                ok = failed("write", to);
            else if (put > 0)
                written += put;
        }
        if (!ok)
            break;
    }
    ::close(in);
    // Closing can report a write error that was held back. The close comes first in the condition
    // so that it happens even after a failure, whose message is then kept.
    if (::close(out) != 0 && ok)
        ok = failed("write", to);
    if (!ok)
        ::unlink(target.constData());
    return ok;
}

QString Files::systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool Files::linkTree(const QString &from, const QString &to, QString *error)
{
    if (!QDir().mkpath(to)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(to);
        return false;
    }
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString there = to + QLatin1Char('/') + entry.fileName();
        // A link to a directory is not descended into, so links that form a loop cannot cause
        // endless recursion.
        if (entry.isDir() && !entry.isSymLink()) {
            if (!linkTree(entry.filePath(), there, error))
                return false;
            continue;
        }
        // A hard link shares its data with the source, so writing to either in place changes both.
        if (::link(QFile::encodeName(entry.filePath()).constData(), QFile::encodeName(there).constData()) == 0)
            continue;
        // Serves where linking is impossible, such as across file systems. QFile::copy() does not
        // overwrite, so a file already at that path makes the whole call fail.
        if (!QFile::copy(entry.filePath(), there)) {
            if (error)
                *error = QStringLiteral("cannot link or copy %1 to %2").arg(entry.filePath(), there);
            return false;
        }
    }
    return true;
}

} // namespace platform
