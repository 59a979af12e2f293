#pragma once

#include <QByteArray>

#include <functional>

namespace platform {

// A connected stream socket on a descriptor that a listener has accepted,
// for a server that answers many short connections. Reads and writes go
// straight to the descriptor without waiting: nothing is buffered here and
// nothing is asked of the system beyond the reads, the writes and the
// close (no look-up of addresses, options or pending byte counts).
// Readiness is reported, on the event thread, while it is watched, through
// the one set of every socket (SocketReadiness), so that a socket that
// waits costs nothing however many wait. The descriptor is closed by
// close(), or when the socket goes.
class StreamSocket {
public:
    // What a read left of the input.
    enum class Input {
        Open, // more may come
        Ended, // the peer has ended its input (half-closed or gone)
        Failed, // the connection broke; it cannot be written either
    };

    // What accept() took from a listening socket.
    struct Accepted {
        qintptr descriptor = -1; // -1 when none was taken
        // None was taken for want of descriptors or memory; the connection
        // waits in the queue, and trying again at once does not help.
        bool failed = false;
    };

    // The next connection waiting on the listening socket `listener`, made
    // non-blocking and closed on exec. The kernel makes a connection's
    // socket before it looks for one, so a call that finds none costs
    // about as much as one that takes one: see hasWaiting().
    static Accepted accept(qintptr listener);
    // Whether a connection waits on the listening socket `listener`, asked
    // without taking it.
    static bool hasWaiting(qintptr listener);

    // Called while the socket is watched and ready: input or its end is
    // there to read, or the socket takes more bytes. The socket may be
    // destroyed in the call.
    using Ready = std::function<void()>;

    StreamSocket(qintptr descriptor, Ready onReadable, Ready onWritable);
    ~StreamSocket();
    StreamSocket(const StreamSocket &) = delete;
    StreamSocket &operator=(const StreamSocket &) = delete;

    // Appends to `into` what has arrived, reading until the socket has no
    // more or `into` holds more than `limit` bytes.
    Input read(QByteArray &into, qsizetype limit);
    // Writes what the socket takes now of `size` bytes at `data`: the
    // count written (0 when it takes nothing now), -1 when the connection
    // cannot be written any more. With `closing` the socket is closed right
    // after these bytes, and they are held back to leave with the end of
    // the connection in one packet.
    qsizetype write(const char *data, qsizetype size, bool closing = false);
    // Ends the writing side: what was written leaves, then the end of the
    // output; reading goes on.
    void shutdownWrite();
    // Closes the descriptor; reads and writes fail from then on.
    void close();
    bool isOpen() const { return m_descriptor >= 0; }

    // Whether the readable / writable calls are made while the socket is
    // ready.
    void watchReadable(bool on);
    void watchWritable(bool on);

private:
    void watch();

    qintptr m_descriptor;
    Ready m_onReadable;
    Ready m_onWritable;
    // The key in SocketReadiness once watched; 0 before.
    quint64 m_key = 0;
    bool m_readable = false;
    bool m_writable = false;
};

} // namespace platform
