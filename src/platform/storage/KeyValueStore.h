#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace platform {

// A named, persistent local store of texts under text keys. Each store is one
// file in the store folder, named after the store; every change is written to
// disk at once (atomically, so a crash leaves the previous or the new copy).
class KeyValueStore {
public:
    // The folder that holds the stores (the current Platform sets its
    // storage folder); empty (the default) means no store can be opened.
    static void setFolder(const QString &folder);

    // The store named `name`, read from its file (a store never written is
    // empty). nullopt when it cannot be opened: no folder set, an empty name,
    // or a file that cannot be read or is not a store.
    static std::optional<KeyValueStore> open(const QString &name);

    // The value under `key`; null when there is none. A stored null stays null.
    QString value(const QString &key) const;
    bool contains(const QString &key) const;
    // Stores `value` under `key` and writes the store; false when the file
    // could not be written (the value is then kept in this object only).
    bool setValue(const QString &key, const QString &value);

    // The store's file: any name maps to one plain file name in the folder.
    QString filePath() const { return m_path; }

private:
    explicit KeyValueStore(QString path);
    bool read();
    bool write() const;

    QString m_path;
    QMap<QString, QString> m_values;
};

} // namespace platform
