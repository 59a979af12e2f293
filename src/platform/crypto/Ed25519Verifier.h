#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// Checks Ed25519 signatures against one public key.
class Ed25519Verifier {
public:
    static constexpr int KEY_SIZE = 32;
    static constexpr int SIGNATURE_SIZE = 64;

    // The verifier of a raw 32-byte public key written in base64; none (and
    // the reason in `problem`) when the text is not that.
    static std::optional<Ed25519Verifier> fromBase64(const QString &key, QString *problem = nullptr);

    // Whether `signature` (64 raw bytes) is this key's over `message`.
    bool verify(const QByteArray &message, const QByteArray &signature) const;

    // Strict base64 (padding included, nothing else); null when `text` is not.
    static QByteArray decodeBase64(const QString &text);

private:
    explicit Ed25519Verifier(QByteArray key) : m_key(std::move(key)) {}

    QByteArray m_key;
};

} // namespace platform
