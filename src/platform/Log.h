#pragma once

#include <QString>

#include <functional>

namespace platform {

// The diagnostic log: plain lines without levels. Lines go to standard error
// and to every installed sink (tests capture them this way).
class Log {
public:
    using Sink = std::function<void(const QString &line)>;

    static void line(const QString &text);
    // Returns a token for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int token);
    // Silences standard error (tests that only read the sinks).
    static void setEchoToStderr(bool echo);
};

} // namespace platform
