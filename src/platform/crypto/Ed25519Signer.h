#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// An Ed25519 private key: made new or read from PEM, written as PEM, and
// signing. What it signs an Ed25519Verifier of its publicKey() accepts.
class Ed25519Signer {
public:
    ~Ed25519Signer();
    Ed25519Signer(const Ed25519Signer &other);
    Ed25519Signer &operator=(const Ed25519Signer &) = delete;

    // A new key from the system's random source; none when that fails.
    static std::optional<Ed25519Signer> generate();
    // The key of a PEM private key ("PRIVATE KEY", PKCS #8); none (and the
    // reason in `problem`) when the text is not an Ed25519 one.
    static std::optional<Ed25519Signer> fromPem(const QByteArray &pem, QString *problem = nullptr);

    // The key as PEM (PKCS #8).
    QByteArray pem() const;
    // The raw 32-byte public key.
    QByteArray publicKey() const;
    // The 64-byte signature over `message`.
    QByteArray sign(const QByteArray &message) const;

private:
    explicit Ed25519Signer(void *pkey) : m_pkey(pkey) {}

    void *m_pkey; // EVP_PKEY, owned
};

} // namespace platform
