/*
 * Serves a byte array front to back as a sequential device, whose read position goes back to zero
 * only through a permitted reset().
 */
#include "platform/net/OneShotBody.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {

OneShotBody::OneShotBody(QByteArray bytes, QObject *parent) : QIODevice(parent), m_bytes(std::move(bytes))
{
    // Unbuffered: a rewind has no read-ahead of the base class to drop.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool OneShotBody::reset()
{

    // The exchange runs first, so a single permit is spent even while all rewinds are allowed.
    if (!std::exchange(m_rewindAllowed, false) && !m_rewindsAllowed)
        return false;
    m_read = 0;
    return true;
}

qint64 OneShotBody::bytesAvailable() const
{
    return m_bytes.size() - m_read + QIODevice::bytesAvailable();
}

qint64 OneShotBody::readData(char *data, qint64 maxSize)
{
    // With 10 bytes, 8 read and maxSize 4, n is 2; at the end it is 0.
    const qint64 n = std::max<qint64>(0, std::min(maxSize, qint64(m_bytes.size()) - m_read));
    std::memcpy(data, m_bytes.constData() + m_read, size_t(n));
    m_read += n;
    return n;
}

} // namespace platform

#include "moc_OneShotBody.cpp"
