/*
 * Shares one epoll set among many sockets and hands its reports to their callbacks. add() only
 * stores an entry under a new key; watch() puts the descriptor into the set, changes it or takes
 * it out; and the notifier on the set's own descriptor runs dispatch(). Events carry the key
 * rather than a pointer, so a report for a removed socket finds no entry.
 */
#include "platform/net/SocketReadiness.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <sys/epoll.h>
#include <unistd.h>

namespace platform {

namespace {
// Reports taken from the set at a time.
constexpr int kBatch = 256;
} // namespace

SocketReadiness *SocketReadiness::instance()
{
    static QPointer<SocketReadiness> readiness;
    // The QPointer turns null when the application deletes its child, so a later application gets
    // a new set.
    if (!readiness && QCoreApplication::instance())
        readiness = new SocketReadiness(QCoreApplication::instance());
    return readiness;
}

SocketReadiness::SocketReadiness(QObject *parent) : QObject(parent), m_epoll(::epoll_create1(EPOLL_CLOEXEC))
{
    if (m_epoll < 0)
        qFatal("SocketReadiness: no epoll set can be made");
    m_notifier = std::make_unique<QSocketNotifier>(m_epoll, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SocketReadiness::dispatch);
}

SocketReadiness::~SocketReadiness()
{
    // The notifier goes first, so that it never watches a closed descriptor.
    m_notifier.reset();
    ::close(m_epoll);
}

quint64 SocketReadiness::add(qintptr descriptor, Ready ready)
{
    // Keys count up from 1 and are not reused after remove(); StreamSocket relies on 0 meaning
    // unregistered.
    const quint64 key = m_nextKey++;
    m_sockets.insert(key, Socket{descriptor, std::move(ready)});
    return key;
}

void SocketReadiness::watch(quint64 key, bool readable, bool writable)
{
    const auto it = m_sockets.find(key);
    if (it == m_sockets.end() || (it->readable == readable && it->writable == writable))
        return;
    // Taken before the flags change: it tells whether the set already holds the descriptor, and so
    // whether to modify or add.
    const bool registered = it->readable || it->writable;
    it->readable = readable;
    it->writable = writable;
    // A socket watched for nothing leaves the set: it would still report
    // its hang-up or error, on every turn.
    if (!readable && !writable) {
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, int(it->descriptor), nullptr);
        return;
    }
    epoll_event event{};
    event.events = (readable ? EPOLLIN | EPOLLRDHUP : 0u) | (writable ? EPOLLOUT : 0u);
    event.data.u64 = key;
    ::epoll_ctl(m_epoll, registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, int(it->descriptor), &event);
}

void SocketReadiness::remove(quint64 key)
{
    const auto it = m_sockets.find(key);
    if (it == m_sockets.end())
        return;
    if (it->readable || it->writable)
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, int(it->descriptor), nullptr);
    m_sockets.erase(it);
}

void SocketReadiness::dispatch()
{
    epoll_event events[kBatch];
    // A zero timeout keeps the event loop from blocking. With 300 sockets ready, 256 are taken now
    // and the rest are reported on a later turn.
    const int count = ::epoll_wait(m_epoll, events, kBatch, 0);
    const QPointer<SocketReadiness> self(this);
    for (int i = 0; i < count && self; ++i) {
        const quint64 key = events[i].data.u64;
        // An error or hang-up counts as ready for whichever directions are watched, so the owner
        // meets it in its next read or write.
        const bool broken = events[i].events & (EPOLLERR | EPOLLHUP);
        // Looked up again before each call: an earlier one may have removed it.
        auto it = m_sockets.constFind(key);
        if (it != m_sockets.constEnd() && it->readable && (broken || (events[i].events & (EPOLLIN | EPOLLRDHUP)))) {
            // A copy, because the callback may remove its own socket and so destroy the stored
            // function while it runs.
            const Ready ready = it->ready;
            ready(true, false);
            if (!self)
                return;
            it = m_sockets.constFind(key);
        }
        if (it != m_sockets.constEnd() && it->writable && (broken || (events[i].events & EPOLLOUT))) {
            const Ready ready = it->ready;
            ready(false, true);
        }
    }
}

} // namespace platform

#include "moc_SocketReadiness.cpp"
