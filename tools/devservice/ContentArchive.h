#pragma once

#include <QByteArray>
#include <QString>

// The web-content archive the stand-in offers: a zip of a content folder,
// packed once when the service starts, with the folder's layout (its files
// at the archive's root, as the shell unpacks them into storage/www/).
class ContentArchive {
public:
    // Packs every file under `folder` into `zipFile` and keeps its bytes.
    bool build(const QString &folder, const QString &zipFile, QString *error);

    bool isBuilt() const { return !m_bytes.isEmpty(); }
    const QByteArray &bytes() const { return m_bytes; }
    // MD5 of the archive, 32 upper-case hexadecimal digits: tells its versions apart.
    const QString &md5() const { return m_md5; }

private:
    QByteArray m_bytes;
    QString m_md5;
};
