/*
 * Computes SHA-256 digests with an OpenSSL context kept in State, out of the header. Bytes enter
 * through addData, directly or in blocks from addFile, and result closes the digest and prepares
 * the context for the next one. A moved-from object has no State and must be assigned a new one
 * before further use.
 */
#include "platform/crypto/Sha256.h"

#include <QFile>

#include <openssl/evp.h>

namespace platform {

struct Sha256::State {
    State() : context(EVP_MD_CTX_new()) { restart(); }
    ~State() { EVP_MD_CTX_free(context); }
    void restart() { EVP_DigestInit_ex(context, EVP_sha256(), nullptr); }

    EVP_MD_CTX *context;
};

Sha256::Sha256() : m_state(std::make_unique<State>()) {}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256 &&) noexcept = default;
Sha256 &Sha256::operator=(Sha256 &&) noexcept = default;

void Sha256::addData(const char *data, qsizetype length)
{
    if (length > 0)
        EVP_DigestUpdate(m_state->context, data, size_t(length));
}

// Blocks read before a failure stay in the digest, so a caller that gets false should drop the
// object, as ofFile does.
bool Sha256::addFile(const QString &file, qint64 length)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kBlock = 256 * 1024;
    QByteArray block(kBlock, Qt::Uninitialized);
    qint64 left = length < 0 ? in.size() : length;
    while (left > 0) {
        const qint64 n = in.read(block.data(), std::min(left, kBlock));
        // At the end of the file read gives 0, so a file shorter than `length` fails here instead
        // of looping for ever.
        if (n <= 0)
            return false;
        addData(block.constData(), n);
        left -= n;
    }
    return true;
}

QByteArray Sha256::result()
{
    QByteArray digest(SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_state->context, reinterpret_cast<unsigned char *>(digest.data()), &length);
    // A finished context takes no more data until it is initialised again.
    m_state->restart();
    return digest;
}

QByteArray Sha256::ofFile(const QString &file)
{
    Sha256 hash;
    return hash.addFile(file) ? hash.result() : QByteArray();
}

} // namespace platform
