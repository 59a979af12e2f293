/*
 * Plays a push platform from a configuration that can be read from JSON. The constructor derives
 * the starting status, requestAuthorisation() may settle it, and registerForPush() needs an
 * authorised status and a service name from setup() before it reports the token and then the
 * configured notifications. Signals are sent from zero timers, so they arrive after the call that
 * caused them has returned.
 */
#include "platform/push/PushSimulator.h"

#include <QFile>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace platform {

namespace {
// A JSON string gives its bare text, other values their compact JSON: "hi" becomes hi, while {
// "a": 1 } becomes {"a":1}.
QString textOf(const nlohmann::json &j)
{
    return QString::fromStdString(j.is_string() ? j.get<std::string>() : j.dump());
}
} // namespace

bool PushSimulator::loadConfig(const QString &file, Config &config, QString *error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read ") + file;
        return false;
    }
    const QByteArray bytes = f.readAll();
    // With exceptions turned off, malformed text gives a discarded value instead of a throw, and
    // is refused below together with valid JSON that is not an object.
    const nlohmann::json j = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        if (error)
            *error = file + QStringLiteral(" is not a JSON object");
        return false;
    }
    // Starts from the caller's values, so a key absent from the file keeps what was there.
    Config result = config;
    if (auto it = j.find("authorisation"); it != j.end() && it->is_string())
        result.authorisation = textOf(*it);
    // A null token empties the configured one, which makes registration fail; a missing key leaves
    // it alone.
    if (auto it = j.find("token"); it != j.end())
        result.token = it->is_null() ? QString() : textOf(*it);
    if (auto it = j.find("services"); it != j.end() && it->is_array()) {
        // A list in the file replaces the services, whereas the notifications below are added to
        // those already present.
        result.services.clear();
        for (const auto &s : *it)
            result.services.append(textOf(s));
    }
    if (auto it = j.find("notifications"); it != j.end() && it->is_array()) {
        for (const auto &n : *it) {
            if (!n.is_object())
                continue;
            Notification note;
            note.selected = n.value("kind", std::string()) == "selected";
            note.applicationState = QString::fromStdString(n.value("applicationState", std::string("active")));
            note.startup = n.value("startup", false);
            if (auto p = n.find("payload"); p != n.end())
                note.payload = textOf(*p);
            result.notifications.append(note);
        }
    }
    config = result;
    return true;
}

PushSimulator::PushSimulator(Config config, QObject *parent)
    : PushService(parent), m_config(std::move(config))
{
    const QString &a = m_config.authorisation;
    if (a == QLatin1String(AUTHORISED) || a == QLatin1String(DENIED))
        m_status = a;
    else
        m_status = QString::fromLatin1(NOT_DETERMINED);
}

bool PushSimulator::isServiceSupported(const QString &service) const
{
    return m_config.services.contains(service);
}

void PushSimulator::setup(const QString &service, const QString &senderId)
{
    m_service = service;
    m_senderId = senderId;
}

void PushSimulator::requestAuthorisation()
{
    QString answer;
    if (m_config.authorisation == QLatin1String("accepted"))
        answer = QString::fromLatin1(AUTHORISED);
    else if (m_config.authorisation == QLatin1String("refused"))
        answer = QString::fromLatin1(DENIED);
    // The answer is empty for "not_determined" and for unknown texts, so such a request passes
    // without a signal. A settled status is not asked about again.
    if (answer.isEmpty() || m_status != QLatin1String(NOT_DETERMINED))
        return;
    QTimer::singleShot(0, this, [this, answer] {
        m_status = answer;
        emit authorisationChanged(answer);
    });
}

void PushSimulator::registerForPush()
{
    QTimer::singleShot(0, this, [this] {
        // Judged when the timer fires, not at the call, so a setup() that follows at once still
        // counts.
        if (m_status != QLatin1String(AUTHORISED) || m_service.isEmpty()) {
            emit registrationFailed(QStringLiteral("not authorised or not set up"));
            return;
        }
        if (m_config.token.isEmpty()) {
            emit registrationFailed(QStringLiteral("no token configured"));
            return;
        }
        emit registrationSucceeded(m_config.token);
        // The notifications go out once per simulator, after its first successful registration;
        // later ones only report the token again.
        if (m_delivered)
            return;
        m_delivered = true;
        for (const Notification &n : m_config.notifications)
            deliver(n);
    });
}

void PushSimulator::deliver(const Notification &notification)
{
    QTimer::singleShot(0, this, [this, notification] {
        if (notification.selected)
            emit notificationSelected(notification.applicationState, notification.startup, notification.payload);
        else
            emit notificationReceived(notification.applicationState, notification.startup, notification.payload);
    });
}

} // namespace platform

#include "moc_PushSimulator.cpp"
