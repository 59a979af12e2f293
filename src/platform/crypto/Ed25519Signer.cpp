/*
 * Wraps an OpenSSL Ed25519 key that is generated or parsed, and then exported or used to sign.
 * Copies share one reference-counted key object. Failures surface as an empty optional or an empty
 * byte array, so callers must test the result.
 */
#include "platform/crypto/Ed25519Signer.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace platform {

namespace {
EVP_PKEY *key(void *pkey)
{
    return static_cast<EVP_PKEY *>(pkey);
}

using Bio = std::unique_ptr<BIO, int (*)(BIO *)>;
} // namespace

Ed25519Signer::~Ed25519Signer()
{
    EVP_PKEY_free(key(m_pkey));
}

// Each copy takes a reference and each destructor drops one. Returning a signer as an optional
// copies the temporary: the count goes from 1 to 2 and back to 1.
Ed25519Signer::Ed25519Signer(const Ed25519Signer &other) : m_pkey(other.m_pkey)
{
    EVP_PKEY_up_ref(key(m_pkey));
}

std::optional<Ed25519Signer> Ed25519Signer::generate()
{
    EVP_PKEY *made = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!made)
        return std::nullopt;
    return Ed25519Signer(made);
}

std::optional<Ed25519Signer> Ed25519Signer::fromPem(const QByteArray &pem, QString *problem)
{
    // The BIO reads pem's bytes in place, without copying them.
    Bio in(BIO_new_mem_buf(pem.constData(), int(pem.size())), BIO_free);
    EVP_PKEY *read = in ? PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr) : nullptr;
    // A PEM key of another type, such as RSA, parses but is refused here and must be freed;
    // freeing null does nothing.
    if (!read || EVP_PKEY_get_id(read) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(read);
        if (problem)
            *problem = QStringLiteral("not a PEM Ed25519 private key");
        return std::nullopt;
    }
    return Ed25519Signer(read);
}

QByteArray Ed25519Signer::pem() const
{
    Bio out(BIO_new(BIO_s_mem()), BIO_free);
    // The null cipher writes the key unencrypted.
    if (!out || PEM_write_bio_PrivateKey(out.get(), key(m_pkey), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    char *data = nullptr;
    const long length = BIO_get_mem_data(out.get(), &data);
    // Copies the bytes, which belong to the BIO and go with it.
    return QByteArray(data, qsizetype(length));
}

QByteArray Ed25519Signer::publicKey() const
{
    QByteArray raw(32, Qt::Uninitialized);
    size_t length = size_t(raw.size());
    if (EVP_PKEY_get_raw_public_key(key(m_pkey), reinterpret_cast<unsigned char *>(raw.data()), &length) != 1)
        return {};
    return raw;
}

QByteArray Ed25519Signer::sign(const QByteArray &message) const
{
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX *)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    QByteArray signature(64, Qt::Uninitialized);
    size_t length = size_t(signature.size());
    // The digest stays null because Ed25519 does its own hashing, and the message must be passed
    // whole in one call.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key(m_pkey)) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                          reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()))
               != 1)
        return {};
    return signature;
}

} // namespace platform
