/*
 * Inflates a body with zlib as its blocks come in, keeping the stream's state between calls. The
 * constructor settles the path from the coding: no Stream for an unencoded or unknown one, an
 * inflating Stream for the rest. decode() then moves the flags for started, ended and failed, and
 * whole() and problem() judge the body from those flags alone, so they are to be asked after the
 * last block.
 */
#include "platform/net/BodyDecoder.h"

#include <zlib.h>

#include <cstring>

namespace platform {

namespace {
// zlib's window bits: 15 with 32 added reads a zlib or a gzip stream, told by
// its header; negative reads a raw deflate stream.
constexpr int AUTO_HEADER = 15 + 32;
constexpr int RAW_DEFLATE = -15;
constexpr int OUTPUT_STEP = 64 * 1024;

// An absent header and "identity" both become the empty coding. A list such as "gzip, br" is not
// split, so it counts as unknown.
QByteArray codingOf(const QByteArray &contentEncoding)
{
    const QByteArray coding = contentEncoding.trimmed().toLower();
    return coding == "identity" ? QByteArray() : coding;
}
} // namespace

struct BodyDecoder::Stream {
    z_stream z;
    bool open = false;

    bool init(int windowBits)
    {
        // Frees the state of an earlier init(), so that a stream can be set up again with other
        // window bits.
        end();
        std::memset(&z, 0, sizeof z);
        open = inflateInit2(&z, windowBits) == Z_OK;
        return open;
    }
    void end()
    {
        if (open)
            inflateEnd(&z);
        open = false;
    }
    ~Stream() { end(); }
};

BodyDecoder::BodyDecoder(const QByteArray &contentEncoding) : m_coding(codingOf(contentEncoding))
{
    if (m_coding.isEmpty())
        return;
    if (m_coding != "gzip" && m_coding != "x-gzip" && m_coding != "deflate") {
        m_unknown = true;
        return;
    }
    m_stream = std::make_unique<Stream>();
    m_failed = !m_stream->init(AUTO_HEADER);
}

// Defined here because the unique_ptr needs the complete Stream to delete it.
BodyDecoder::~BodyDecoder() = default;

bool BodyDecoder::decode(const QByteArray &block, QByteArray &out)
{
    if (m_failed)
        return false;
    // An unknown coding fails only at the first byte, so an empty body still counts as whole.
    if (m_unknown && !block.isEmpty())
        m_failed = true;
    if (!m_stream) {
        out += block;
        return !m_failed;
    }
    const bool first = !m_started;
    m_started = m_started || !block.isEmpty();
    z_stream &z = m_stream->z;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(block.constData()));
    z.avail_in = uInt(block.size());
    const qsizetype outStart = out.size();
    while (z.avail_in > 0) {
        if (m_ended) {
            // Only another gzip member may follow the end of one.
            if (m_coding == "deflate" || inflateReset(&z) != Z_OK) {
                m_failed = true;
                return false;
            }
            // The next member has to end too before whole() holds again.
            m_ended = false;
        }
        const qsizetype at = out.size();
        // Room for one step is added and then cut to what inflate() wrote: if it leaves 65436 of
        // the 65536 bytes free, 100 are kept.
        out.resize(at + OUTPUT_STEP);
        z.next_out = reinterpret_cast<Bytef *>(out.data() + at);
        z.avail_out = OUTPUT_STEP;
        const int rc = inflate(&z, Z_NO_FLUSH);
        out.resize(at + (OUTPUT_STEP - qsizetype(z.avail_out)));
        if (rc == Z_STREAM_END) {
            m_ended = true;
            continue;
        }
        if (rc == Z_DATA_ERROR && first && m_coding == "deflate" && out.size() == outStart) {
            // Some servers send "deflate" as a raw deflate stream, without the zlib header.
            if (!m_stream->init(RAW_DEFLATE)) {
                m_failed = true;
                return false;
            }
            m_started = false;
            return decode(block, out);
        }
        // Z_BUF_ERROR only means that no progress was possible just now, so it is no damage; a
        // stream that asks for a preset dictionary does fail here.
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            m_failed = true;
            return false;
        }
    }
    return true;
}

bool BodyDecoder::whole() const
{
    // An empty body is whole in any coding: there is nothing to decode.
    return !m_failed && (!m_stream || m_ended || !m_started);
}

QString BodyDecoder::problem() const
{
    if (whole())
        return {};
    // Tested before m_failed, which an unknown coding sets as well and which would report damage
    // instead.
    if (m_unknown)
        return QStringLiteral("the body is in the content coding %1, which is not read").arg(QString::fromLatin1(m_coding));
    if (m_failed)
        return QStringLiteral("the %1 body is damaged").arg(QString::fromLatin1(m_coding));
    return QStringLiteral("the %1 body ends before its stream does").arg(QString::fromLatin1(m_coding));
}

std::optional<QByteArray> BodyDecoder::decodeWhole(const QByteArray &contentEncoding, const QByteArray &body,
                                                   QString *why)
{
    BodyDecoder decoder(contentEncoding);
    QByteArray out;
    // The result can be ignored, as a failure stays in m_failed, which whole() reads.
    decoder.decode(body, out);
    if (decoder.whole())
        return out;
    if (why)
        *why = decoder.problem();
    return std::nullopt;
}

} // namespace platform
