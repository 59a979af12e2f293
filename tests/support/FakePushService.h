/*
 * Stands in for push registration with canned answers and counters. A test sets the support flag,
 * services and status, runs its code, then reads the recorded service, sender and call counts.
 * requestAuthorisation() only counts and emits nothing; the user's answer comes when the test
 * calls changeAuthorisation().
 */
#pragma once

#include "platform/push/PushService.h"

#include <QStringList>

namespace testsupport {

// A push component that records what it was asked and lets a test fire its
// events synchronously.
class FakePushService : public platform::PushService {
    Q_OBJECT
public:
    bool supported = true;
    QStringList services{QStringLiteral("gcm"), QStringLiteral("apns")};
    QString status = QString::fromLatin1(NOT_DETERMINED);

    QString setupService;
    QString setupSender;
    int authorisationRequests = 0;
    int registrations = 0;

    bool isSupported() const override { return supported; }
    bool isServiceSupported(const QString &s) const override { return services.contains(s); }
    void setup(const QString &service, const QString &sender) override
    {
        setupService = service;
        setupSender = sender;
    }
    QString authorisationStatus() const override { return status; }
    void requestAuthorisation() override { ++authorisationRequests; }
    void registerForPush() override { ++registrations; }

    void changeAuthorisation(const QString &s)
    {
        // Stored before the signal, so a listener that asks authorisationStatus() gets the new
        // value.
        status = s;
        emit authorisationChanged(s);
    }
};

} // namespace testsupport
