/*
 * Turns base64 text into an Ed25519 public key and checks signatures with it through OpenSSL.
 * fromBase64 passes the text through decodeBase64, checks the length and has OpenSSL build a key
 * from the bytes before it hands out a verifier. The verifier keeps just the raw bytes, so verify
 * builds a key and a context afresh on each call and no OpenSSL state is shared between calls.
 */
#include "platform/crypto/Ed25519Verifier.h"

#include <openssl/evp.h>

#include <memory>

namespace platform {

QByteArray Ed25519Verifier::decodeBase64(const QString &text)
{
    // Encoding the result again and comparing it with the text also refuses spare bits in the last
    // digit: "QR==" gives the same byte as "QQ==", but only "QQ==" comes back.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Qt accepts a missing padding; a key or signature is written whole.
    if (!decoded || text.size() % 4 != 0 || decoded.decoded.toBase64() != text.toLatin1())
        return {};
    return decoded.decoded;
}

std::optional<Ed25519Verifier> Ed25519Verifier::fromBase64(const QString &key, QString *problem)
{
    const QByteArray raw = decodeBase64(key);
    // A null array means the text was not strict base64; any other size means it was, but for the
    // wrong number of bytes.
    if (raw.size() != KEY_SIZE) {
        if (problem)
            *problem = raw.isNull() ? QStringLiteral("the key is not base64")
                                    : QStringLiteral("the key holds %1 bytes, not %2").arg(raw.size()).arg(KEY_SIZE);
        return std::nullopt;
    }
    // A point that is not on the curve is refused when the key is used; tell it now.
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY *)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(raw.constData()),
                                    size_t(raw.size())),
        EVP_PKEY_free);
    if (!pkey) {
        if (problem)
            *problem = QStringLiteral("the key is not an Ed25519 public key");
        return std::nullopt;
    }
    return Ed25519Verifier(raw);
}

bool Ed25519Verifier::verify(const QByteArray &message, const QByteArray &signature) const
{
    if (signature.size() != SIGNATURE_SIZE)
        return false;
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY *)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(m_key.constData()), size_t(m_key.size())),
        EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX *)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Ed25519 does its own hashing, so the digest type stays null and the message goes in whole,
    // in one call.
    if (!pkey || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // Only 1 means a match; 0 and negative error codes both become false.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(message.constData()),
                            size_t(message.size()))
           == 1;
}

} // namespace platform
