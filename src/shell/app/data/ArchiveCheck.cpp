/*
 * Copies the address, hash, signature and key out of a configuration document and tests an
 * archive's bytes against them. The refusal goes from the bytes to the document: first the hash,
 * then the key, then the signature, and the first step that fails gives the text returned. The
 * hash and signature steps share one SHA-256, so a file is read at most once per call.
 */
#include "app/data/ArchiveCheck.h"

#include "app/data/DataArchive.h"

#include "platform/app/Platform.h"
#include "platform/crypto/Ed25519Verifier.h"
#include "platform/crypto/Sha256.h"

using platform::Ed25519Verifier;

ArchiveCheck::ArchiveCheck(const DataArchive &document, const QString &publicKey)
    : m_zipUrl(document.ZipUrl()), m_sha256(document.ZipSHA256()), m_signature(document.ZipSignature()), m_publicKey(publicKey)
{
}

ArchiveCheck ArchiveCheck::withSettings(const DataArchive &document)
{
    // Without a current platform the key is empty, which leaves only the hash comparison.
    const auto *platform = platform::Platform::current();
    return ArchiveCheck(document, platform ? platform->settings().updatePublicKey() : QString());
}

QString ArchiveCheck::refusal(const QString &file, const QByteArray &digest, bool *lasting) const
{
    if (lasting)
        *lasting = false;
    // With neither a hash nor a key there is nothing to compare, so the file is not even opened.
    if (m_sha256.isEmpty() && m_publicKey.isEmpty())
        return {};
    const QByteArray sha256 = digest.isEmpty() ? platform::Sha256::ofFile(file) : digest;
    if (sha256.isEmpty())
        return QStringLiteral("it cannot be read");
    // Case is ignored because toHex writes small letters while the document may use capitals.
    if (!m_sha256.isEmpty() && QString::fromLatin1(sha256.toHex()).compare(m_sha256, Qt::CaseInsensitive) != 0)
        return QStringLiteral("its SHA-256 is not %1").arg(m_sha256);
    if (m_publicKey.isEmpty())
        return {};
    // The bytes are the document's: what follows depends on the document
    // and the key alone.
    if (lasting)
        *lasting = true;
    QString problem;
    const auto verifier = Ed25519Verifier::fromBase64(m_publicKey, &problem);
    if (!verifier)
        return QStringLiteral("the update-public-key is not usable: ") + problem;
    if (m_signature.isEmpty())
        return QStringLiteral("the configuration carries no ZipSignature");
    const QByteArray signature = Ed25519Verifier::decodeBase64(m_signature);
    if (signature.size() != Ed25519Verifier::SIGNATURE_SIZE)
        return QStringLiteral("its ZipSignature is not the base64 of %1 bytes").arg(Ed25519Verifier::SIGNATURE_SIZE);
    if (!verifier->verify(sha256, signature)) {
        // Without a ZipSHA256 to vouch for the bytes, a damaged transfer
        // fails here too, and another fetch may do better.
        if (lasting)
            *lasting = !m_sha256.isEmpty();
        return QStringLiteral("its ZipSignature does not verify with the update-public-key");
    }
    // The flag was raised for the document's own faults above; an accepted archive must not leave
    // it set.
    if (lasting)
        *lasting = false;
    return {};
}

QJsonObject ArchiveCheck::identity() const
{
    // The key is included so that the same document under another key gives a different identity.
    return {{QStringLiteral("ZipUrl"), m_zipUrl},
            {QStringLiteral("ZipSHA256"), m_sha256},
            {QStringLiteral("ZipSignature"), m_signature},
            {QStringLiteral("Key"), m_publicKey}};
}
