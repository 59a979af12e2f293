#pragma once

#include <QBasicTimer>
#include <QTcpServer>

class QSocketNotifier;

// The listening socket of the local service server. It takes the waiting
// connections itself and hands each over as its descriptor, non-blocking,
// so that the connection is read and written on the descriptor directly.
// A few are taken each time the socket is ready, so that the connections
// already taken are served between them however fast new ones come.
class WebServerListener : public QTcpServer {
    Q_OBJECT
public:
    // Connections waiting to be accepted that the kernel keeps (at most
    // net.core.somaxconn, 4096 by default).
    static constexpr int kListenBacklog = 4096;
    // Connections taken each time the listening socket is ready.
    static constexpr int kAcceptBatch = 16;

    explicit WebServerListener(QObject *parent = nullptr);

    // Listens on 127.0.0.1:`port`; false when the port cannot be bound
    // (errorString() says why).
    bool start(quint16 port);

signals:
    void accepted(qintptr descriptor);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void acceptWaiting();

    QSocketNotifier *m_notifier = nullptr;
    // Accepting again after a lack of descriptors or memory.
    QBasicTimer m_retry;
};
