/*
 * Packs a content folder, keeps the archive in memory and signs its digest on request. build must
 * succeed before sign, which signs the digest that build stored, and addSignature only copies
 * these results into a document. Failures return false with a text in `error`, which must point to
 * a string.
 */
#include "ContentArchive.h"

#include "platform/crypto/Ed25519Signer.h"
#include "platform/zip/ZipPacker.h"

#include <QCryptographicHash>
#include <QFile>

bool ContentArchive::build(const QString &folder, const QString &zipFile, QString *error)
{
    platform::ZipPacker::Packed packed;
    if (const QString failed = platform::ZipPacker::pack(folder, zipFile, packed); !failed.isEmpty()) {
        *error = QStringLiteral("cannot pack %1: %2").arg(folder, failed);
        return false;
    }
    QFile archive(zipFile);
    if (!archive.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + zipFile;
        return false;
    }
    // Read back whole, so that later answers need no file access.
    m_bytes = archive.readAll();
    m_md5 = QString::fromLatin1(QCryptographicHash::hash(m_bytes, QCryptographicHash::Md5).toHex().toUpper());
    m_sha256 = packed.sha256;
    return true;
}

bool ContentArchive::sign(const QString &keyFile, QString *error)
{
    QFile file(keyFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(keyFile, file.errorString());
        return false;
    }
    QString problem;
    const auto key = platform::Ed25519Signer::fromPem(file.readAll(), &problem);
    if (!key) {
        *error = keyFile + QStringLiteral(" is ") + problem;
        return false;
    }
    m_signature = key->sign(m_sha256);
    return true;
}

void ContentArchive::addSignature(QJsonObject &document) const
{
    // Unsigned, the document gets neither member, not even the digest.
    if (m_signature.isEmpty())
        return;
    document.insert(QStringLiteral("ZipSHA256"), QString::fromLatin1(m_sha256.toHex()));
    document.insert(QStringLiteral("ZipSignature"), QString::fromLatin1(m_signature.toBase64()));
}
