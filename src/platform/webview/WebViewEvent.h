#pragma once

#include "platform/events/Event.h"

#include <QString>

namespace platform {

// An event of a web view: a navigation ("locationChanging" is cancelable and
// cancelling it stops the navigation), a finished or failed load, or a text
// that the page posted over the script-message channel.
class WebViewEvent : public Event {
public:
    WebViewEvent(const QString &type, QString location, QString data = {}, int code = -1);

    // The address concerned (the new one for navigations); empty when none.
    const QString &location() const { return m_location; }
    // The message text of "scriptMessage", the error text of "error".
    const QString &data() const { return m_data; }
    // The error number of "error"; -1 otherwise.
    int code() const { return m_code; }

private:
    QString m_location;
    QString m_data;
    int m_code;
};

} // namespace platform
