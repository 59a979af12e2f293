#pragma once

#include <QStringList>

namespace testsupport {

// Collects the lines of the diagnostic log while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines;

private:
    int m_token;
};

} // namespace testsupport
