/*
 * Keeps all SQLite work off the event thread: openAsync(), execute() and close() only post jobs,
 * and the worker runs them in the order posted. The jobs share one Native object, which holds the
 * database handle and its prepared statements. Outcomes travel back as continuations to the event
 * thread, where the connected flag and the open generation are kept. A statement may be posted
 * straight after an open, because it queues behind it; if that open failed, the statement ends in
 * an error.
 */
#include "platform/storage/SqlConnection.h"

#include "platform/files/Files.h"
#include "platform/storage/SqlErrorEvent.h"
#include "platform/thread/WorkerThreads.h"

#include <QFile>
#include <QHash>
#include <QPointer>

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <variant>

namespace platform {

namespace {

// Statements by their text, prepared once for the open file and reset after
// each run.
using PreparedStatements = QHash<QByteArray, sqlite3_stmt *>;
// More distinct texts than this and the prepared ones are all let go:
// statements built with their values in the text would otherwise pile up.
constexpr qsizetype kMaxPrepared = 64;

void finalizeAll(PreparedStatements &prepared)
{
    for (sqlite3_stmt *stmt : std::as_const(prepared))
        sqlite3_finalize(stmt);
    prepared.clear();
}

// A handle describes its latest failure, so this must be called before the handle is used again or
// closed. Without a handle, the text comes from `code` alone.
SqlError errorOf(sqlite3 *db, int code)
{
    return {db ? sqlite3_extended_errcode(db) : code,
            QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code))};
}

// Opens `path` with `flags` and makes sure it really is a database (SQLite
// only reads the file on the first statement).
int openChecked(const QByteArray &path, int flags, sqlite3 **db)
{
    int rc = sqlite3_open_v2(path.constData(), db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(*db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        sqlite3_busy_timeout(*db, 5000);
    return rc;
}

// Builds the database at `file` from `script`, through a side file.
std::optional<SqlError> createFromScript(const QString &file, const QString &script)
{
    const QString side = file + QStringLiteral(".partial");
    QFile::remove(side);
    // A journal left by an interrupted run could be taken for the new side file's own and rolled
    // back into it.
    QFile::remove(side + QStringLiteral("-journal"));
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(side).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        // One transaction around the script. The line break ends a trailing "--" comment that
        // would otherwise swallow the COMMIT, and the semicolon ends a last statement written
        // without one. A script with a BEGIN of its own fails, as SQLite does not nest
        // transactions.
        const QByteArray wrapped = "BEGIN;\n" + script.toUtf8() + "\n;COMMIT;";
        rc = sqlite3_exec(db, wrapped.constData(), nullptr, nullptr, nullptr);
    }
    std::optional<SqlError> error;
    if (rc != SQLITE_OK)
        error = errorOf(db, rc);
    // Closed after the error is read from the handle, and before the rename, so that the file is
    // released when it moves.
    sqlite3_close_v2(db);
    if (!error && !Files::replace(side, file))
        error = SqlError{0, QStringLiteral("cannot move the new database into place: %1").arg(file)};
    if (error)
        QFile::remove(side);
    return error;
}

std::optional<SqlError> bindAll(sqlite3_stmt *stmt, const QVariantMap &parameters)
{
    const int count = sqlite3_bind_parameter_count(stmt);
    int used = 0;
    for (int i = 1; i <= count; ++i) {
        const char *rawName = sqlite3_bind_parameter_name(stmt, i);
        if (!rawName)
            return SqlError{SQLITE_MISUSE, QStringLiteral("unnamed parameter %1: only named parameters are allowed").arg(i)};
        const QString name = QString::fromUtf8(rawName);
        auto it = parameters.constFind(name);
        if (it == parameters.constEnd())
            return SqlError{SQLITE_MISUSE, QStringLiteral("no value for parameter %1").arg(name)};
        ++used;
        const QVariant &v = *it;
        int rc = SQLITE_OK;
        switch (v.isNull() ? QMetaType::UnknownType : v.metaType().id()) {
        case QMetaType::UnknownType:
            rc = sqlite3_bind_null(stmt, i);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(stmt, i, v.toLongLong());
            break;
        case QMetaType::Float:
        case QMetaType::Double:
            rc = sqlite3_bind_double(stmt, i, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy, needed because `bytes` ends with
            // this case, before the statement is stepped.
            rc = sqlite3_bind_blob64(stmt, i, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = v.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt, i, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
        if (rc != SQLITE_OK)
            return SqlError{rc, QString::fromUtf8(sqlite3_errstr(rc))};
    }
    // Each parameter has found its value by now, so a difference means surplus keys. With ":a" in
    // the text and both ":a" and ":b" given, `used` is 1 and the size 2, and the loop names ":b".
    if (used != parameters.size()) {
        for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
            if (sqlite3_bind_parameter_index(stmt, it.key().toUtf8().constData()) == 0)
                return SqlError{SQLITE_MISUSE, QStringLiteral("parameter %1 is not in the statement").arg(it.key())};
        }
    }
    return std::nullopt;
}

// Follows the type of the stored value, not one declared for the column. SQLite's pointers last
// only until the next step or reset, so text and blobs are copied out; NULL becomes an invalid
// QVariant.
QVariant columnValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                          sqlite3_column_bytes(stmt, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i)));
    default:
        return QVariant();
    }
}

