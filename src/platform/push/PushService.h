#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace platform {

// The platform's push notification component: support tests, set-up with a
// service, authorisation, registration and incoming notifications. Events
// arrive on the event thread as signals. A payload is the notification's JSON
// text as the platform delivered it.
class PushService : public QObject {
    Q_OBJECT
public:
    static constexpr const char *AUTHORISED = "authorised";
    static constexpr const char *NOT_DETERMINED = "not_determined";
    static constexpr const char *DENIED = "denied";

    struct Options {
        bool simulator = false;   // on the desktop push exists only as a simulator
        QString simulatorFile;    // JSON file of the simulator (see PushSimulator)
        QString authorisation;    // overrides the file's "authorisation" when not empty
        QString token;            // overrides the file's "token" when not empty
    };

    // The backend for these options: the simulator when asked for, otherwise
    // a component that reports push as unsupported.
    static std::unique_ptr<PushService> create(const Options &options);
    // The process-wide component: the installed one, else an unsupported one.
    static PushService *instance();
    static void install(std::unique_ptr<PushService> service);

    explicit PushService(QObject *parent = nullptr) : QObject(parent) {}

    virtual bool isSupported() const = 0;
    // "gcm" or "apns".
    virtual bool isServiceSupported(const QString &service) const = 0;
    // `senderId` is empty for services without a sender.
    virtual void setup(const QString &service, const QString &senderId) = 0;
    virtual QString authorisationStatus() const = 0;
    virtual void requestAuthorisation() = 0;
    virtual void registerForPush() = 0;

signals:
    void authorisationChanged(const QString &status);
    void registrationSucceeded(const QString &token);
    void registrationFailed(const QString &reason);
    void notificationReceived(const QString &appState, bool startup, const QString &payload);
    void notificationSelected(const QString &appState, bool startup, const QString &payload);
};

} // namespace platform
