/*
 * Sends stored actions one at a time from the ActionQueue table, highest PRIORITY first and then
 * lowest ID. setUp must give the database before the reads that init schedules. onRow rebuilds the
 * action of the row read into m_current, runCurrent executes it, and the row is deleted once the
 * action wants no further attempt, so an action cut off by a restart is still in the table.
 * Deleting schedules the next read and fetches its answer ahead. With nothing to send, the queue
 * either polls or sleeps until the database reports a change.
 */
#include "app/data/SchedulerActionOutput.h"

#include "CustomEvent.h"
#include "Globals.h"
#include "Int21h.h"
#include "actions/ActionAbstract.h"
#include "actions/EventActionResponse.h"
#include "actions/IActionSeralizable.h"
#include "actions/qs/ActionQSPushRegister.h"
#include "actions/qs/ActionQSUserRemoteInfoUpdate.h"
#include "app/data/Database.h"

#include "platform/Log.h"
#include "platform/storage/SqlError.h"
#include "platform/storage/SqlResult.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>

using platform::Log;
using platform::SqlError;
using platform::SqlResult;

namespace {
constexpr int kFirstReadMs = 500;
constexpr int kPollMs = 10;

SchedulerActionOutput *s_instance = nullptr;
} // namespace

SchedulerActionOutput &SchedulerActionOutput::that()
{
    if (!s_instance)
        s_instance = new SchedulerActionOutput();
    return *s_instance;
}

void SchedulerActionOutput::reset()
{
    delete std::exchange(s_instance, nullptr);
}

SchedulerActionOutput::SchedulerActionOutput() : platform::EventDispatcher(QCoreApplication::instance())
{
    connect(&m_read, &platform::ExactTimer::timeout, this, &SchedulerActionOutput::readNextEntry);
    m_rerun.setSingleShot(true);
    connect(&m_rerun, &QTimer::timeout, this, [this] { runCurrent(false); });
}

SchedulerActionOutput::~SchedulerActionOutput()
{
    dispose();
    // The application object is the parent and may delete this one without reset(), so the pointer
    // is cleared here too.
    if (s_instance == this)
        s_instance = nullptr;
}

// The row's ActionType picks the factory, and onRow deletes rows of a type not listed, so an
// action class has to be entered here before addAction stores one.
const QMap<QString, SchedulerActionOutput::Factory> &SchedulerActionOutput::registeredTypes()
{
    static const QMap<QString, Factory> types{
        {ActionQSPushRegister::TYPE, [](const QuarnSession *s) { return new ActionQSPushRegister(s); }},
        {ActionQSUserRemoteInfoUpdate::TYPE,
         [](const QuarnSession *s) { return new ActionQSUserRemoteInfoUpdate(s); }},
    };
    return types;
}

void SchedulerActionOutput::setUp(Database &db, SessionSource session)
{
    m_db = &db;
    m_session = std::move(session);
    disconnect(m_storeChanges);
    m_storeChanges = connect(&db, &Database::changed, this, &SchedulerActionOutput::onStoreChanged);
}

Database *SchedulerActionOutput::store(const char *what) const
{
    if (!m_db)
        Log::line(QStringLiteral("ERROR: the outgoing queue has no database to %1").arg(QLatin1String(what)));
    return m_db;
}

void SchedulerActionOutput::init()
{
    m_started = true;
    scheduleRead(kFirstReadMs);
}

// Starts no read itself: execute() emits changed(), and a sleeping queue wakes through
// onStoreChanged. An insert that fails is logged and not repeated.
void SchedulerActionOutput::addAction(const IActionSeralizable &action, int priority)
{
    Database *db = store("store an action in");
    if (!db)
        return;
    db->execute(
        {QStringLiteral("INSERT INTO ActionQueue (TS, PRIORITY, ActionId, ActionType, JsonStream) "
                        "VALUES (:ts, :priority, :id, :type, :json)"),
         {{QStringLiteral(":ts"), QDateTime::currentMSecsSinceEpoch()},
          {QStringLiteral(":priority"), priority},
          {QStringLiteral(":id"), action.ActionId()},
          {QStringLiteral(":type"), action.ActionType()},
          {QStringLiteral(":json"), action.toJson()}}},
        {this, [](const SqlResult &) { Log::line(QStringLiteral("onAddActionResult")); },
         [](const SqlError &error) { Log::line(QStringLiteral("onAddActionError: ") + error.message); }});
}

void SchedulerActionOutput::scheduleRead(int ms)
{
    m_waitingForChange = false;
    m_read.start(ms);
}

bool SchedulerActionOutput::emptyReadsWatched() const
{
    return hasEventListener(QUEUE_EMPTY) || hasEventListener(QUEUE_STATUS);
}

