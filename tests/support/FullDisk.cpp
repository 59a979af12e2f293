/*
 * Mounts a small tmpfs and fills it, so that writes below it soon run out of room.
 */
#include "support/FullDisk.h"

#include "support/TestFiles.h"

#include <QByteArray>
#include <QDir>

#include <sys/mount.h>

namespace testsupport {

FullDisk::FullDisk(const QString &at, int freeKiB) : m_at(at)
{
    QDir().mkpath(at);
    // The size must match the 256 below: with freeKiB 4, the fill takes 252 KiB.
    m_mounted = ::mount("tmpfs", at.toLocal8Bit().constData(), "tmpfs", 0, "size=256k") == 0;
    if (m_mounted)
        writeFile(at + "/fill", QByteArray((256 - freeKiB) * 1024, 'f'));
}

FullDisk::~FullDisk()
{
    if (m_mounted)
        ::umount(m_at.toLocal8Bit().constData());
}

} // namespace testsupport
