/*
 * Sets up a whole application for data update tests: a local service offering a config document
 * and zip files from disk, and a platform with its shipped files. serve() and serveZip() change
 * what the service offers; start() lays out a new platform and initialises DataManager, after
 * which waitReady() and adoptPending() follow the update. DataManager and the QuarnServices base
 * address are shared global state, so the destructor resets both.
 */
#include "support/TestInstallation.h"

#include "Common.h"
#include "Globals.h"
#include "Int21h.h"
#include "app/data/DataArchive.h"
#include "app/data/DataManager.h"
#include "social/QuarnServices.h"
#include "support/LoopHelpers.h"
#include "support/TestZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

// The marker ends up in Data.from, which lets a test tell which document was loaded: "service" for
// the served one, "shipped" for the one in the application folder.
QJsonObject configDocument(const QString &dataVersion, const QString &zipUrl, const QString &marker)
{
    return {{"Success", true}, {"UpdateIPAVersion", "8.0.0"}, {"UpdateDATAVersion", dataVersion},
            {"ZipUrl", zipUrl}, {"Locale", "it_IT"},          {"Data", QJsonObject{{"from", marker}}}};
}

TestInstallation::TestInstallation(QStringList serviceArgs)
    : m_service(QStringList{"--config", m_dir.filePath("service/config.json"), "--static",
                            m_dir.filePath("service/static")}
                + serviceArgs)
{
    QDir().mkpath(path("service/static"));
    serve(configDocument("SERVED", "", "service"));
    m_service.start();
    Common::init(&m_stage);
    DataManager::reset();
}

TestInstallation::~TestInstallation()
{
    DataManager::reset();
    QuarnServices::setBaseUrl(QString());
}

QString TestInstallation::mainStore(const QString &name) const
{
    return DataManager::resolveStorePathMain(name);
}

void TestInstallation::serve(const QJsonObject &doc)
{
    writeFile(path("service/config.json"), Int21h::jsonEncode(doc).toUtf8());
}

QString TestInstallation::serveZip(const QString &name, const QList<QPair<QString, QByteArray>> &files)
{
    writeZip(path("service/static/" + name), files);
    return m_service.baseUrl() + name;
}

int TestInstallation::requestsFor(const QString &requestPath)
{
    return int(m_service.requestsTo(requestPath).size());
}

QList<QJsonObject> TestInstallation::requestsOfAction(const QString &action)
{
    return m_service.requestsTo(QString(), action);
}

void TestInstallation::newPlatform(const RunSetup &run)
{
    // The manager is reset while the old platform still exists, and that platform is destroyed
    // before its successor is built.
    DataManager::reset();
    m_platform.reset();
    TestPlatform::Setup setup;
    setup.descriptor = TestPlatform::descriptorXml("portrait", "high", run.version);
    setup.settingsIni = "base-url=" + m_service.baseUrl() + "\n" + run.settings;
    setup.offline = run.offline;
    setup.debugger = run.debugger;
    setup.storageDirectory = storageDirectory();
    m_platform = std::make_unique<TestPlatform>(setup);
    QuarnServices::setBaseUrl(Globals::BASE_URL());
    const QString app = m_platform->path("app/storage/");
    writeFile(app + "www/index.html", "shipped index");
    writeFile(app + "www/js/app.js", run.shippedApp);
    // The version is carried by the file name alone: "1.2.0" gives an empty www/vers.1.2.0.txt.
    writeFile(app + "www/vers." + run.version + ".txt", "");
    if (run.shipsDocument)
        writeFile(app + "config.json", Int21h::jsonEncode(configDocument("SHIPPED", "", "shipped")).toUtf8());
    // QFile::copy() does not overwrite, so a db.sqlite already at the target would stay.
    QFile::copy(BRENTOLA_BINARY_DIR "/package/storage/db.sqlite", app + "db.sqlite");
}

DataManager &TestInstallation::start(const RunSetup &run)
{
    newPlatform(run);
    DataManager &dm = DataManager::that();
    dm.init();
    return dm;
}

bool TestInstallation::waitReady()
{
    return waitUntil([] { return DataManager::that().ready(); }, 20000);
}

void TestInstallation::adoptPending()
{
    const auto stored = DataManager::that().dataArchive();
    // The manager switches archives only if the stored one reports an update; otherwise it keeps
    // the current one.
    if (stored->updateToLastVersion())
        DataManager::that().setDataArchive(stored);
}

} // namespace testsupport
