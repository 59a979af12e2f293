/*
 * Reduces each entry name to one plain path and compares it with the paths accepted before it. The
 * form of the name is tested first, then m_files and m_folders are searched for clashes, and only
 * then is the path recorded, so the answer depends on the entries checked earlier.
 */
#include "platform/zip/ZipEntryNames.h"

#include <QStringList>

namespace platform {

QString ZipEntryNames::normalised(const QString &name)
{
    QStringList steps = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    // A ".." step is kept, not resolved: "a/./../b" becomes "a/../b".
    steps.removeIf([](const QString &step) { return step.isEmpty() || step == QLatin1String("."); });
    return steps.join(QLatin1Char('/'));
}

ZipEntryNames::Checked ZipEntryNames::check(const QString &name)
{
    Checked checked;
    const QString slashed = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Read before normalised() drops the trailing "/", the one sign of a folder entry.
    checked.folder = slashed.endsWith(QLatin1Char('/'));
    checked.path = normalised(slashed);
    const auto refuse = [&](const QString &why) {
        checked.refusal = why;
        return checked;
    };
    if (name.contains(QChar(u'\0')))
        return refuse(QStringLiteral("NUL character in an entry name: %1").arg(QString(name).replace(QChar(u'\0'), QLatin1String("\\0"))));
    if (slashed.startsWith(QLatin1Char('/')) || (slashed.size() >= 2 && slashed[1] == QLatin1Char(':') && slashed[0].isLetter()))
        return refuse((slashed.startsWith(QLatin1Char('/')) ? QStringLiteral("absolute path in archive: %1") : QStringLiteral("name starts with a drive letter, as a Windows path does: %1")).arg(name));
    // Whole steps are compared, so "a..b" passes.
    if (slashed.split(QLatin1Char('/')).contains(QLatin1String("..")))
        return refuse(QStringLiteral("path leaves the folder: %1").arg(name));
    if (checked.path.isEmpty()) {
        if (checked.folder)
            return checked; // the target itself
        return refuse(QStringLiteral("an entry has no name: \"%1\"").arg(name));
    }
    // Every folder on the way is a folder, never a file.
    for (qsizetype slash = checked.path.indexOf(QLatin1Char('/')); slash >= 0;
         slash = checked.path.indexOf(QLatin1Char('/'), slash + 1)) {
        // For "a/b/c" this visits "a" and then "a/b", not the full path.
        const QString folder = checked.path.left(slash);
        if (m_files.contains(folder))
            return refuse(QStringLiteral("a file and a folder of one name in archive: %1").arg(folder));
        m_folders.insert(folder);
    }
    // A repeated folder entry is no clash, since only files are looked up here.
    if (m_files.contains(checked.path))
        return refuse(checked.folder ? QStringLiteral("a file and a folder of one name in archive: %1").arg(checked.path)
                                     : QStringLiteral("two entries of one name in archive: %1").arg(checked.path));
    if (checked.folder) {
        m_folders.insert(checked.path);
        return checked;
    }
    // Catches the order the loop above cannot: "a/b" came first and made "a" a folder, and now "a"
    // comes as a file.
    if (m_folders.contains(checked.path))
        return refuse(QStringLiteral("a file and a folder of one name in archive: %1").arg(checked.path));
    m_files.insert(checked.path);
    return checked;
}

} // namespace platform
