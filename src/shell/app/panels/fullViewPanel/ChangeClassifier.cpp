#include "app/panels/fullViewPanel/ChangeClassifier.h"

ChangeClassifier::Kind ChangeClassifier::classify(const QString &relativePath)
{
    const QStringList parts = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part.startsWith(QLatin1Char('.')) || part == QLatin1String("node_modules"))
            return Kind::Ignored;
    }
    const QString name = parts.isEmpty() ? QString() : parts.last();
    // Backups, swap files, scratch files, Emacs's autosaves and the file
    // Vim writes to test whether a folder is writable.
    if (name.isEmpty() || name.endsWith(QLatin1Char('~')) || name.endsWith(QLatin1String(".swp"))
        || name.endsWith(QLatin1String(".swx")) || name.endsWith(QLatin1String(".tmp"))
        || (name.startsWith(QLatin1Char('#')) && name.endsWith(QLatin1Char('#'))) || name == QLatin1String("4913"))
        return Kind::Ignored;
    return name.endsWith(QLatin1String(".css"), Qt::CaseInsensitive) ? Kind::Style : Kind::Reload;
}
