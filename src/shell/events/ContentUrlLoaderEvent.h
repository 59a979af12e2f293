#pragma once

#include "events/LoaderEvent.h"

class ContentUrlLoader;

// A step of a ContentUrlLoader, with a fresh board of its details.
class ContentUrlLoaderEvent : public LoaderEvent<ContentUrlLoader> {
public:
    static inline const QString OPEN = QStringLiteral("open");
    // "bytesLoaded", "bytesTotal" (0 while no total was announced).
    static inline const QString PROGRESS = QStringLiteral("progress");
    // "status".
    static inline const QString HTTP_STATUS = QStringLiteral("httpStatus");
    // "data", the received data in the loader's form.
    static inline const QString COMPLETE = QStringLiteral("complete");
    // "text", the error text.
    static inline const QString IO_ERROR = QStringLiteral("ioError");
    // No entries.
    static inline const QString SECURITY_ERROR = QStringLiteral("security");
    // The board entry of SECURITY_ERROR: none.
    static inline const QString SECURITY_ENTRY;

    using LoaderEvent::LoaderEvent;
};
