#pragma once

#include "web/ServiceWebCall.h"

#include <QString>

#include <memory>

class QuarnSession;

// The publisher's web service: its addresses, the names of the identifying
// parameters, and the factory of service calls.
class QuarnServices {
public:
    static inline const QString COOKIE_NAME = QStringLiteral("zorsid");
    static inline const QString CURRENTUSERSESSION_NAME = QStringLiteral("zorcus");
    static inline const QString USERSESSIONDATA_NAME = QStringLiteral("zorsdata");

    // The service base address (an absolute address ending in "/"), set once
    // at start. Unset, the addresses come from the application context.
    static QString BaseUrl();
    static void setBaseUrl(const QString &url);
    static QString BaseUrlSocial();
    static QString WebServiceUrl();
    // The application context's launch parameter named COOKIE_NAME; "" when
    // there is none.
    static QString COOKIE_VALUE();

    // The service's proxy address for an outside address.
    static QString urlProxy(const QString &url);

    // A call for `action` ("action" in the query unless empty) at `url`, or at
    // WebServiceUrl() when `url` is null. Base data: "zorcus" from the session
    // (its token MD5, else its type), "zorsid" when a cookie value exists, and
    // "sessionless" true.
    static std::unique_ptr<ServiceWebCall> srvNewCall(const QuarnSession *session, const QString &action,
                                                      bool encript = false, const QString &url = QString());

    static std::unique_ptr<ServiceWebCall> srvValidateSession(const QuarnSession *session, bool encript = true);
    static std::unique_ptr<ServiceWebCall> srvValidateSession1(const QString &authTokenMD5, bool encript = true);
    static std::unique_ptr<ServiceWebCall> srvFriendsList(const QuarnSession *session, bool encript = true);
    static std::unique_ptr<ServiceWebCall> srvUserLogin(bool encript = true);
    static std::unique_ptr<ServiceWebCall> srvCompleteTokenSession(const QuarnSession *session, bool encript = true);
    static std::unique_ptr<ServiceWebCall> srvUserRegister(const QuarnSession *session, bool encript = true);
    static std::unique_ptr<ServiceWebCall> srvUserRegister1(const QString &authTokenMD5, bool encript = true);

private:
    static inline QString s_baseUrl;
};
