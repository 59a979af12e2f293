/*
 * Builds the data singleton on first use and ties the start-up steps to the stored state. init()
 * starts ContentUpdate, which calls back into this object for the stored configuration, to have it
 * read again, and to open the database. Configuration, session and database are each created or
 * loaded on first access and then kept in memory, and the setters change memory before they write
 * the file.
 */
#include "app/data/DataManager.h"

#include "Globals.h"
#include "actions/ActionAbstract.h"
#include "actions/qs/ActionQSUserRemoteInfoUpdate.h"
#include "app/data/DataArchive.h"
#include "app/data/Database.h"
#include "app/data/MeSessionInfo.h"
#include "app/data/SchedulerActionOutput.h"

#include "platform/Log.h"
#include "platform/storage/SqlError.h"
#include "platform/storage/SqlResult.h"

#include <QCoreApplication>

using platform::Log;

namespace {
DataManager *s_instance = nullptr;

// Globals gives the singleton through this accessor.
const bool s_providedToGlobals = (Globals::provideDataManager(&DataManager::that), true);
} // namespace

DataManager &DataManager::that()
{
    if (!s_instance)
        s_instance = new DataManager();
    // The application object is the parent and may delete the manager, so the destructor clears
    // s_instance too; otherwise this would return a dangling pointer.
    return *s_instance;
}

void DataManager::reset()
{
    // The queue runs on this manager's database.
    SchedulerActionOutput::reset();
    delete std::exchange(s_instance, nullptr);
}

DataManager::DataManager()
    : QObject(QCoreApplication::instance()),
      m_update({[this] { return dataArchive(); }, [this] { m_stored.reset(); }, [this] { openDatabase(); }})
{
}

DataManager::~DataManager()
{
    dispose();
    if (s_instance == this)
        s_instance = nullptr;
}

void DataManager::init()
{
    m_update.start();
}

void DataManager::openDatabase()
{
    // db() also sets up the outgoing queue when it creates the database, so setUp comes before the
    // queue's init() below.
    db().init();
    // Statements wait for the open, so this answer comes once the store is
    // open: then the outgoing queue starts and sends what earlier runs left.
    db().execute({QStringLiteral("SELECT 1"), {}},
                 {this, [](const platform::SqlResult &) { SchedulerActionOutput::that().init(); },
                  [](const platform::SqlError &error) {
                      Log::line(QStringLiteral("ERROR: the outgoing queue cannot start: ") + error.message);
                  }});
}

Database &DataManager::db()
{
    if (!m_db) {
        m_db = new Database(resolveStorePathMain(Globals::DB_NAME),
                            StoreFiles::applicationFolder() + QStringLiteral("/storage/") + Globals::DB_NAME, this);
        // The session is looked up through me() at each call, so the queue sees a session replaced
        // by setMe and not the one present at creation.
        SchedulerActionOutput::that().setUp(*m_db, [this] { return me()->session(); });
    }
    return *m_db;
}

SchedulerActionOutput &DataManager::schedulerOut()
{
    return SchedulerActionOutput::that();
}

std::shared_ptr<DataArchive> DataManager::dataArchive()
{
    if (!m_stored)
        m_stored = DataArchive::load(resolveStorePathMain(CONFIG_FILE));
    return m_stored;
}

void DataManager::setDataArchive(std::shared_ptr<DataArchive> archive)
{
    // The parameter is held by value, so passing back the archive that dataArchive() returned
    // works. After null, the next dataArchive() reads the file again.
    m_stored = std::move(archive);
    if (!DataArchive::save(m_stored.get(), resolveStorePathMain(CONFIG_FILE)))
        Log::line(QStringLiteral("ERROR: cannot write ") + resolveStorePathMain(CONFIG_FILE));
}

std::shared_ptr<MeSessionInfo> DataManager::me()
{
    if (!m_me) {
        m_me = MeSessionInfo::fromJson(readTextFile(resolveStorePathMain(SESSION_FILE), true));
        // The empty session is kept as well, so a missing or unreadable file is read only once.
        if (!m_me)
            m_me = std::make_shared<MeSessionInfo>();
    }
    return m_me;
}

void DataManager::setMe(std::shared_ptr<MeSessionInfo> info)
{
    const QString file = resolveStorePathMain(SESSION_FILE);
    if (!info) {
        m_me.reset();
        if (!removeFile(file))
            Log::line(QStringLiteral("ERROR: cannot delete ") + file);
        return;
    }
    m_me = info;
    if (info->sessionReady()) {
        auto *update = new ActionQSUserRemoteInfoUpdate(nullptr, info->info().get(), -1, this);
        update->setActionMaxTentativi(10);
        // A started queue takes the update; otherwise it is executed directly. Only the queue
        // branch deletes the action here, and after execDetached it is not touched again.
        if (SchedulerActionOutput::that().started()) {
            SchedulerActionOutput::that().addAction(*update, 0);
            delete update;
        } else {
            update->execDetached(ActionAbstract::DLG_NO);
        }
    }
    if (!writeTextFile(file, MeSessionInfo::toJson(info.get()), true))
        Log::line(QStringLiteral("ERROR: cannot write ") + file);
}

void DataManager::dispose()
{
    // The update goes first because its callback can open the database. m_db is tested directly,
    // since db() would create a database just to dispose of it.
    m_update.dispose();
    if (m_db)
        m_db->dispose();
}
