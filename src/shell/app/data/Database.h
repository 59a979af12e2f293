#pragma once

#include "platform/events/EventDispatcher.h"
#include "platform/storage/SqlResponder.h"
#include "platform/storage/SqlStatement.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

namespace platform {
class Event;
class SqlConnection;
class SqlErrorEvent;
} // namespace platform

// The application's SQLite store: one file in the main store folder, copied
// from the package's database at first use, opened asynchronously, and a
// small content cache keyed by URI (table QuarnStore). Other classes run
// their own statements on the same connection through execute().
class Database : public platform::EventDispatcher {
    Q_OBJECT
public:
    static constexpr int STATUS_OPENING = 1;
    static constexpr int STATUS_OPEN = 2;
    // Opens tried, a pause apart, before the store gives up and the run ends.
    static constexpr int MAX_OPEN_ATTEMPTS = 5;
    static constexpr int OPEN_RETRY_PAUSE_MS = 1000;

    // Rows (a list of records keyed by column name) or null on failure.
    using StoreGetCallback = std::function<void(const QJsonValue &rows)>;
    using StoreSaveCallback = std::function<void(bool ok)>;

    // `storeFile`: the database in the main store; `shippedFile`: the one in
    // the application package.
    Database(QString storeFile, QString shippedFile, QObject *parent = nullptr);
    ~Database() override;

    // Copies the shipped database when the store has none (or, when the
    // package lacks it too, has the store built from the same schema) and
    // starts opening it; failed opens are tried again, and when the last of
    // MAX_OPEN_ATTEMPTS fails the run ends (Application::fail) with the
    // folder and the reason. Only the first call acts.
    void init();
    int status() const { return m_status; }
    bool ready() const { return m_status == (STATUS_OPENING | STATUS_OPEN); }
    const QString &file() const { return m_storeFile; }

    // Runs `statement` on the store's connection; statements given before the
    // open has completed wait for it.
    void execute(const platform::SqlStatement &statement, const platform::SqlResponder &responder);
    // Grows with every statement given to execute() that may change the
    // store (all but SELECTs) and with dispose(): while it stays the same,
    // whatever a read found is still so, since the store is written only
    // through here.
    quint64 changeCount() const { return m_changeCount; }

    // The cache rows whose URI equals `uri`; an empty list when none.
    void storeGet(const QString &uri, StoreGetCallback callback);
    // Saves `record` (members KEY1, KEY2, KEY3, ContentType, ContentBody,
    // ContentName) under `uri`, updating every row of the URI or inserting
    // one; a null record deletes the URI's rows. Cache operations run one
    // after another, so overlapping saves of one URI never both insert.
    void storeSave(const QString &uri, const QJsonValue &record, StoreSaveCallback callback);

    // Drops waiting statements and cache operations and stops further opens;
    // no callback is called afterwards.
    void dispose();

signals:
    // A statement that may change the store was given to execute(); it runs
    // before any statement given after this.
    void changed();

private:
    // The statements that build the store's tables (package/schema.sql).
    static QString schema();
    void startOpen();
    void onOpen(platform::Event &event);
    void onOpenError(platform::SqlErrorEvent &event);
    void enqueueStoreOp(std::function<void()> op);
    void storeOpDone();
    void readRows(const QString &uri, std::function<void(const QJsonValue &)> done);
    void write(const platform::SqlStatement &statement, std::function<void(bool)> done);

    QString m_storeFile;
    QString m_shippedFile;
    int m_status = 0;
    bool m_createFromSchema = false;
    int m_openAttempts = 0;
    // Why the shipped database could not be copied in, or empty.
    QString m_copyFailure;
    std::unique_ptr<platform::SqlConnection> m_connection;
    QList<std::pair<platform::SqlStatement, platform::SqlResponder>> m_waiting;
    std::deque<std::function<void()>> m_storeOps;
    bool m_storeBusy = false;
    QTimer m_retry;
    quint64 m_changeCount = 0;
};