// Tells whether only white space and semicolons follow the first statement. "SELECT 1; " passes,
// but "SELECT 1; -- done" does not, as a comment counts as more text.
bool onlyBlanks(const char *tail)
{
    for (; tail && *tail; ++tail) {
        if (*tail != ' ' && *tail != '\t' && *tail != '\n' && *tail != '\r' && *tail != ';')
            return false;
    }
    return true;
}

// The prepared statement of `text`, from the connection's own when it has
// been prepared before.
std::variant<sqlite3_stmt *, SqlError> preparedStatement(sqlite3 *db, PreparedStatements &prepared,
                                                        const QByteArray &text)
{
    if (sqlite3_stmt *stmt = prepared.value(text))
        return stmt;
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                      &stmt, &tail);
    if (rc != SQLITE_OK)
        return errorOf(db, rc);
    // SQLite reports success without a statement for text that is empty or only a comment.
    if (!stmt)
        return SqlError{SQLITE_MISUSE, QStringLiteral("no statement to run")};
    if (!onlyBlanks(tail)) {
        sqlite3_finalize(stmt);
        return SqlError{SQLITE_MISUSE, QStringLiteral("one statement at a time")};
    }
    // Done before the insert, so the new statement survives. No other one is in use here, as run()
    // resets its statement before it returns. With 64 held, a further text drops them all and
    // leaves one.
    if (prepared.size() >= kMaxPrepared)
        finalizeAll(prepared);
    prepared.insert(text, stmt);
    return stmt;
}

std::variant<SqlResult, SqlError> run(sqlite3 *db, PreparedStatements &prepared, const SqlStatement &statement)
{
    if (!db)
        return SqlError{SQLITE_MISUSE, QStringLiteral("the database is not open")};
    auto found = preparedStatement(db, prepared, statement.text.toUtf8());
    if (auto *error = std::get_if<SqlError>(&found))
        return *error;
    sqlite3_stmt *stmt = std::get<sqlite3_stmt *>(found);
    // Reset after the run, so that it holds no transaction open, and its
    // values unbound, so that none carries over to the next.
    auto resetStatement = [](sqlite3_stmt *s) {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    };
    std::unique_ptr<sqlite3_stmt, decltype(resetStatement)> guard(stmt, resetStatement);
    if (auto error = bindAll(stmt, statement.parameters))
        return *error;

    int rc = SQLITE_OK;
    SqlResult result;
    const int columns = sqlite3_column_count(stmt);
    for (int i = 0; i < columns; ++i)
        result.columns << QString::fromUtf8(sqlite3_column_name(stmt, i));
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantMap row;
        // A name that occurs twice keeps its last value: "SELECT 1 AS a, 2 AS a" lists a twice in
        // `columns`, but the row holds only a = 2.
        for (int i = 0; i < columns; ++i)
            row.insert(result.columns[i], columnValue(stmt, i));
        result.rows.append(std::move(row));
    }
    if (rc != SQLITE_DONE)
        return errorOf(db, rc);
    // Both numbers belong to the connection, not the statement: after a SELECT they still tell of
    // an earlier write.
    result.rowsAffected = sqlite3_changes64(db);
    result.lastInsertRowId = sqlite3_last_insert_rowid(db);
    return result;
}

} // namespace