void SchedulerActionOutput::onStoreChanged()
{
    // The statement runs before this read on the store's one connection.
    if (m_waitingForChange)
        scheduleRead(0);
}

// A sleeping queue makes no empty reads to report, so a listener for them sets it polling again,
// with pauses of 10 ms.
void SchedulerActionOutput::listenersChanged()
{
    if (m_waitingForChange && emptyReadsWatched())
        scheduleRead(kPollMs);
}

// Answers from memory where the change count shows the table unchanged, and queries otherwise. If
// a delete raised the count to 8, the read ahead is noted at 8 and a timer firing at 8 uses it. An
// action added meanwhile makes the count 9, and the table is read anew, since the new row may have
// a higher priority.
void SchedulerActionOutput::readNextEntry()
{
    Database *db = store("read");
    if (!db)
        return;
    const quint64 changes = db->changeCount();
    if (m_aheadStore == db && m_aheadAtChange == changes) {
        if (m_aheadOut) {
            m_readDue = true; // answered by the read ahead, on its way
            return;
        }
        if (m_ahead) {
            // Emptied before onRow, which may delete the row and begin another read ahead in the
            // same members.
            const SqlResult result = *std::exchange(m_ahead, std::nullopt);
            m_aheadStore = nullptr;
            onRow(result, db, changes);
            return;
        }
    }
    dropReadAhead();
    // This same state of the table was already found empty, so polling on behalf of listeners
    // costs no query.
    if (m_emptyStore == db && m_emptyAtChange == changes) {
        onEmpty();
        return;
    }
    // The answer is filed under the count from before the query, so a change made while it was out
    // shows as a mismatch in onEmpty.
    QPointer<Database> reading(db);
    db->execute(
        {QStringLiteral("SELECT * FROM ActionQueue ORDER BY PRIORITY DESC, ID ASC LIMIT 1"), {}},
        {this, [this, reading, changes](const SqlResult &result) { onRow(result, reading, changes); },
         [this](const SqlError &error) {
             Log::line(QStringLiteral("onReadNextEntryError: ") + error.message);
             scheduleRead(kPollMs);
         }});
}

void SchedulerActionOutput::readAhead(Database &db)
{
    dropReadAhead();
    m_aheadStore = &db;
    m_aheadAtChange = db.changeCount();
    m_aheadOut = true;
    const quint64 generation = m_aheadGeneration;
    db.execute({QStringLiteral("SELECT * FROM ActionQueue ORDER BY PRIORITY DESC, ID ASC LIMIT 1"), {}},
               {this, [this, generation](const SqlResult &result) { onReadAhead(generation, result); },
                // A failed read ahead leaves the read to be made in full.
                [this, generation](const SqlError &) { onReadAhead(generation, std::nullopt); }});
}

void SchedulerActionOutput::onReadAhead(quint64 generation, std::optional<SqlResult> result)
{
    // This answers a read that was dropped since; taking it would overwrite the state of its
    // successor.
    if (generation != m_aheadGeneration)
        return;
    m_aheadOut = false;
    m_ahead = std::move(result);
    if (!m_ahead)
        m_aheadStore = nullptr;
    // The timer ran out while this read was out. readNextEntry compares the count again, so a
    // result outdated by now is still thrown away.
    if (std::exchange(m_readDue, false))
        readNextEntry();
}

void SchedulerActionOutput::dropReadAhead()
{
    ++m_aheadGeneration;
    m_aheadStore = nullptr;
    m_aheadOut = false;
    m_ahead.reset();
    m_readDue = false;
}

