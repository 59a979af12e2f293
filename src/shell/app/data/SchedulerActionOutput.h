#pragma once

#include "platform/events/AsyncChild.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/ExactTimer.h"
#include "platform/storage/SqlResult.h"

#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class ActionAbstract;
class Database;
class IActionSeralizable;
class QuarnSession;


// A persistent queue of service actions (table ActionQueue of the local
// database). Once started it takes the most urgent row (highest PRIORITY,
// then lowest ID), rebuilds its action, runs it one attempt at a time until
// it succeeds, expires or uses up its attempts, deletes the row and goes on;
// an empty table is read again every 10 ms (answered without reading while
// the store has not changed since it was last read empty). While nobody
// listens to "QUEUE_EMPTY" or "QUEUE_STATUS", an empty queue does not poll:
// it reads again as soon as a statement of this process changes the store,
// the only way a row arrives. Events (CustomEvent):
// "QUEUE_EMPTY" and "QUEUE_STATUS" true on each empty read, "QUEUE_STATUS"
// false on each run after SCHEDULER_TIMEOUT on the same row, "QUEUE_PROCESS"
// with the time the row was taken on each run.
class SchedulerActionOutput : public platform::EventDispatcher {
    Q_OBJECT
public:
    static inline const QString QUEUE_EMPTY = QStringLiteral("QUEUE_EMPTY");
    static inline const QString QUEUE_STATUS = QStringLiteral("QUEUE_STATUS");
    static inline const QString QUEUE_PROCESS = QStringLiteral("QUEUE_PROCESS");

    static SchedulerActionOutput &that();
    // Drops the singleton and its work in flight, so that the next that()
    // builds a fresh queue (a new run in the same process).
    static void reset();

    // The session whose actions the queue rebuilds, asked for at each row.
    using SessionSource = std::function<std::shared_ptr<QuarnSession>()>;
    // Where the rows are kept and whose session the rebuilt actions carry;
    // given by the data manager that owns both. Until then nothing is
    // stored or read.
    void setUp(Database &db, SessionSource session);

    // Marks the queue started; the first row is read 500 ms later.
    void init();
    bool started() const { return m_started; }
    // Whether the queue, read empty, waits for the store's next change
    // instead of reading again (no timer runs).
    bool waitsForChange() const { return m_waitingForChange; }
    // Stores the action as a new row; works whether or not the queue runs,
    // once it is set up.
    // The outcome is only logged.
    void addAction(const IActionSeralizable &action, int priority = 0);

    // Ends the reading and drops the current action, without events.
    void dispose();

private:
    using Factory = std::function<ActionAbstract *(const QuarnSession *)>;

    SchedulerActionOutput();
    ~SchedulerActionOutput() override;
    static const QMap<QString, Factory> &registeredTypes();

    void scheduleRead(int ms);
    void readNextEntry();
    // Reads the next row right behind a delete, so that the read at the end
    // of the pause finds its answer waiting; it is used only while the store
    // has not changed since.
    void readAhead(Database &db);
    void onReadAhead(quint64 generation, std::optional<platform::SqlResult> result);
    void dropReadAhead();
    // `changes`: the store's change count when the read was asked for.
    void onRow(const platform::SqlResult &result, const QPointer<Database> &store, quint64 changes);
    void onEmpty();
    // Whether someone listens to the reports of empty reads.
    bool emptyReadsWatched() const;
    void onStoreChanged();
    void listenersChanged() override;
    void runCurrent(bool first);
    void onExecuteResponse(platform::Event &event);
    // Deletes the row of that ID, then drops the current action; the next
    // read follows the pause.
    void deleteRow(const QVariant &rowId);
    void fire(const QString &type, const QVariant &args = {});
    // The database, or null with a log line naming `what` while not set up.
    Database *store(const char *what) const;

    QPointer<Database> m_db;
    SessionSource m_session;
    bool m_started = false;
    // The pause before a read ends on time even when the store's answers
    // wake the thread during it.
    platform::ExactTimer m_read;
    QMetaObject::Connection m_storeChanges;
    // Read empty with nobody watching: the next read waits for a change.
    bool m_waitingForChange = false;
    QTimer m_rerun;
    platform::AsyncChild<ActionAbstract> m_current{this};
    QVariant m_takenRowId; // ID of the current action's row
    qint64 m_takenTime = 0;
    // The store last read empty, and its change count at that read.
    QPointer<Database> m_emptyStore;
    quint64 m_emptyAtChange = 0;
    // The read ahead: its store and change count when asked for, whether
    // its answer is still out, the answer, and whether the read it stands
    // for is due (waiting for that answer).
    QPointer<Database> m_aheadStore;
    quint64 m_aheadAtChange = 0;
    quint64 m_aheadGeneration = 0;
    bool m_aheadOut = false;
    std::optional<platform::SqlResult> m_ahead;
    bool m_readDue = false;
};
