/*
 * Forwards the name to the base and supplies null startup data.
 */
#include "wv/WvServiceDefault.h"

WvServiceDefault::WvServiceDefault(const QString &serviceName, QObject *parent) : WvService(serviceName, parent) {}

QJsonValue WvServiceDefault::getStartupData(const QJsonValue &)
{
    return QJsonValue();
}
