#pragma once

#include <QString>

namespace platform {

// Whether an X display can be reached, asked before the application object
// is made: Qt aborts the program when it cannot open the display.
class XDisplay {
public:
    // Why the display named as DISPLAY names it ("[host]:N[.S]") cannot be
    // reached, as "cannot open the display NAME (reason)", or the empty
    // text. ":N" and "unix:N" are the local socket of display N, "host:N"
    // is TCP port 6000 + N on the host; a name of another form is left to
    // Qt (the empty text).
    static QString problem(const QString &display);
};

} // namespace platform
