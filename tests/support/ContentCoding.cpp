/*
 * Compresses a byte array into gzip form with zlib in one pass, entirely in memory.
 */
#include "support/ContentCoding.h"

#include <zlib.h>

#include <cstring>

namespace testsupport {

QByteArray gzipped(const QByteArray &body)
{
    z_stream z;
    std::memset(&z, 0, sizeof z);
    // 15 window bits plus 16: a gzip header and trailer around the stream.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives the largest size the output can need, so a single Z_FINISH call suffices;
    // the resize after it trims the unused tail.
    QByteArray out(qsizetype(deflateBound(&z, uLong(body.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
    z.avail_in = uInt(body.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

} // namespace testsupport
