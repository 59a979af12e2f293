/*
 * Brings up the SQLite store and puts the access to it in order. init puts the file in place and
 * opens it asynchronously, trying again through m_retry; until onOpen, execute parks statements in
 * m_waiting, and they are then handed over in the order given. The content cache sits on top:
 * storeGet and storeSave queue whole operations in m_storeOps, and each one must end in
 * storeOpDone, or the operations behind it stay stuck. Readers elsewhere can compare m_changeCount
 * to learn whether an earlier result still holds.
 */
#include "app/data/Database.h"

#include "app/data/StoreFiles.h"

#include "IgnoringFailures.h"
#include "Int21h.h"

#include "platform/Log.h"
#include "platform/app/Platform.h"
#include "platform/storage/SqlConnection.h"
#include "platform/storage/SqlErrorEvent.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

using platform::Log;
using platform::SqlConnection;
using platform::SqlError;
using platform::SqlResponder;
using platform::SqlResult;
using platform::SqlStatement;

namespace {

// Each name serves three times: as a column, as a member of the saved record and, behind a colon,
// as a statement parameter, so the SQL texts in storeSave must match this list.
const QStringList kRecordColumns = {QStringLiteral("KEY1"),        QStringLiteral("KEY2"),
                                    QStringLiteral("KEY3"),        QStringLiteral("ContentType"),
                                    QStringLiteral("ContentBody"), QStringLiteral("ContentName")};

// Null and undefined become an invalid QVariant, which stands for SQL NULL. Arrays and objects are
// stored as JSON text, so a later read gives them back as a string.
QVariant sqlValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return Int21h::jsonEncode(value);
    default:
        return QVariant();
    }
}

QJsonValue jsonValue(const QVariant &value)
{
    if (value.isNull())
        return QJsonValue::Null;
    switch (value.metaType().id()) {
    case QMetaType::LongLong:
        // JSON numbers are doubles here, so integers beyond 2^53 can lose their last digits.
        return double(value.toLongLong());
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

QJsonArray jsonRows(const SqlResult &result)
{
    QJsonArray rows;
    for (const QVariantMap &row : result.rows) {
        QJsonObject record;
        for (auto it = row.constBegin(); it != row.constEnd(); ++it)
            record.insert(it.key(), jsonValue(it.value()));
        rows.append(record);
    }
    return rows;
}

} // namespace

Database::Database(QString storeFile, QString shippedFile, QObject *parent)
    : EventDispatcher(parent), m_storeFile(std::move(storeFile)), m_shippedFile(std::move(shippedFile))
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(OPEN_RETRY_PAUSE_MS);
    connect(&m_retry, &QTimer::timeout, this, &Database::startOpen);
}

Database::~Database() = default;

