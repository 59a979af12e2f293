/*
 * Keeps a map of texts in memory and mirrors it to one file. open() builds the path from the
 * shared folder and reads the file once; lookups then answer from memory, while setValue()
 * rewrites the entire file. Two objects opened under one name do not see each other's changes, and
 * the last to write wins.
 */
#include "platform/storage/KeyValueStore.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace platform {

namespace {
QString &storeFolder()
{
    static QString folder;
    return folder;
}

constexpr quint32 kMagic = 0x424B5653; // "BKVS"
constexpr quint16 kFormat = 1;
// Pins how strings and maps are encoded, so files stay readable when the Qt library is newer.
constexpr auto kStreamVersion = QDataStream::Qt_6_0;

// Percent-encoding leaves no separator in the name, and the suffix keeps "."
// and ".." from naming a folder.
QString fileNameFor(const QString &name)
{
    // For example, "a/b" becomes "a%2Fb.kvs".
    return QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1String(".kvs");
}
} // namespace

void KeyValueStore::setFolder(const QString &folder)
{
    storeFolder() = folder;
}

KeyValueStore::KeyValueStore(QString path) : m_path(std::move(path)) {}

std::optional<KeyValueStore> KeyValueStore::open(const QString &name)
{
    if (storeFolder().isEmpty() || name.isEmpty())
        return std::nullopt;
    KeyValueStore store(QDir(storeFolder()).filePath(fileNameFor(name)));
    if (!store.read())
        return std::nullopt;
    return store;
}

QString KeyValueStore::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    return it == m_values.constEnd() ? QString() : *it;
}

bool KeyValueStore::contains(const QString &key) const
{
    return m_values.contains(key);
}

bool KeyValueStore::setValue(const QString &key, const QString &value)
{
    m_values.insert(key, value);
    return write();
}

bool KeyValueStore::read()
{
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    in.setVersion(kStreamVersion);
    quint32 magic = 0;
    quint16 format = 0;
    QMap<QString, QString> values;
    in >> magic >> format;
    // Tested before the map is read, so that the bytes of a foreign file are not taken for
    // entries.
    if (magic != kMagic || format != kFormat)
        return false;
    in >> values;
    // Bytes left after the map also make the file invalid.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return false;
    m_values = std::move(values);
    return true;
}

bool KeyValueStore::write() const
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setVersion(kStreamVersion);
    out << kMagic << kFormat << m_values;
    // The old file is replaced only by commit(); when the stream has failed, commit() is skipped
    // and the previous copy stays.
    return out.status() == QDataStream::Ok && file.commit();
}

} // namespace platform
