/*
 * Packs a folder into a zip with libzip, reads the finished file back and keeps its bytes with
 * their MD5. The two members are set at the very end, so a failed build leaves them as they were.
 * Every failure is told through error, which must point to a string.
 */
#include "ContentArchive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace {
QString zipErrorText(zip_t *archive)
{
    return QString::fromUtf8(zip_error_strerror(zip_get_error(archive)));
}
} // namespace

bool ContentArchive::build(const QString &folder, const QString &zipFile, QString *error)
{
    const QDir root(QFileInfo(folder).absoluteFilePath());
    if (!root.exists()) {
        *error = QStringLiteral("no content folder at ") + folder;
        return false;
    }
    // An archive from an earlier run goes before the folder is listed, so it is not packed into
    // the new one if it lies inside the folder.
    QFile::remove(zipFile);
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(zipFile).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        *error = QStringLiteral("cannot create %1: %2").arg(zipFile, QString::fromUtf8(zip_error_strerror(&e)));
        zip_error_fini(&e);
        return false;
    }
    QStringList files;
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << root.relativeFilePath(it.next());
    files.sort(); // the same folder always packs to the same entry order
    for (const QString &name : files) {
        zip_source_t *source = zip_source_file(archive, QFile::encodeName(root.filePath(name)).constData(), 0, -1);
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            *error = QStringLiteral("cannot pack %1: %2").arg(name, zipErrorText(archive));
            // The archive owns the source once zip_file_add succeeds; after a failure it still has
            // to be freed here.
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    // libzip reads the added files and writes the zip here, so an unreadable file may fail only at
    // this point. For a folder without files it writes no zip, and the open below fails.
    if (zip_close(archive) < 0) {
        *error = QStringLiteral("cannot write %1: %2").arg(zipFile, zipErrorText(archive));
        zip_discard(archive);
        return false;
    }
    QFile packed(zipFile);
    if (!packed.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + zipFile;
        return false;
    }
    m_bytes = packed.readAll();
    m_md5 = QString::fromLatin1(QCryptographicHash::hash(m_bytes, QCryptographicHash::Md5).toHex().toUpper());
    return true;
}
