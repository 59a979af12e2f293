#pragma once

#include "support/DevServiceProcess.h"
#include "support/TestFiles.h"
#include "support/TestPlatform.h"

#include "platform/display/Stage.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class DataManager;

namespace testsupport {

// A configuration document of the given data version, archive address and
// Data.from marker.
QJsonObject configDocument(const QString &dataVersion, const QString &zipUrl, const QString &marker);

// What one run of an installation is started with.
struct RunSetup {
    bool offline = false;
    bool debugger = false;
    QString version = QStringLiteral("8.5.1");
    QByteArray shippedApp = "shipped app";
    bool shipsDocument = true;
    // More lines of the package's settings.ini.
    QString settings = {};
};

// One installation of the application: a storage folder that successive runs
// share, the stand-in service they talk to (its document at
// service/config.json, read at every request; files under service/static),
// and the root surface whose frame ticks drive the download queue. Each run
// gets a fresh platform (a package of its version with storage/www holding
// index.html, js/app.js and the marker, storage/config.json and the shipped
// database) and a fresh data manager.
class TestInstallation {
public:
    explicit TestInstallation(QStringList serviceArgs = {});
    ~TestInstallation();

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString storageDirectory() const { return path(QStringLiteral("storage")); }
    QString content(const QString &relative) const { return path(QStringLiteral("storage/storage/www/") + relative); }
    // In the main store of the current run's application.
    QString mainStore(const QString &name) const;

    DevServiceProcess &service() { return m_service; }
    TestPlatform &platform() { return *m_platform; }

    void serve(const QJsonObject &doc);
    // Puts an archive on the service; gives its address.
    QString serveZip(const QString &name, const QList<QPair<QString, QByteArray>> &files);
    // Requests the service received for the path (e.g. "xml/config.aspx").
    int requestsFor(const QString &path);
    // Requests of the service action (query variable "action"), oldest first.
    QList<QJsonObject> requestsOfAction(const QString &action);

    // A new platform only (no data manager run).
    void newPlatform(const RunSetup &run = {});
    // A new platform, a fresh data manager and its init().
    DataManager &start(const RunSetup &run = {});
    bool waitReady();
    // What the main container does before the first panel.
    void adoptPending();

private:
    QTemporaryDir m_dir;
    DevServiceProcess m_service;
    platform::Stage m_stage{QSize(100, 100)};
    std::unique_ptr<TestPlatform> m_platform;
};

} // namespace testsupport
