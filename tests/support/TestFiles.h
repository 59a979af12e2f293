#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// The whole file; empty when it cannot be read.
QByteArray readAll(const QString &path);
// The whole file, or "<missing>" when it cannot be read, for checks that
// tell an empty file from none.
QByteArray readOrMissing(const QString &path);
// Replaces the file's content, creating missing folders; false on failure.
bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace testsupport
