#pragma once

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {

// Readiness of many sockets through one epoll set, for a server that holds
// many connections at once. The event loop watches the set's one descriptor,
// so a socket that waits costs nothing on a turn of the loop, however many
// wait (a notifier of its own each would be polled on every turn). Reports
// on the event thread; level-triggered, like a notifier.
class SocketReadiness : public QObject {
    Q_OBJECT
public:
    // Called while the socket is ready for what is watched; the socket may
    // be removed (and others too) in the call.
    using Ready = std::function<void(bool readable, bool writable)>;

    // The set of the application; null when there is no application.
    static SocketReadiness *instance();

    // Registers `descriptor`, watched for nothing yet; the key to name it
    // by from now on.
    quint64 add(qintptr descriptor, Ready ready);
    // What is watched for the socket of `key`.
    void watch(quint64 key, bool readable, bool writable);
    // Forgets the socket of `key`: no call reaches it any more, even one
    // of the reports being handed out right now. Before its descriptor closes.
    void remove(quint64 key);

    ~SocketReadiness() override;

private:
    explicit SocketReadiness(QObject *parent);
    void dispatch();

    struct Socket {
        qintptr descriptor;
        Ready ready;
        bool readable = false;
        bool writable = false;
    };

    int m_epoll;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QHash<quint64, Socket> m_sockets;
    quint64 m_nextKey = 1;
};

} // namespace platform
