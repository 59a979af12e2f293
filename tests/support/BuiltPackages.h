#pragma once

#include <QString>

namespace testsupport {

// The newest Debian package `name`_*.deb that `./dev package` left in the
// build folder; null when there is none.
QString builtPackage(const QString &name);

} // namespace testsupport
