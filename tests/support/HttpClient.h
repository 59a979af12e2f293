#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// POSTs `body` as application/json to `url` and waits up to 10 s for the
// answer; the HTTP status, or 0 when none came.
int postStatus(const QString &url, const QByteArray &body = "{}");

} // namespace testsupport
