#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The application's three folders: the application folder (the installed
// package, read-only), the private storage folder and the cache folder.
// Paths are absolute, without a trailing separator. For a run the storage
// and cache folders are created when missing (the storage folder
// owner-only); a check before the run only looks at them.
class Folders {
public:
    enum class Mode { Create, Inspect };

    Folders(const QString &applicationDirectory, const QString &storageDirectory, const QString &cacheDirectory,
            Mode mode = Mode::Create);

    // The per-user defaults for an application identifier: the XDG data and
    // cache homes, each with a folder named by the identifier.
    static QString defaultStorageDirectory(const QString &applicationId);
    static QString defaultCacheDirectory(const QString &applicationId);

    // Why the storage and the cache folder cannot be used, one line for
    // each that cannot (named, with the reason): each must be a folder that takes new files
    // with data in them (a full disk takes an empty file), or, when only
    // inspected, a missing folder that can be created.
    QStringList problems() const;

    const QString &applicationDirectory() const { return m_application; }
    const QString &storageDirectory() const { return m_storage; }
    const QString &cacheDirectory() const { return m_cache; }

private:
    QString m_application;
    QString m_storage;
    QString m_cache;
    Mode m_mode;
};

} // namespace platform
