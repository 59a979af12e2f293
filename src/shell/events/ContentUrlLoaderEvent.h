#pragma once

#include "events/LoaderEvent.h"

class ContentUrlLoader;

// A step of a ContentUrlLoader. COMPLETE has "data", the received data in
// the loader's form.
class ContentUrlLoaderEvent : public LoaderEvent<ContentUrlLoader> {
public:
    // No entries.
    static inline const QString SECURITY_ERROR = QStringLiteral("security");
    static inline const QString SECURITY_ENTRY;

    using LoaderEvent::LoaderEvent;
};
