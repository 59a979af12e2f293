/*
 * Writes zip archives for tests through libzip, including folder and symbolic link entries.
 * Entries are queued one by one on an open archive, and zip_close() then does the actual writing.
 * Each failure after opening goes through one helper that records the reason and discards the
 * archive.
 */
#include "support/TestZip.h"

#include <QFile>

#include <zip.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace testsupport {

bool writeZip(const QString &path, const QList<ZipItem> &items, bool stored, QString *error)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // The reason is copied into `error` before the discard, because the text from zip_strerror()
    // belongs to the archive.
    const auto fail = [&](const char *why) {
        if (error)
            *error = QString::fromUtf8(why);
        if (za)
            zip_discard(za);
        return false;
    };
    if (!za)
        return fail("the archive cannot be created");
    for (const ZipItem &item : items) {
        const QByteArray name = item.name.toUtf8();
        zip_int64_t index;
        if (item.kind == ZipItem::Folder) {
            index = zip_dir_add(za, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip frees a buffer only when it holds bytes: an empty entry
            // gets none.
            char *copy = nullptr;
            if (!item.data.isEmpty()) {
                // libzip reads the buffer only at zip_close(), so the entry gets its own heap
                // copy, which the source then owns and frees.
                copy = static_cast<char *>(std::malloc(size_t(item.data.size())));
                std::memcpy(copy, item.data.constData(), size_t(item.data.size()));
            }
            zip_source_t *source = zip_source_buffer(za, copy, zip_uint64_t(item.data.size()), copy != nullptr);
            if (!source) {
                std::free(copy);
                return fail(zip_strerror(za));
            }
            index = zip_file_add(za, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            // zip_file_add() takes over the source only on success.
            if (index < 0)
                zip_source_free(source);
        }
        if (index < 0)
            return fail(zip_strerror(za));
        if (stored)
            zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_STORE, 0);
        // The upper 16 bits hold the Unix mode: 0120777 octal is 0xA1FF, stored as 0xA1FF0000.
        if (item.kind == ZipItem::Link)
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // A failed close leaves the archive open, so it still has to be discarded.
    if (zip_close(za) != 0)
        return fail(zip_strerror(za));
    return true;
}

bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &files)
{
    QList<ZipItem> items;
    for (const auto &[name, data] : files)
        items.append({name, data});
    return writeZip(path, items);
}

} // namespace testsupport
