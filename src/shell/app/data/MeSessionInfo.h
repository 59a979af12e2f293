#pragma once

#include <QString>

#include <memory>

class QuarnSession;
class QuarnSocialUser;
class QuarnUserRemoteInfo;

// The signed-in user's session as the application keeps it across restarts:
// one session record or none, and its JSON text {"_session": <session>}.
class MeSessionInfo {
public:
    explicit MeSessionInfo(std::shared_ptr<QuarnSession> session = nullptr);

    // The info the text describes; null when it does not decode, or when its
    // session is not connected or has a negative status.
    static std::shared_ptr<MeSessionInfo> fromJson(const QString &text);
    // Null for null; otherwise the object with the one member "_session".
    static QString toJson(const MeSessionInfo *info);

    const std::shared_ptr<QuarnSession> &session() const { return m_session; }
    void setSession(std::shared_ptr<QuarnSession> session) { m_session = std::move(session); }
    // The session's Status; -1 without a session.
    qint32 sessionStatus() const;
    bool sessionReady() const { return sessionStatus() > 0; }
    // The session's user record (shared with the session); null without one.
    std::shared_ptr<QuarnUserRemoteInfo> info() const;
    std::shared_ptr<QuarnSocialUser> user() const;

private:
    std::shared_ptr<QuarnSession> m_session;
};
