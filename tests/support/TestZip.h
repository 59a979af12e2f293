#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace testsupport {

// Writes a real zip archive (libzip) holding the given files, names stored as
// given (so "../x" makes a hostile entry). False when it cannot be written.
bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &files);

} // namespace testsupport
