/*
 * Keeps a partly downloaded body and, in a JSON file beside it, the server validators needed to
 * continue it. Constructing an object reads the stored validators at once, and the resume test
 * weighs them against the body's present size on disk. Saving sets the members before writing the
 * JSON file. Forgetting clears both but leaves the body, which only discarding removes.
 */
#include "rfile/RfPartialFile.h"

#include "Int21h.h"
#include "JSON2.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSaveFile>

#include <utility>

RfPartialFile::RfPartialFile(QString path) : m_path(std::move(path))
{
    load();
}

void RfPartialFile::load()
{
    QFile in(validatorsPath());
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QJsonObject stored = Int21h::jsonDecode(QString::fromUtf8(in.readAll())).toObject();
    m_etag = stored.value(QLatin1String("ETag")).toString().toUtf8();
    m_lastModified = stored.value(QLatin1String("Last-Modified")).toString().toUtf8();
    // A missing length reads as -1, which resumable() refuses. The number passes through a double,
    // exact up to 2^53.
    m_length = qint64(stored.value(QLatin1String("Length")).toDouble(-1));
}

qint64 RfPartialFile::size() const
{
    const QFileInfo info(m_path);
    return info.isFile() ? info.size() : 0;
}

bool RfPartialFile::resumable() const
{
    const qint64 held = size();
    // With a Length of 1000, 400 held bytes can be continued; 0 leaves nothing to continue and
    // 1000 nothing to ask for.
    return (!m_etag.isEmpty() || !m_lastModified.isEmpty()) && m_length > 0 && held > 0 && held < m_length;
}

QByteArray RfPartialFile::ifRange() const
{
    return m_etag.isEmpty() ? m_lastModified : m_etag;
}

void RfPartialFile::save(const QByteArray &etag, const QByteArray &lastModified, qint64 length)
{
    if ((etag.isEmpty() && lastModified.isEmpty()) || length <= 0) {
        forgetValidators();
        return;
    }
    m_etag = etag;
    m_lastModified = lastModified;
    m_length = length;
    const QJsonObject stored{{QStringLiteral("ETag"), QString::fromUtf8(etag)},
                             {QStringLiteral("Last-Modified"), QString::fromUtf8(lastModified)},
                             {QStringLiteral("Length"), double(length)}};
    // QSaveFile replaces the old JSON only on commit, so a short write leaves no half-written
    // file.
    QSaveFile out(validatorsPath());
    const QByteArray bytes = JSON2::stringifyUtf8(stored, true);
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size())
        out.commit();
}

void RfPartialFile::forgetValidators()
{
    m_etag.clear();
    m_lastModified.clear();
    m_length = -1;
    QFile::remove(validatorsPath());
}

void RfPartialFile::discard()
{
    forgetValidators();
    QFile::remove(m_path);
}

void RfPartialFile::discardOthers() const
{
    const QFileInfo self(m_path);
    // The suffix starts at the first dot: "ab.x.part" gives ".x.part".
    const QString suffix = self.fileName().mid(self.fileName().indexOf(QLatin1Char('.')));
    QDir folder = self.dir();
    for (const QString &name : folder.entryList({QLatin1Char('*') + suffix}, QDir::Files | QDir::Hidden)) {
        if (name == self.fileName())
            continue;
        RfPartialFile(folder.filePath(name)).discard();
    }
}
