#include "wv/webserver/WebServerListener.h"

#include "platform/net/StreamSocket.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimerEvent>

namespace {
// How long accepting rests when the process has no descriptor or memory
// left for a connection, instead of spinning on the waiting one.
constexpr int kRetryMs = 100;
} // namespace

WebServerListener::WebServerListener(QObject *parent) : QTcpServer(parent)
{
    // A page opens many connections at once; a short queue would have the
    // kernel drop the surplus handshakes and those clients retry 1 s later,
    // again 2 s after that: the queue holds a burst of a thousand.
    setListenBacklogSize(kListenBacklog);
}

bool WebServerListener::start(quint16 port)
{
    if (!listen(QHostAddress::LocalHost, port))
        return false;
    // QTcpServer's own accepting would take every waiting connection in one
    // go (and wrap each in a socket object); this takes over from it.
    pauseAccepting();
    m_notifier = new QSocketNotifier(socketDescriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &WebServerListener::acceptWaiting);
    return true;
}

void WebServerListener::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_retry.timerId())
        return QTcpServer::timerEvent(event);
    m_retry.stop();
    if (isListening())
        m_notifier->setEnabled(true);
}

void WebServerListener::acceptWaiting()
{
    // Closed: the descriptor watched may now be someone else's.
    if (!isListening()) {
        m_notifier->setEnabled(false);
        return;
    }
    const QPointer<WebServerListener> self(this);
    for (int i = 0; i < kAcceptBatch; ++i) {
        // Readiness promised the first; for the others, asking first is
        // cheaper than an accept that finds none.
        if (i > 0 && !platform::StreamSocket::hasWaiting(socketDescriptor()))
            return;
        const platform::StreamSocket::Accepted next = platform::StreamSocket::accept(socketDescriptor());
        if (next.failed) {
            m_notifier->setEnabled(false);
            m_retry.start(kRetryMs, this);
            return;
        }
        if (next.descriptor < 0)
            return;
        emit accepted(next.descriptor);
        if (!self || !isListening())
            return; // closed by a handler of the connection
    }
}
