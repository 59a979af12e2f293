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

namespace {
quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

void put(QByteArray &out, quint64 value, int width)
{
    for (int i = 0; i < width; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}
} // namespace

QByteArray packedZip(const QList<QPair<QString, QByteArray>> &files)
{
    constexpr quint16 time = 0, date = (1 << 5) | 1; // 1980-01-01 00:00
    QByteArray out, directory;
    for (const auto &[path, data] : files) {
        const QByteArray name = path.toUtf8();
        const quint32 crc = crc32Of(data);
        const quint64 offset = quint64(out.size());
        put(out, 0x04034b50, 4);
        for (quint64 v : {quint64(20), quint64(0x800), quint64(0), quint64(time), quint64(date)})
            put(out, v, 2);
        put(out, crc, 4);
        put(out, quint64(data.size()), 4);
        put(out, quint64(data.size()), 4);
        put(out, quint64(name.size()), 2);
        put(out, 0, 2);
        out += name + data;
        put(directory, 0x02014b50, 4);
        for (quint64 v : {quint64(0x0314), quint64(20), quint64(0x800), quint64(0), quint64(time), quint64(date)})
            put(directory, v, 2);
        put(directory, crc, 4);
        put(directory, quint64(data.size()), 4);
        put(directory, quint64(data.size()), 4);
        put(directory, quint64(name.size()), 2);
        for (int i = 0; i < 4; ++i)
            put(directory, 0, 2); // extra, comment, disk, internal attributes
        put(directory, quint64(0100644) << 16, 4);
        put(directory, offset, 4);
        directory += name;
    }
    const quint64 directoryOffset = quint64(out.size());
    out += directory;
    put(out, 0x06054b50, 4);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, quint64(files.size()), 2);
    put(out, quint64(files.size()), 2);
    put(out, quint64(directory.size()), 4);
    put(out, directoryOffset, 4);
    put(out, 0, 2);
    return out;
}

} // namespace testsupport
