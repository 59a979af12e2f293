#pragma once

#include <QTcpServer>

// The listening socket of the local service server. It hands each accepted
// connection over as its descriptor, so that the connection can be read
// without the buffering that would close it when the client half-closes.
class WebServerListener : public QTcpServer {
    Q_OBJECT
public:
    // Connections waiting to be accepted that the kernel keeps.
    static constexpr int kListenBacklog = 511;

    explicit WebServerListener(QObject *parent = nullptr);

signals:
    void accepted(qintptr descriptor);

protected:
    void incomingConnection(qintptr descriptor) override;
};
