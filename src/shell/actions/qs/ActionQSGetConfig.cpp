/*
 * Prepares a GET without session, call flags or arguments; the inherited attempt loop does the
 * rest.
 */
#include "actions/qs/ActionQSGetConfig.h"

#include "Globals.h"

#include <QJsonObject>

ActionQSGetConfig::ActionQSGetConfig(const QuarnSession *, const QString &WebUrl, QObject *parent)
    : ActionAbstractQS(nullptr, parent)
{
    setActionName(QStringLiteral(""));
    setActionFlags(0);
    setActionWebMethod(QStringLiteral("GET"));
    // Only a null address selects the default; an empty one is kept.
    setActionWebUrl(WebUrl.isNull() ? Globals::BASE_URL() + QStringLiteral("xml/config.aspx") : WebUrl);
    setActionMaxTentativi(3);
    setActionType(TYPE);
    setActionArgs(QJsonObject());
}