struct SqlConnection::Native {
    sqlite3 *db = nullptr;
    PreparedStatements prepared;

    ~Native() { closeDb(); }

    // Statements go first, since sqlite3_close_v2 keeps the database open while one of them is
    // left. A second call finds nothing to do, as the handle is null by then.
    void closeDb()
    {
        finalizeAll(prepared);
        if (db) {
            sqlite3_close_v2(db);
            db = nullptr;
        }
    }
};

SqlConnection::SqlConnection(QObject *parent)
    : EventDispatcher(parent), m_native(std::make_shared<Native>()),
      m_worker(WorkerThreads::own(QStringLiteral("sqlite")))
{
}

SqlConnection::~SqlConnection() = default;

void SqlConnection::openAsync(const QString &file, Mode mode, const QString &createScript)
{
    m_connected = false;
    // Marks this open as the latest. With two opens in a row on a new connection, the first
    // carries 1 and the second 2; if the first reports after that, it finds 2 and stays silent.
    const quint64 generation = ++m_openGeneration;
    QPointer<SqlConnection> self(this);
    auto native = m_native;
    m_worker->post([=]() -> WorkerThread::Continuation {
        native->closeDb();
        std::optional<SqlError> error;
        if (mode == Mode::Create && !QFile::exists(file))
            error = createFromScript(file, createScript);
        if (!error) {
            const int flags = mode == Mode::Read ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
            const int rc = openChecked(QFile::encodeName(file), flags, &native->db);
            if (rc != SQLITE_OK) {
                error = errorOf(native->db, rc);
                // A failed open can still leave a handle. Closing it also sets it to null, which
                // makes later statements fail in run().
                native->closeDb();
            }
        }
        return [self, generation, error] {
            if (!self || generation != self->m_openGeneration)
                return;
            if (error) {
                SqlErrorEvent event(ERROR, *error);
                self->dispatchEvent(event);
            } else {
                // Set before the event, so that a listener already finds the connection connected.
                self->m_connected = true;
                Event event(OPEN);
                self->dispatchEvent(event);
            }
        };
    });
}

void SqlConnection::execute(const SqlStatement &statement, const SqlResponder &responder)
{
    auto native = m_native;
    // The responder's guard is only ever looked at on the event thread.
    auto receiver = std::make_shared<const SqlResponder>(responder);
    m_worker->post([native, statement, receiver]() -> WorkerThread::Continuation {
        auto outcome = std::make_shared<std::variant<SqlResult, SqlError>>(run(native->db, native->prepared, statement));
        return [outcome, receiver] {
            if (!receiver->owner)
                return;
            if (auto *result = std::get_if<SqlResult>(outcome.get())) {
                if (receiver->onResult)
                    receiver->onResult(*result);
            } else if (receiver->onError) {
                receiver->onError(std::get<SqlError>(*outcome));
            }
        };
    });
}

// Statements posted earlier still run and report, as the close waits its turn in the queue. The
// new generation silences an open that has not reported yet.
void SqlConnection::close()
{
    m_connected = false;
    ++m_openGeneration;
    auto native = m_native;
    m_worker->post([native]() -> WorkerThread::Continuation {
        native->closeDb();
        return {};
    });
}

} // namespace platform

#include "moc_SqlConnection.cpp"
