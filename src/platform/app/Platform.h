#pragma once

#include "platform/app/Application.h"
#include "platform/app/Folders.h"
#include "platform/app/LaunchInfo.h"
#include "platform/app/Settings.h"
#include "platform/device/DeviceIdentity.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/NetworkReachability.h"
#include "platform/device/PackageDescriptor.h"
#include "platform/device/PrivateStore.h"

#include <QElapsedTimer>
#include <QLockFile>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

// The platform services of one run, built from the launch options: folders,
// settings, the package descriptor, device facts and identity, the private
// store, network reachability and the application lifecycle. The program
// builds one before anything else; the newest live one is current(), and
// its storage folder holds the key-value stores.
class Platform {
public:
    struct Options {
        // The installed package; holds the descriptor and settings.ini.
        QString applicationDirectory;
        // Empty: the per-user defaults for the application identifier.
        QString storageDirectory;
        QString cacheDirectory;
        // A working folder of web content shown as it is, in place of the
        // stored content (development); empty for the stored content.
        QString contentDirectory;
        // The settings files read after the package's own, in order, each
        // overriding the one before: the system's, then the user's.
        QStringList settingsFiles = {Settings::systemFile(), Settings::userFile()};
        // Settings given on the command line (keys of Settings); they
        // override every file.
        QMap<QString, QString> settings;
        // The program's launch parameters, name to value.
        QMap<QString, QString> launchParameters;
        bool debugger = false;
        bool offline = false;
        QString machineIdPath = DeviceIdentity::MACHINE_ID_PATH;

        // The package's descriptor file.
        QString descriptorFile() const;
        // Every settings file a run reads, in order: the package's, then
        // settingsFiles.
        QStringList allSettingsFiles() const;
        // The folders of a run of the application `applicationId`: those
        // given, else its per-user defaults.
        Folders folders(const QString &applicationId, Folders::Mode mode) const;
    };

    static inline const QString DESCRIPTOR_FILE = QStringLiteral("application.xml");
    static inline const QString SETTINGS_FILE = QStringLiteral("settings.ini");
    // The private store's file in the storage folder.
    static inline const QString PRIVATE_STORE_FILE = QStringLiteral(".private-store");
    // The lock file that keeps a second run off the same storage folder.
    static inline const QString LOCK_FILE = QStringLiteral(".lock");
    // The page a content folder must hold.
    static inline const QString CONTENT_ENTRY_PAGE = QStringLiteral("index.html");

    explicit Platform(const Options &options);
    ~Platform();
    Platform(const Platform &) = delete;
    Platform &operator=(const Platform &) = delete;

    // Why a run with `options` cannot start, one line each, or none: an
    // application folder without a descriptor, a storage or cache folder
    // that cannot be created and written (they are created when missing), a
    // content folder without an entry page, or a setting out of its form or
    // range (Settings::problems). A descriptor that is there but cannot be
    // read is no reason: the run goes on with the defaults. Needs no
    // application object, so that it comes before a display is opened.
    static QStringList startProblems(const Options &options);
    // Why the folders cannot be used, one line each: an application folder
    // that is no folder (then alone), the storage and cache folders'
    // problems (Folders::problems), a content folder (when one is given)
    // without an entry page.
    static QStringList folderProblems(const Folders &folders, const QString &contentDirectory);

    // Takes the storage folder for this run: a lock file in it, released
    // when the platform ends or the process dies. Why it cannot be taken
    // (naming the folder and the process that holds it), or the empty text.
    QString lockStorage();
    // Which live process holds the storage folder, as lockStorage() says it,
    // or the empty text; looks without taking the lock.
    static QString storageHolder(const QString &storageDirectory);

    // Null when none was built.
    static Platform *current();

    const PackageDescriptor &descriptor() const { return m_descriptor; }
    const Folders &folders() const { return m_folders; }
    const Settings &settings() const { return m_settings; }
    // Milliseconds since the platform was built, that is since launch.
    qint64 msSinceLaunch() const { return m_launched.elapsed(); }
    // The working content folder (absolute), or the empty text.
    const QString &contentDirectory() const { return m_contentDirectory; }
    DeviceInfo &device() { return m_device; }
    const DeviceIdentity &identity() const { return m_identity; }
    PrivateStore &privateStore() { return m_privateStore; }
    NetworkReachability &network() { return m_network; }
    Application &application() { return *m_application; }
    // The launch parameters, and as the program's own address the
    // application folder's file: address (ending in "/").
    LaunchInfo launchInfo() const;

private:
    PackageDescriptor m_descriptor;
    Folders m_folders;
    Settings m_settings;
    QString m_contentDirectory;
    DeviceInfo m_device;
    DeviceIdentity m_identity;
    PrivateStore m_privateStore;
    NetworkReachability m_network;
    std::unique_ptr<Application> m_application;
    QMap<QString, QString> m_launchParameters;
    QElapsedTimer m_launched;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace platform
