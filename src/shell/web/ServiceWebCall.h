#pragma once

#include "web/WebCall.h"

#include <optional>

// A WebCall to the publisher's web service: every send merges the call's
// identifying base data with its arguments, asks for a JSON answer, and, at a
// scrambling level above 0, sends the variables as one scrambled "xdata" and
// reads the answer's "xdata" back.
class ServiceWebCall : public WebCall {
    Q_OBJECT
public:
    // The scrambling level is the secure-channel setting when that is above 0
    // and `encripted` is true; 0 otherwise.
    ServiceWebCall(const QString &url, const QJsonObject &getVars, bool encripted, QObject *parent = nullptr);

    const QJsonObject &baseData() const { return m_baseData; }
    void setBaseData(const QJsonObject &data) { m_baseData = data; }
    const QJsonObject &defaultArgs() const { return m_defaultArgs; }
    void setDefaultArgs(const QJsonObject &args) { m_defaultArgs = args; }

    // Without `args` the default arguments are sent.
    void doGetJsonCall(const std::optional<QJsonObject> &args = std::nullopt, const QVariant &eventData = {});
    void doPostJsonCall(const std::optional<QJsonObject> &args = std::nullopt, const QVariant &eventData = {});

    // The answer object, unscrambled in scrambled mode; null when the body is
    // no JSON or the unscrambling fails.
    QJsonValue ResponseAsJSON() const override;

    // Loose comparison with true, as the service's flags are read: true, 1
    // and "1" count.
    static bool equalsTrue(const QJsonValue &value);

private:
    void sendJson(bool post, const std::optional<QJsonObject> &args, const QVariant &eventData);

    QJsonObject m_baseData;
    QJsonObject m_defaultArgs;
};
