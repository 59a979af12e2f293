#pragma once

#include <QString>

namespace testsupport {

// A loopback port nothing listens on now (the system's pick, released again).
quint16 freePort();
// "http://127.0.0.1:<free port>" followed by `path`: connections are refused.
QString refusedAddress(const QString &path);

} // namespace testsupport
