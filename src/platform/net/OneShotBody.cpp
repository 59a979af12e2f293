/*
 * Hands out the held bytes front to back, with m_read marking how far the reader has got.
 */
#include "platform/net/OneShotBody.h"

#include <algorithm>
#include <cstring>

namespace platform {

OneShotBody::OneShotBody(QByteArray bytes, QObject *parent) : QIODevice(parent), m_bytes(std::move(bytes))
{
    open(QIODevice::ReadOnly);
}

qint64 OneShotBody::bytesAvailable() const
{
    return m_bytes.size() - m_read + QIODevice::bytesAvailable();
}

qint64 OneShotBody::readData(char *data, qint64 maxSize)
{
    // With 10 bytes held and 8 read, a request for 4 yields 2.
    const qint64 n = std::max<qint64>(0, std::min(maxSize, qint64(m_bytes.size()) - m_read));
    std::memcpy(data, m_bytes.constData() + m_read, size_t(n));
    m_read += n;
    return n;
}

} // namespace platform

#include "moc_OneShotBody.cpp"
