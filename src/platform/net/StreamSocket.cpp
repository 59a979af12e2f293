#include "platform/net/StreamSocket.h"

#include "platform/net/SocketReadiness.h"

#include <cerrno>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {
// Read in pieces of this size; a short piece means the socket has no more.
constexpr qsizetype kReadPiece = 16 * 1024;
} // namespace

StreamSocket::Accepted StreamSocket::accept(qintptr listener)
{
    for (;;) {
        const int descriptor = ::accept4(int(listener), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor >= 0)
            return {descriptor, false};
        // A connection that broke while it waited is passed over.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        return {-1, errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM};
    }
}

bool StreamSocket::hasWaiting(qintptr listener)
{
    pollfd ready{int(listener), POLLIN, 0};
    return ::poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN);
}

StreamSocket::StreamSocket(qintptr descriptor, Ready onReadable, Ready onWritable)
    : m_descriptor(descriptor)
    , m_onReadable(std::move(onReadable))
    , m_onWritable(std::move(onWritable))
{
}

StreamSocket::~StreamSocket()
{
    close();
}

StreamSocket::Input StreamSocket::read(QByteArray &into, qsizetype limit)
{
    if (!isOpen())
        return Input::Failed;
    char piece[kReadPiece];
    for (;;) {
        const ssize_t n = ::recv(int(m_descriptor), piece, sizeof piece, MSG_DONTWAIT);
        if (n > 0) {
            into.append(piece, qsizetype(n));
            if (n < kReadPiece || into.size() > limit)
                return Input::Open;
            continue;
        }
        if (n == 0)
            return Input::Ended;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? Input::Open : Input::Failed;
    }
}

qsizetype StreamSocket::write(const char *data, qsizetype size, bool closing)
{
    if (!isOpen())
        return -1;
    // No SIGPIPE for a peer that has gone: the failure is returned.
    const int flags = MSG_DONTWAIT | MSG_NOSIGNAL | (closing ? MSG_MORE : 0);
    for (;;) {
        const ssize_t n = ::send(int(m_descriptor), data, size_t(size), flags);
        if (n >= 0)
            return qsizetype(n);
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

void StreamSocket::shutdownWrite()
{
    if (isOpen())
        ::shutdown(int(m_descriptor), SHUT_WR);
}

void StreamSocket::close()
{
    if (!isOpen())
        return;
    // The set lets go of the descriptor before its number can be handed
    // out again.
    if (m_key != 0) {
        if (SocketReadiness *readiness = SocketReadiness::instance())
            readiness->remove(m_key);
        m_key = 0;
    }
    ::close(int(m_descriptor));
    m_descriptor = -1;
}

void StreamSocket::watchReadable(bool on)
{
    m_readable = on;
    watch();
}

void StreamSocket::watchWritable(bool on)
{
    m_writable = on;
    watch();
}

void StreamSocket::watch()
{
    if (!isOpen())
        return;
    SocketReadiness *readiness = SocketReadiness::instance();
    if (!readiness)
        return;
    // Registered on first use: a connection served at once never is.
    if (m_key == 0) {
        if (!m_readable && !m_writable)
            return;
        m_key = readiness->add(m_descriptor, [this](bool readable, bool writable) {
            if (readable)
                m_onReadable();
            else if (writable)
                m_onWritable();
        });
    }
    readiness->watch(m_key, m_readable, m_writable);
}

} // namespace platform
