#include "support/TestZip.h"

#include <QFile>

#include <zip.h>

#include <cstdlib>
#include <cstring>

namespace testsupport {

bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &files)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        return false;
    for (const auto &[name, data] : files) {
        auto *copy = static_cast<char *>(std::malloc(size_t(std::max<qsizetype>(data.size(), 1))));
        std::memcpy(copy, data.constData(), size_t(data.size()));
        zip_source_t *source = zip_source_buffer(za, copy, zip_uint64_t(data.size()), 1);
        if (!source) {
            std::free(copy);
            zip_discard(za);
            return false;
        }
        if (zip_file_add(za, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(za);
            return false;
        }
    }
    return zip_close(za) == 0;
}

} // namespace testsupport