QString Database::schema()
{
    QFile file(QStringLiteral(":/package/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void Database::init()
{
    if (m_status & STATUS_OPENING)
        return;
    m_status |= STATUS_OPENING;
    QDir().mkpath(QFileInfo(m_storeFile).absolutePath());
    // An existing file is left as it is. After a failed copy m_createFromSchema stays false, so
    // the opens go on in Update mode and the copy's failure joins the final reason.
    if (!QFileInfo::exists(m_storeFile)) {
        if (QFileInfo::exists(m_shippedFile)) {
            if (!StoreFiles::copyFile(m_shippedFile, m_storeFile, m_copyFailure)) {
                Log::line(QStringLiteral("ERROR: %1 cannot be copied to %2: %3").arg(m_shippedFile, m_storeFile, m_copyFailure));
            }
        } else {
            Log::line(QStringLiteral("No shipped database at %1: the store is built from the schema").arg(m_shippedFile));
            m_createFromSchema = true;
        }
    }
    m_connection = std::make_unique<SqlConnection>();
    m_connection->addEventListener(SqlConnection::OPEN, this, &Database::onOpen);
    m_connection->addEventListener(SqlConnection::ERROR, this, &Database::onOpenError);
    startOpen();
}

void Database::startOpen()
{
    if (!m_connection)
        return;
    ++m_openAttempts;
    if (m_createFromSchema)
        m_connection->openAsync(m_storeFile, SqlConnection::Mode::Create, schema());
    else
        m_connection->openAsync(m_storeFile, SqlConnection::Mode::Update);
}

void Database::onOpen(platform::Event &)
{
    // With the listeners gone, a later error event on this connection cannot start the retry timer
    // for a store already open.
    m_connection->removeEventListener(SqlConnection::OPEN, this, &Database::onOpen);
    m_connection->removeEventListener(SqlConnection::ERROR, this, &Database::onOpenError);
    m_status |= STATUS_OPEN;
    // Write-ahead logging: a commit appends to the log and syncs it once,
    // where the rollback journal made, synced and removed a file each time.
    // Commits stay as durable (synchronous stays FULL).
    m_connection->execute({QStringLiteral("PRAGMA journal_mode = WAL"), {}},
                          {this, {}, [](const SqlError &error) {
                               Log::line(QStringLiteral("Database: no write-ahead log: ") + error.message);
                           }});
    // The status is open by now, so a statement given from here on goes straight to the
    // connection; the list is taken out first, which leaves m_waiting empty while the loop runs.
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &[statement, responder] : waiting)
        m_connection->execute(statement, responder);
}

void Database::onOpenError(platform::SqlErrorEvent &event)
{
    // The fifth failure ends the run: five attempts have four pauses of 1000 ms between them,
    // besides the time the opens take.
    if (m_openAttempts < MAX_OPEN_ATTEMPTS) {
        Log::line(QStringLiteral("Database open failed (%1): %2; trying again")
                      .arg(event.error().code)
                      .arg(event.error().message));
        m_retry.start();
        return;
    }
    QString reason = QStringLiteral("the database in %1 cannot be opened after %2 attempts: %3")
                         .arg(QFileInfo(m_storeFile).absolutePath())
                         .arg(m_openAttempts)
                         .arg(event.error().message);
    if (!m_copyFailure.isEmpty())
        reason += QStringLiteral(" (the shipped database could not be copied there: %1)").arg(m_copyFailure);
    if (auto *p = platform::Platform::current())
        p->application().fail(reason);
    else
        Log::line(QStringLiteral("ERROR: ") + reason);
}

void Database::execute(const SqlStatement &statement, const SqlResponder &responder)
{
    const bool changes =
        !QStringView(statement.text).trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
    if (changes)
        ++m_changeCount;
    if (!ready())
        m_waiting.append({statement, responder});
    else if (m_connection) // none once disposed
        m_connection->execute(statement, responder);
    // Sent after the statement is handed over, so a listener that reads in answer has its read
    // placed behind the change.
    if (changes)
        emit changed();
}

// m_storeBusy covers the whole life of an operation, its callback included, so an operation queued
// from inside a callback waits its turn instead of starting within the other.
void Database::enqueueStoreOp(std::function<void()> op)
{
    m_storeOps.push_back(std::move(op));
    if (!m_storeBusy) {
        m_storeBusy = true;
        storeOpDone();
    }
}

// Starts the next waiting cache operation, if any.
void Database::storeOpDone()
{
    if (m_storeOps.empty()) {
        m_storeBusy = false;
        return;
    }
    // Taken off the queue before it runs, because it may finish at once and come back here for the
    // next.
    auto op = std::move(m_storeOps.front());
    m_storeOps.pop_front();
    op();
}

// An empty array means no such row, null means the read failed; storeSave depends on the
// difference.
void Database::readRows(const QString &uri, std::function<void(const QJsonValue &)> done)
{
    execute({QStringLiteral("SELECT * FROM QuarnStore WHERE URI = :uri"), {{QStringLiteral(":uri"), uri}}},
            {this, [done](const SqlResult &result) { done(jsonRows(result)); },
             [done](const SqlError &error) {
                 Log::line(QStringLiteral("storeGet failed: %1").arg(error.message));
                 done(QJsonValue::Null);
             }});
}

void Database::write(const SqlStatement &statement, std::function<void(bool)> done)
{
    execute(statement, {this, [done](const SqlResult &) { done(true); },
                        [done](const SqlError &error) {
                            Log::line(QStringLiteral("storeSave failed: %1").arg(error.message));
                            done(false);
                        }});
}

void Database::storeGet(const QString &uri, StoreGetCallback callback)
{
    enqueueStoreOp([this, uri, callback] {
        readRows(uri, [this, callback](const QJsonValue &rows) {
            ignoringFailures(callback, rows);
            storeOpDone();
        });
    });
}

// Reads first to choose between INSERT and UPDATE, and holds the queue's one slot from the read to
// the write's answer, so no other cache operation can slip a row in between.
void Database::storeSave(const QString &uri, const QJsonValue &record, StoreSaveCallback callback)
{
    auto finish = [this, callback](bool ok) {
        ignoringFailures(callback, ok);
        storeOpDone();
    };
    if (record.isNull() || record.isUndefined()) {
        enqueueStoreOp([this, uri, finish] {
            write({QStringLiteral("DELETE FROM QuarnStore WHERE URI = :uri"), {{QStringLiteral(":uri"), uri}}}, finish);
        });
        return;
    }
    enqueueStoreOp([this, uri, record, finish] {
        readRows(uri, [this, uri, record, finish](const QJsonValue &rows) {
            // Without the rows the choice would be a guess, and an INSERT could add a second row
            // for the URI, so nothing is written.
            if (!rows.isArray()) {
                finish(false);
                return;
            }
            const QJsonObject fields = record.toObject();
            SqlStatement statement;
            statement.parameters.insert(QStringLiteral(":uri"), uri);
            statement.parameters.insert(QStringLiteral(":ts"), QDateTime::currentMSecsSinceEpoch());
            // A save replaces the whole record: a column the record lacks is bound as NULL and
            // clears what an update finds there.
            for (const QString &column : kRecordColumns)
                statement.parameters.insert(QLatin1Char(':') + column, sqlValue(fields.value(column)));
            statement.text = rows.toArray().isEmpty()
                ? QStringLiteral("INSERT INTO QuarnStore (URI, TS, KEY1, KEY2, KEY3, ContentType, ContentBody, ContentName) "
                                 "VALUES (:uri, :ts, :KEY1, :KEY2, :KEY3, :ContentType, :ContentBody, :ContentName)")
                : QStringLiteral("UPDATE QuarnStore SET TS = :ts, KEY1 = :KEY1, KEY2 = :KEY2, KEY3 = :KEY3, "
                                 "ContentType = :ContentType, ContentBody = :ContentBody, ContentName = :ContentName "
                                 "WHERE URI = :uri");
            write(statement, finish);
        });
    });
}

void Database::dispose()
{
    // Results remembered under the old count become stale, so a reader that compares counts does
    // not go on using them.
    ++m_changeCount;
    m_retry.stop();
    m_waiting.clear();
    m_storeOps.clear();
    m_storeBusy = false;
    m_connection.reset();
}
