#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace platform {

// A one-shot timer that fires once its interval has passed, not a
// millisecond later. The event loop waits for a timer in whole
// milliseconds counted from the thread's last wake-up and rounded up, so
// any event that wakes the thread during the wait (an answer from a worker
// thread, say) makes a timer fire up to 1 ms late. This one waits on a
// kernel timer (timerfd) that the event loop watches like a socket.
class ExactTimer : public QObject {
    Q_OBJECT
public:
    explicit ExactTimer(QObject *parent = nullptr);
    ~ExactTimer() override;

    // Starts or restarts the timer: it fires `ms` milliseconds from now.
    void start(int ms);
    void stop();
    bool isActive() const { return m_active; }

signals:
    void timeout();

private:
    void onExpired();

    int m_fd;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_active = false;
};

} // namespace platform
