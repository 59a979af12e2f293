#pragma once

#include <QByteArray>

namespace testsupport {

// `body` in the gzip content coding, as a server that compresses sends it.
QByteArray gzipped(const QByteArray &body);

} // namespace testsupport