// Each way out arranges what comes next: an empty result goes to onEmpty, an unusable row to
// deleteRow, and a good one to runCurrent, whose final response ends in deleteRow. A return
// without one of these would stall the queue.
void SchedulerActionOutput::onRow(const SqlResult &result, const QPointer<Database> &store, quint64 changes)
{
    if (result.rows.isEmpty()) {
        m_emptyStore = store;
        m_emptyAtChange = changes;
        onEmpty();
        return;
    }
    m_emptyStore = nullptr;
    const QVariantMap row = result.rows.first();
    const QString type = row.value(QStringLiteral("ActionType")).toString();
    const QString json = row.value(QStringLiteral("JsonStream")).toString();
    const auto factory = registeredTypes().constFind(type);
    // A row that cannot be rebuilt would block the queue for good: it goes.
    if (factory == registeredTypes().constEnd() || !Int21h::jsonDecode(json).isObject()) {
        Log::line(QStringLiteral("ActionQueue row %1 dropped: %2")
                      .arg(row.value(QStringLiteral("ID")).toString(),
                           factory == registeredTypes().constEnd() ? QStringLiteral("type not registered: ") + type
                                                                   : QStringLiteral("JsonStream does not read")));
        deleteRow(row.value(QStringLiteral("ID")));
        return;
    }
    const std::shared_ptr<QuarnSession> session = m_session ? m_session() : nullptr;
    ActionAbstract *action = (*factory)(session.get());
    action->setParent(this);
    action->fromJson(json);
    // An action without identity cannot be told from another: it goes unrun.
    if (action->ActionId().isEmpty()) {
        Log::line(QStringLiteral("ActionQueue row %1 dropped: the stored action has no ActionId")
                      .arg(row.value(QStringLiteral("ID")).toString()));
        action->deleteLater();
        deleteRow(row.value(QStringLiteral("ID")));
        return;
    }
    m_current.reset(action);
    m_takenRowId = row.value(QStringLiteral("ID"));
    // Stays fixed across attempts, so the timeout in runCurrent measures from when the row was
    // taken.
    m_takenTime = QDateTime::currentMSecsSinceEpoch();
    m_current->addEventListener(EventActionResponse::EVENT_ACTION_DONE, this, &SchedulerActionOutput::onExecuteResponse);
    runCurrent(true);
}

void SchedulerActionOutput::onEmpty()
{
    // A change made while the read was out may have added a row: only an
    // empty read of the store as it stands now lets the queue wait.
    const bool current = m_db && m_emptyStore == m_db && m_emptyAtChange == m_db->changeCount();
    if (emptyReadsWatched() || !current) {
        scheduleRead(kPollMs);
    } else {
        m_read.stop();
        m_waitingForChange = true;
    }
    // Sent after the next step is settled, so a listener that adds an action here finds the queue
    // already polling or ready to be woken.
    fire(QUEUE_EMPTY);
    fire(QUEUE_STATUS, true);
}

// The timeout does not give the action up: past SCHEDULER_TIMEOUT a repeated attempt first reports
// QUEUE_STATUS false, then runs as before. The first run skips the check.
void SchedulerActionOutput::runCurrent(bool first)
{
    if (!m_current)
        return;
    if (!first && QDateTime::currentMSecsSinceEpoch() - m_takenTime > Globals::SCHEDULER_TIMEOUT)
        fire(QUEUE_STATUS, false);
    fire(QUEUE_PROCESS, double(m_takenTime));
    m_current->setTentativiEnabled(false);
    m_current->exec(ActionAbstract::DLG_NO);
}

void SchedulerActionOutput::onExecuteResponse(platform::Event &)
{
    Log::line(QStringLiteral("onExecuteResponse"));
    ActionAbstract *action = m_current.get();
    if (!action)
        return;
    // The row and m_current both stay, and the same action object runs again when m_rerun fires.
    if (action->wantsAnotherAttempt()) {
        m_rerun.start(action->retryDelay(kPollMs));
        return;
    }
    // By the row that was taken: the rebuilt action's id need not match its column.
    deleteRow(m_takenRowId);
}

// scheduleRead also clears m_waitingForChange, so the changed() sent by the delete itself cannot
// shorten the 10 ms pause to 0. m_current is let go when the delete is answered, which comes
// before the read ahead's answer, so the action taken next is not the one reset.
void SchedulerActionOutput::deleteRow(const QVariant &rowId)
{
    // The pause before the next read runs from here: the store runs that
    // read after this delete, and answers them in the same order.
    scheduleRead(kPollMs);
    Database *db = store("delete a row from");
    if (!db) {
        m_current.reset();
        return;
    }
    db->execute(
        {QStringLiteral("DELETE FROM ActionQueue WHERE ID = :id"), {{QStringLiteral(":id"), rowId}}},
        {this,
         [this](const SqlResult &) {
             Log::line(QStringLiteral("onDeleteResult"));
             m_current.reset();
         },
         [this](const SqlError &error) {
             Log::line(QStringLiteral("onDeleteError: ") + error.message);
             m_current.reset();
         }});
    // Runs after the delete on the store's one connection: it sees the
    // table as the read at the end of the pause would (a failed delete
    // leaves the row to be taken again, as it should).
    readAhead(*db);
}

void SchedulerActionOutput::fire(const QString &type, const QVariant &args)
{
    CustomEvent event(type, args);
    dispatchEvent(event);
}

void SchedulerActionOutput::dispose()
{
    // Raises the generation, so the answer of a read ahead still on its way is ignored.
    dropReadAhead();
    m_waitingForChange = false;
    m_read.stop();
    m_rerun.stop();
    m_current.reset();
}
