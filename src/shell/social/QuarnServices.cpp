/*
 * Builds the service's addresses and its prepared calls. The specific factories only choose an
 * action name and a session and leave the rest to srvNewCall(), which puts the identity into the
 * base data and the action into the query. Nothing here starts a call; the caller owns it and does
 * that. Addresses derive from s_baseUrl once it is set and from the application context until
 * then.
 */
#include "social/QuarnServices.h"

#include "AppContext.h"
#include "social/QuarnSession.h"

namespace {
// A session whose user holds only the given token.
QuarnSession tokenSession(const QString &authTokenMD5)
{
    // srvNewCall() takes the identity from a session, so a bare token is wrapped in one. If the
    // token is empty, the fallback to the session type yields a null text, as no SessionType is
    // given here.
    return QuarnSession(QJsonObject{{QStringLiteral("user"), QJsonObject{{QStringLiteral("authTokenMD5"), authTokenMD5}}}});
}
} // namespace

QString QuarnServices::BaseUrl()
{
    // Only a null address counts as unset; an empty one that is not null would be used as it
    // stands.
    return s_baseUrl.isNull() ? AppContext::Ctx().BaseUrl() : s_baseUrl;
}

void QuarnServices::setBaseUrl(const QString &url)
{
    s_baseUrl = url;
}

QString QuarnServices::BaseUrlSocial()
{
    // The context has a social address of its own, whereas an address set here gets "social/"
    // appended directly and so needs its closing slash.
    return s_baseUrl.isNull() ? AppContext::Ctx().BaseUrlSocial() : s_baseUrl + QStringLiteral("social/");
}

QString QuarnServices::WebServiceUrl()
{
    return BaseUrl() + QStringLiteral("rest/");
}

QString QuarnServices::COOKIE_VALUE()
{
    return AppContext::Ctx().getLaunchParameter(COOKIE_NAME);
}

QString QuarnServices::urlProxy(const QString &url)
{
    return BaseUrlSocial() + QStringLiteral("proxy/?") + WebCall::variablesText(QJsonObject{{QStringLiteral("url"), url}});
}

std::unique_ptr<ServiceWebCall> QuarnServices::srvNewCall(const QuarnSession *session, const QString &action,
                                                         bool encript, const QString &url)
{
    QJsonObject base;
    // Without a session the parameter is left out altogether, which is how srvUserLogin() calls
    // before there is a user.
    if (session) {
        const QString token = session->authTokenMD5();
        base.insert(CURRENTUSERSESSION_NAME, token.isEmpty() ? session->SessionType() : token);
    }
    const QString cookie = COOKIE_VALUE();
    if (!cookie.isEmpty())
        base.insert(COOKIE_NAME, cookie);
    base.insert(QStringLiteral("sessionless"), true);

    QJsonObject query;
    if (!action.isEmpty())
        query.insert(QStringLiteral("action"), action);
    // The test is for null, so an empty address that is not null is passed on and does not select
    // WebServiceUrl().
    auto call = std::make_unique<ServiceWebCall>(url.isNull() ? WebServiceUrl() : url, query, encript);
    call->setBaseData(base);
    return call;
}

std::unique_ptr<ServiceWebCall> QuarnServices::srvValidateSession(const QuarnSession *session, bool encript)
{
    return srvNewCall(session, QStringLiteral("validate.session"), encript);
}

std::unique_ptr<ServiceWebCall> QuarnServices::srvValidateSession1(const QString &authTokenMD5, bool encript)
{
    // The session may end with this method, because srvNewCall() reads the token into the base
    // data and keeps no pointer to it.
    const QuarnSession session = tokenSession(authTokenMD5);
    return srvNewCall(&session, QStringLiteral("validate.session"), encript);
}

std::unique_ptr<ServiceWebCall> QuarnServices::srvFriendsList(const QuarnSession *session, bool encript)
{
    return srvNewCall(session, QStringLiteral("friends.list"), encript);
}

std::unique_ptr<ServiceWebCall> QuarnServices::srvUserLogin(bool encript)
{
    return srvNewCall(nullptr, QStringLiteral("user.login"), encript);
}

std::unique_ptr<ServiceWebCall> QuarnServices::srvCompleteTokenSession(const QuarnSession *session, bool encript)
{
    return srvNewCall(session, QStringLiteral("complete.token.session"), encript);
}

std::unique_ptr<ServiceWebCall> QuarnServices::srvUserRegister(const QuarnSession *session, bool encript)
{
    return srvNewCall(session, QStringLiteral("user.register"), encript);
}

std::unique_ptr<ServiceWebCall> QuarnServices::srvUserRegister1(const QString &authTokenMD5, bool encript)
{
    const QuarnSession session = tokenSession(authTokenMD5);
    return srvNewCall(&session, QStringLiteral("user.register"), encript);
}
