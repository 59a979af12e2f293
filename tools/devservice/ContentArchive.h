#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The web-content archive the stand-in offers: a content folder packed once
// when the service starts, by the same packer as brentola-tool pack, with
// the folder's layout (its files at the archive's root, as the shell unpacks
// them into storage/www/). It can be signed as a publisher signs it.
class ContentArchive {
public:
    // Packs every file under `folder` into `zipFile` and keeps its bytes.
    bool build(const QString &folder, const QString &zipFile, QString *error);
    // Signs the built archive's SHA-256 with the PEM Ed25519 private key in
    // `keyFile`.
    bool sign(const QString &keyFile, QString *error);

    bool isBuilt() const { return !m_bytes.isEmpty(); }
    const QByteArray &bytes() const { return m_bytes; }
    // MD5 of the archive, 32 upper-case hexadecimal digits: tells its versions apart.
    const QString &md5() const { return m_md5; }
    // Puts ZipSHA256 and ZipSignature into a configuration document naming
    // the archive, once it is signed.
    void addSignature(QJsonObject &document) const;

private:
    QByteArray m_bytes;
    QString m_md5;
    QByteArray m_sha256;
    QByteArray m_signature;
};
