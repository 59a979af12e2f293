#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace platform {

// The per-application protected key-value store for small secrets (the
// stored device identifier). Items are bytes under names, kept in one file
// that only the owner may read or write (mode 0600) in the storage folder;
// a write replaces the file atomically. The file is read again on every call.
class PrivateStore {
public:
    explicit PrivateStore(QString filePath);

    const QString &filePath() const { return m_filePath; }

    // nullopt when the item is absent or the store cannot be read.
    std::optional<QByteArray> item(const QString &name) const;
    bool setItem(const QString &name, const QByteArray &data);

private:
    std::optional<QMap<QString, QByteArray>> read() const;
    bool write(const QMap<QString, QByteArray> &items);

    QString m_filePath;
};

} // namespace platform
