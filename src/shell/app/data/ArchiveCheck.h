#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class DataArchive;

// Decides whether a content archive may be unpacked as the one a
// configuration document names. Its SHA-256 must be the document's
// ZipSHA256 when the document names one; and with an update key set, the
// document's ZipSignature must be the base64 of that key's Ed25519
// signature over the 32 bytes of the SHA-256. An update key that is not a
// key refuses every archive.
class ArchiveCheck {
public:
    // `publicKey`: the base64 Ed25519 public key; empty turns the signature
    // check off.
    ArchiveCheck(const DataArchive &document, const QString &publicKey);
    // The check with the update-public-key of the running platform's settings.
    static ArchiveCheck withSettings(const DataArchive &document);

    // Why the archive at `file` may not be unpacked, or the empty text when
    // it may. `digest` is its SHA-256 as computed while it was written; when
    // empty, the file is read in blocks to compute it. `lasting` tells
    // whether the refusal is of the document's signature or key rather than
    // of the bytes: another fetch of the same archive is refused alike.
    QString refusal(const QString &file, const QByteArray &digest, bool *lasting = nullptr) const;
    // What the refusal depends on: the document's ZipUrl, ZipSHA256 and
    // ZipSignature and the key.
    QJsonObject identity() const;

private:
    QString m_zipUrl;
    QString m_sha256;
    QString m_signature;
    QString m_publicKey;
};
