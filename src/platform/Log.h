#pragma once

#include <QString>

#include <functional>

namespace platform {

// The diagnostic log: plain lines without levels. Lines go to standard error,
// to the log file when one is set (each line after its ISO-8601 time stamp
// in UTC) and to every installed sink (tests capture them this way).
class Log {
public:
    using Sink = std::function<void(const QString &line)>;

    static void line(const QString &text);
    // Returns a token for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int token);
    // Silences standard error (tests that only read the sinks).
    static void setEchoToStderr(bool echo);
    // Appends every later line to `path`, creating it; the empty text ends
    // the file. Returns why the file cannot be written, or the empty text.
    static QString setFile(const QString &path);
    // An address as log lines show it: without its query, fragment and user
    // part, which may carry a token.
    static QString address(const QString &url);
    // A count with its noun in the form the number takes: "1 request",
    // "2 requests"; `many` for a noun that does not add "s".
    static QString count(qint64 n, const QString &one, const QString &many = QString());
};

} // namespace platform
