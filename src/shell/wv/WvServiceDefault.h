#pragma once

#include "wv/WvService.h"

// A service that also supplies the startup data of a page start. Its name
// defaults to "default".
class WvServiceDefault : public WvService {
    Q_OBJECT
public:
    explicit WvServiceDefault(const QString &serviceName = QStringLiteral("default"), QObject *parent = nullptr);

    // The startup data for a start with the start data `jData`; null here.
    // Called by the bridge at each start; not an operation.
    virtual QJsonValue getStartupData(const QJsonValue &jData);
};
