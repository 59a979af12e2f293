#pragma once

#include "platform/events/Event.h"

#include <QString>

namespace platform {
class WebViewEvent;
}

// A web view event forwarded by a host, with the view's event inside (valid
// while it is dispatched). The host carries a cancelling of this event over
// to the view's event: a cancelled "locationChanging" stops the navigation.
class WvEvent : public platform::Event {
public:
    static inline const QString LOCATION_CHANGING = QStringLiteral("locationChanging");
    static inline const QString LOCATION_CHANGE = QStringLiteral("locationChange");
    static inline const QString COMPLETE = QStringLiteral("complete");
    static inline const QString ERROR = QStringLiteral("error");
    // The page's render process died; the view shows nothing until it loads again.
    static inline const QString RENDER_PROCESS_TERMINATED = QStringLiteral("renderProcessTerminated");

    explicit WvEvent(platform::WebViewEvent &source);

    // The view event's code or error number, else -1.
    int code() const { return m_code; }
    // The view event's data text, else its location, else "".
    const QString &data() const { return m_data; }
    platform::WebViewEvent &source() const { return m_source; }

private:
    platform::WebViewEvent &m_source;
    int m_code;
    QString m_data;
};
