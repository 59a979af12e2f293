/*
 * Works out resident memory from the kernel's page count for this process, and asks glibc to hand
 * back free heap memory.
 */
#include "platform/device/MemoryUse.h"

#include <QFile>

#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

qint64 MemoryUse::inUseBytes()
{
    // statm: total program size, then resident pages.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    if (fields.size() < 2)
        return 0;
    bool ok = false;
    const qint64 pages = fields.at(1).toLongLong(&ok);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // For example, 2500 pages of 4096 bytes are 10240000 bytes.
    return ok && pageSize > 0 ? pages * pageSize : 0;
}

void MemoryUse::releaseFreed()
{
#if defined(__GLIBC__)
    // With another C library this method does nothing.
    malloc_trim(0);
#endif
}

} // namespace platform
