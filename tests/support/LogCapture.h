#pragma once

#include "platform/Log.h"

#include <QStringList>

namespace testsupport {

// Collects the diagnostic log's lines while alive.
class LogCapture {
public:
    LogCapture() : m_token(platform::Log::addSink([this](const QString &line) { lines << line; })) {}
    ~LogCapture() { platform::Log::removeSink(m_token); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines;

private:
    int m_token;
};

} // namespace testsupport
