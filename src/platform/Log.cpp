/*
 * Sends each line of text to standard error while the echo is on, to a file while one is set, and
 * then to the registered sinks. These outputs share one state for the whole process, which the
 * setters change between lines. Two helpers shape text for such lines.
 */
#include "platform/Log.h"

#include <QUrl>

#include <QDateTime>
#include <QFile>
#include <QMap>

#include <memory>

#include <cstdio>

namespace platform {

namespace {
struct LogState {
    QMap<int, Log::Sink> sinks;
    // Only goes up, so a removed sink's token never comes to name a later one.
    int nextToken = 1;
    bool echo = true;
    std::unique_ptr<QFile> file;
};

LogState &state()
{
    // Built on the first call, so even a static initialiser elsewhere can log.
    static LogState s;
    return s;
}
} // namespace

void Log::line(const QString &text)
{
    auto &s = state();
    if (s.echo) {
        // Standard error is unbuffered: the line and its end go in one
        // write, so that a line a call costs one system call and lines of
        // processes sharing the stream stay whole.
        QByteArray bytes = text.toUtf8();
        bytes += '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    }
    if (s.file) {
        const QByteArray stamped = (QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + text).toUtf8() + '\n';
        s.file->write(stamped);
        s.file->flush();
    }
    const auto sinks = s.sinks; // a sink may remove itself
    // Runs in token order, the order of adding; a sink removed during the loop still gets this
    // line.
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

QString Log::setFile(const QString &path)
{
    auto &s = state();
    // The old file closes first, so an empty path or a failed open leaves no file set.
    s.file.reset();
    if (path.isEmpty())
        return {};
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return QStringLiteral("the log file %1 cannot be written: %2").arg(path, file->errorString());
    s.file = std::move(file);
    return {};
}

void Log::setEchoToStderr(bool echo)
{
    state().echo = echo;
}

QString Log::address(const QString &url)
{
    return QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

QString Log::count(qint64 n, const QString &one, const QString &many)
{
    if (n == 1)
        return QStringLiteral("1 ") + one;
    // Zero takes the plural too: 0 and "file" with a null `many` give "0 files".
    return QString::number(n) + QLatin1Char(' ') + (many.isNull() ? one + QLatin1Char('s') : many);
}

} // namespace platform
