/*
 * Probes an X server by opening a plain socket to it and closing it at once; no X protocol is
 * spoken, so a server that would refuse the client still counts as reached. problem() splits the
 * name and hands it to connectLocal() or connectTcp(). Both return the empty text for success and
 * the system's error text otherwise, which problem() wraps with the display's name.
 */
#include "platform/host/XDisplay.h"

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int X_TCP_PORT = 6000;
// A host that does not answer is given up after this long.
constexpr int CONNECT_TIMEOUT_S = 5;

// Why a connection to the socket file `path` fails; the abstract socket of
// the same name, which an X server also listens on, is tried first.
QString connectLocal(const QByteArray &path)
{
    int error = 0;
    for (const bool abstract : {true, false}) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // An abstract name starts with a zero byte, which the zeroed address already holds, so the
        // path is copied one byte further on.
        const size_t offset = abstract ? 1 : 0;
        std::memcpy(address.sun_path + offset, path.constData(), std::min(size_t(path.size()), sizeof address.sun_path - 1 - offset));
        // The length ends with the name, as trailing zeros would count as part of an abstract
        // name.
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size());
        const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0;
        // Kept before close(), which may overwrite errno; after both attempts it is the socket
        // file's error that is reported.
        error = errno;
        ::close(fd);
        if (connected)
            return {};
    }
    return QString::fromLocal8Bit(std::strerror(error));
}

QString connectTcp(const QByteArray &host, int port)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (const int status = ::getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found); status != 0)
        return QString::fromLocal8Bit(::gai_strerror(status));
    int error = 0;
    bool connected = false;
    for (const addrinfo *a = found; a && !connected; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        // On Linux the send time-out also bounds connect(). It holds for each address, so a host
        // with two silent ones takes up to 10 seconds.
        const timeval timeout{CONNECT_TIMEOUT_S, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        connected = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
        error = errno;
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return connected ? QString() : QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString XDisplay::problem(const QString &display)
{
    if (display.isEmpty())
        return QStringLiteral("cannot open a display (DISPLAY is not set)");
    static const QRegularExpression form(QStringLiteral("^([A-Za-z0-9._-]*):(\\d+)(\\.\\d+)?$"));
    const QRegularExpressionMatch m = form.match(display);
    if (!m.hasMatch())
        return {};
    const QString host = m.captured(1);
    const int number = m.captured(2).toInt();
    // ":1" tries /tmp/.X11-unix/X1 and "host:1.0" tries port 6001; the screen number plays no
    // part.
    const QString why = host.isEmpty() || host == QLatin1String("unix")
                            ? connectLocal("/tmp/.X11-unix/X" + QByteArray::number(number))
                            : connectTcp(host.toLatin1(), X_TCP_PORT + number);
    return why.isEmpty() ? QString() : QStringLiteral("cannot open the display %1 (%2)").arg(display, why);
}

} // namespace platform
