#include "platform/events/ExactTimer.h"

#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

namespace {

void arm(int fd, long long ns)
{
    itimerspec expiry{};
    expiry.it_value.tv_sec = time_t(ns / 1000000000);
    expiry.it_value.tv_nsec = long(ns % 1000000000);
    timerfd_settime(fd, 0, &expiry, nullptr);
}

} // namespace

ExactTimer::ExactTimer(QObject *parent)
    : QObject(parent), m_fd(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (m_fd < 0)
        qFatal("ExactTimer: no kernel timer can be made");
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &ExactTimer::onExpired);
}

ExactTimer::~ExactTimer()
{
    m_notifier.reset();
    ::close(m_fd);
}

void ExactTimer::start(int ms)
{
    m_active = true;
    // An all-zero time disarms the kernel timer: 0 ms fires after 1 ns.
    arm(m_fd, ms > 0 ? ms * 1000000LL : 1);
}

void ExactTimer::stop()
{
    m_active = false;
    // Disarming also clears an expiry not yet read.
    arm(m_fd, 0);
}

void ExactTimer::onExpired()
{
    std::uint64_t expiries = 0;
    // Nothing to read when the timer was stopped or restarted since.
    if (::read(m_fd, &expiries, sizeof expiries) != sizeof expiries || !m_active)
        return;
    m_active = false;
    emit timeout();
}

} // namespace platform

#include "moc_ExactTimer.cpp"
