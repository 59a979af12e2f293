/*
 * Sends a QJsonValue through DataLoader's body, wrapped in a QVariant that encodeBody() unwraps,
 * and parses the answer on request.
 */
#include "xml/JSONLoader.h"

#include "JSON2.h"

JSONLoader::JSONLoader(QObject *parent) : DataLoader(parent) {}

void JSONLoader::loadJSON(const QString &url, const QJsonObject &variables, const QJsonValue &value)
{
    // Null and undefined become an invalid QVariant, which load() sends as a GET.
    load(url, variables, value.isNull() || value.isUndefined() ? QVariant() : QVariant::fromValue(value));
}

QJsonValue JSONLoader::getJSON() const
{
    return isSuccess() ? JSON2::parse(getText()) : QJsonValue(QJsonValue::Null);
}

QString JSONLoader::contentType() const
{
    return QStringLiteral("text/plain;charset=utf-8");
}

QByteArray JSONLoader::encodeBody(const QVariant &body) const
{
    return JSON2::stringifyUtf8(body.value<QJsonValue>());
}
