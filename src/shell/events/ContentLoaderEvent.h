#pragma once

#include "events/LoaderEvent.h"

class ContentLoader;

// A step of a ContentLoader, with a fresh board of its details.
class ContentLoaderEvent : public LoaderEvent<ContentLoader> {
public:
    static inline const QString OPEN = QStringLiteral("open");
    // "bytesLoaded", "bytesTotal" (0 while no total was announced).
    static inline const QString PROGRESS = QStringLiteral("progress");
    // "status".
    static inline const QString HTTP_STATUS = QStringLiteral("httpStatus");
    // The picture is shown and its size known; before COMPLETE.
    static inline const QString INIT = QStringLiteral("init");
    static inline const QString COMPLETE = QStringLiteral("complete");
    // "text", the error text.
    static inline const QString IO_ERROR = QStringLiteral("ioError");
    // "securityError", the error text.
    static inline const QString SECURITY_ERROR = QStringLiteral("securityError");
    // The board entry of SECURITY_ERROR.
    static inline const QString SECURITY_ENTRY = QStringLiteral("securityError");
    static inline const QString UNLOAD = QStringLiteral("unload");

    using LoaderEvent::LoaderEvent;
};
