/*
 * Keeps a map of named byte items in one file. Both public calls load the whole map through
 * read(); setItem() then changes it and passes it to write(), which replaces the file. The layout
 * is a magic number, a format number and the map, in that order on both sides.
 */
#include "platform/device/PrivateStore.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

namespace {
constexpr quint32 MAGIC = 0x42524553; // "BRES"
constexpr quint32 FORMAT = 1;
constexpr auto OWNER_ONLY = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

PrivateStore::PrivateStore(QString filePath) : m_filePath(std::move(filePath)) {}

std::optional<QByteArray> PrivateStore::item(const QString &name) const
{
    const auto items = read();
    if (!items || !items->contains(name))
        return std::nullopt;
    return items->value(name);
}

bool PrivateStore::setItem(const QString &name, const QByteArray &data)
{
    // An unreadable store is started afresh: its items are lost already.
    auto items = read().value_or(QMap<QString, QByteArray>());
    items.insert(name, data);
    return write(items);
}

std::optional<QMap<QString, QByteArray>> PrivateStore::read() const
{
    QFile file(m_filePath);
    // A missing file is an empty store and not a failure, so the first setItem() can create it.
    if (!file.exists())
        return QMap<QString, QByteArray>();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream in(&file);
    // The stream version is fixed and must match the one in write(), or the bytes could be read
    // differently.
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, format = 0;
    QMap<QString, QByteArray> items;
    in >> magic >> format;
    // Checked before the map is read, so that a foreign file is not parsed as items.
    if (magic != MAGIC || format != FORMAT)
        return std::nullopt;
    in >> items;
    // Bytes left over after the map count as damage, just like a short file.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return items;
}

bool PrivateStore::write(const QMap<QString, QByteArray> &items)
{
    // The result is not needed here: if the folder is missing, opening the file fails next.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Owner-only before any byte is written; the rename keeps the mode.
    if (!file.setPermissions(OWNER_ONLY)) {
        file.cancelWriting();
        return false;
    }
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_4);
    out << MAGIC << FORMAT << items;
    if (out.status() != QDataStream::Ok) {
        file.cancelWriting();
        return false;
    }
    // The new content takes the old file's place here; until then the old store stays as it was.
    return file.commit();
}

} // namespace platform
