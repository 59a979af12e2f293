#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

// Undoes the content coding of an HTTP body as it arrives. Bodies are asked
// unencoded, but a server may send one in gzip (or x-gzip) or deflate all the
// same; such a body is decoded block by block and is whole only once its
// compressed stream has ended. A body in no coding passes through unchanged;
// one in any other coding cannot be read.
class BodyDecoder {
public:
    // For the value of the answer's Content-Encoding header.
    explicit BodyDecoder(const QByteArray &contentEncoding);
    ~BodyDecoder();
    BodyDecoder(const BodyDecoder &) = delete;
    BodyDecoder &operator=(const BodyDecoder &) = delete;

    // Appends to `out` what the next block of the body decodes to; false
    // once the body cannot be decoded (an unknown coding, damaged data,
    // bytes after the end), and for every block after that.
    bool decode(const QByteArray &block, QByteArray &out);
    // Whether what was decoded is the whole body: always for an unencoded or
    // empty body; for an encoded one, when its stream ended with the last
    // block.
    bool whole() const;
    // Why the body is not whole, for the log; the empty text when it is.
    QString problem() const;

    // Decodes a whole body at once; none when it is not whole, with the
    // reason in `why` when given.
    static std::optional<QByteArray> decodeWhole(const QByteArray &contentEncoding, const QByteArray &body,
                                                 QString *why = nullptr);

private:
    struct Stream;
    QByteArray m_coding;
    std::unique_ptr<Stream> m_stream; // none for an unencoded body
    bool m_unknown = false; // a coding that cannot be read
    bool m_failed = false;
    bool m_ended = false;
    bool m_started = false;
};

} // namespace platform
