#include "platform/Log.h"

#include <QMap>

#include <cstdio>

namespace platform {

namespace {
struct LogState {
    QMap<int, Log::Sink> sinks;
    int nextToken = 1;
    bool echo = true;
};

LogState &state()
{
    static LogState s;
    return s;
}
} // namespace

void Log::line(const QString &text)
{
    auto &s = state();
    if (s.echo) {
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    const auto sinks = s.sinks; // a sink may remove itself
    for (const auto &sink : sinks)
        sink(text);
}

int Log::addSink(Sink sink)
{
    auto &s = state();
    const int token = s.nextToken++;
    s.sinks.insert(token, std::move(sink));
    return token;
}

void Log::removeSink(int token)
{
    state().sinks.remove(token);
}

void Log::setEchoToStderr(bool echo)
{
    state().echo = echo;
}

} // namespace platform
