#pragma once

#include "events/LoaderEvent.h"

class ContentLoader;

// A step of a ContentLoader. COMPLETE has no entries.
class ContentLoaderEvent : public LoaderEvent<ContentLoader> {
public:
    // The picture is shown and its size known; before COMPLETE.
    static inline const QString INIT = QStringLiteral("init");
    // "securityError", the error text.
    static inline const QString SECURITY_ERROR = QStringLiteral("securityError");
    static inline const QString SECURITY_ENTRY = QStringLiteral("securityError");

    using LoaderEvent::LoaderEvent;
};
