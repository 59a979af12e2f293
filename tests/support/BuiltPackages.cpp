/*
 * Finds a built package by listing the matching files newest first and taking the first one.
 */
#include "support/BuiltPackages.h"

#include <QDir>

namespace testsupport {

QString builtPackage(const QString &name)
{
    const QDir build(QStringLiteral(BRENTOLA_BINARY_DIR));
    const QStringList debs = build.entryList({name + QStringLiteral("_*.deb")}, QDir::Files, QDir::Time);
    return debs.isEmpty() ? QString() : build.filePath(debs.first());
}

} // namespace testsupport
