#pragma once

#include "actions/IAction.h"
#include "platform/events/EventDispatcher.h"

#include <QJsonObject>

// The fields, limits and dialog rule that every action shares, and its
// serialised form (ten members). exec() here only records the dialog flags.
class ActionAbstract : public platform::EventDispatcher, public virtual IAction {
    Q_OBJECT
public:
    // When a failed run raises the network-error dialog event.
    static inline const QString DLG_NO = QString();                          // never
    static inline const QString DLG_FOR_ANY_FAIL = QStringLiteral("-2");     // always
    static inline const QString DLG_FOR_FATAL_ERROR = QStringLiteral("-1");  // when fatalError
    static inline const QString DLG_FOR_NETWORK_FAIL = QStringLiteral("0");  // when responseStatus is 0

    explicit ActionAbstract(QObject *parent = nullptr);

    platform::EventDispatcher &eventSource() override { return *this; }

    QString ActionId() const override { return m_ActionId; }
    QString ActionType() const override { return m_ActionType; }
    QString ActionName() const override { return m_ActionName; }
    quint32 ActionFlags() const override { return m_ActionFlags; }
    QJsonValue ActionArgs() const override { return m_ActionArgs; }
    void setActionArgs(const QJsonValue &args) override { m_ActionArgs = args; }
    qint32 ActionMaxTentativi() const override { return m_ActionMaxTentativi; }
    void setActionMaxTentativi(qint32 max) override { m_ActionMaxTentativi = max; }
    double ActionExpirationTime() const override { return m_ActionExpirationTime; }
    void setActionExpirationTime(double time) override { m_ActionExpirationTime = time; }
    bool tentativiEnabled() const override { return m_tentativiEnabled; }
    void setTentativiEnabled(bool enabled) override { m_tentativiEnabled = enabled; }

    // Null: the service address (base address followed by "rest/").
    QString ActionWebUrl() const { return m_ActionWebUrl; }
    void setActionWebUrl(const QString &url) { m_ActionWebUrl = url; }
    // "GET" sends a GET; anything else a POST.
    QString ActionWebMethod() const { return m_ActionWebMethod; }
    void setActionWebMethod(const QString &method) { m_ActionWebMethod = method; }
    // Idle time-out of each attempt, in milliseconds.
    qint32 ActionCallTimeout() const { return m_ActionCallTimeout; }
    void setActionCallTimeout(qint32 ms) { m_ActionCallTimeout = ms; }

    double tentativiTimeout() const override { return m_tentativiTimeout; }
    qint32 tentativi() const override { return m_tentativi; }
    void setTentativi(qint32 n) { m_tentativi = n; }
    qint32 responseStatus() const override { return m_responseStatus; }
    bool completed() const override { return m_completed; }
    // The fatal flag of the last response, or no usable response at all.
    bool fatalError() const override { return m_fatal || m_responseStatus == 0; }
    bool expired() const override;
    // Not completed, not expired, and attempts left (a maximum of -1 has no
    // limit).
    bool wantsAnotherAttempt() const;
    // The wait before the next attempt: tentativiTimeout(), at least floorMs.
    int retryDelay(int floorMs) const;
    QJsonValue responseData() const override { return m_responseData; }

    void exec(const QString &dialogFlags) override;
    // Runs the action for a caller that does not wait for it: the action
    // deletes itself once it has reported done.
    void execDetached(const QString &dialogFlags);
    void dispose() override {}
    void reset();

    // The ten members in the indented JSON text form.
    QString toJson() const;
    // Sets the ten members from a JSON text; one that does not decode to an
    // object changes nothing.
    void fromJson(const QString &jsonString);

protected:
    // Raises the network-error dialog event when the flags ask for it.
    virtual void evaluteDialog();

    void setActionName(const QString &name) { m_ActionName = name; }
    void setActionFlags(quint32 flags) { m_ActionFlags = flags; }
    void setActionType(const QString &type) { m_ActionType = type; }
    const QString &dialogFlags() const { return m_dialogFlags; }

    // State that the attempt loop moves.
    mutable QJsonValue m_ActionArgs = QJsonValue::Null; // the QS reader may add "zorcus"
    qint32 m_tentativi = 0;
    qint32 m_responseStatus = 0;
    bool m_completed = false;
    QJsonValue m_responseData = QJsonValue::Null;
    bool m_fatal = false;
    QString m_dialogFlags;

private:
    QString m_ActionId;
    QString m_ActionName;
    quint32 m_ActionFlags = 0;
    QString m_ActionType;
    qint32 m_ActionMaxTentativi = 3;
    double m_ActionExpirationTime = -1;
    QString m_ActionWebUrl;
    QString m_ActionWebMethod;
    qint32 m_ActionCallTimeout = 15000;
    double m_tentativiTimeout = 0;
    bool m_tentativiEnabled = true;
};
