#pragma once

#include "platform/app/Platform.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace testsupport {

// A platform on temporary folders: root/app (the package, with the given
// descriptor and settings), root/storage, root/cache, and a machine-id file
// at root/machine-id when one is given. Network is forced offline unless
// asked otherwise. The newest live one is platform::Platform::current().
class TestPlatform {
public:
    struct Setup {
        // Null: no descriptor file at all.
        QString descriptor = descriptorXml(QStringLiteral("portrait"));
        QString settingsIni;
        // nullopt: no machine-id file.
        std::optional<QByteArray> machineId = QByteArray("0123456789abcdef0123456789abcdef\n");
        bool offline = true;
        bool debugger = false;
        QMap<QString, QString> launchParameters;
        // Empty: root/storage. Tests that share a storage folder pass one.
        QString storageDirectory;
    };

    // A descriptor in the application namespace; a null argument leaves
    // that element out.
    static QString descriptorXml(const QString &aspectRatio, const QString &displayResolution = QStringLiteral("high"),
                                 const QString &versionNumber = QStringLiteral("8.5.1"),
                                 const QString &id = QStringLiteral("it.example.test"));

    TestPlatform();
    explicit TestPlatform(const Setup &setup);
    ~TestPlatform();

    platform::Platform &platform() { return *m_platform; }
    QString path(const QString &relative) const { return m_root.filePath(relative); }

private:
    QTemporaryDir m_root;
    std::unique_ptr<platform::Platform> m_platform;
};

} // namespace testsupport
