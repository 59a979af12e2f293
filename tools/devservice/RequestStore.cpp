/*
 * Appends one row per received request to an SQLite table over a single connection, which open()
 * makes and the destructor closes. open() also brings an existing table up to the columns that the
 * insert in record() names, so it has to come first. Failures return false with a text in *error,
 * which is left untouched on success and must point to a valid string.
 */
#include "RequestStore.h"

#include <QDateTime>

#include <utility>

#include <sqlite3.h>

namespace {
QString lastError(sqlite3 *db)
{
    // SQLite leaves the handle null when it can't allocate one, so there is no connection to ask
    // for a message.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

void bindText(sqlite3_stmt *stmt, const char *name, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The length counts UTF-8 bytes, not characters: "é" is one QChar but two bytes.
    // SQLITE_TRANSIENT makes SQLite copy them, since utf8 is gone before the statement runs.
    sqlite3_bind_text(stmt, sqlite3_bind_parameter_index(stmt, name), utf8.constData(), int(utf8.size()),
                      SQLITE_TRANSIENT);
}
} // namespace

RequestStore::~RequestStore()
{
    if (m_db)
        sqlite3_close(m_db);
}

bool RequestStore::open(const QString &file, QString *error)
{
    if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        *error = lastError(m_db);
        // A failed open can still leave a handle. It holds the error text, so it is closed only
        // after that is read, and nulled so that the destructor doesn't close it again.
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    if (!exec("CREATE TABLE IF NOT EXISTS ServiceRequest ("
              " id INTEGER PRIMARY KEY AUTOINCREMENT,"
              " receivedAt INTEGER NOT NULL,"
              " action TEXT NOT NULL,"
              " method TEXT NOT NULL,"
              " variables TEXT NOT NULL,"
              " headers TEXT NOT NULL,"
              " accepted INTEGER NOT NULL,"
              " path TEXT NOT NULL DEFAULT '',"
              " status INTEGER NOT NULL DEFAULT 0)", error))
        return false;
    // Stores written before the path and the status were kept.
    const std::pair<const char *, const char *> added[] = {{"path", "TEXT NOT NULL DEFAULT ''"},
                                                          {"status", "INTEGER NOT NULL DEFAULT 0"}};
    for (const auto &[column, type] : added) {
        // SQLite has no IF NOT EXISTS for columns, and adding a present one is an error. The
        // defaults are required for NOT NULL columns and fill the old rows.
        if (!hasColumn(column)
            && !exec(QByteArray("ALTER TABLE ServiceRequest ADD COLUMN ") + column + ' ' + type, error))
            return false;
    }
    return true;
}

bool RequestStore::exec(const QByteArray &sql, QString *error)
{
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    *error = QString::fromUtf8(message ? message : "statement failed");
    sqlite3_free(message);
    return false;
}

bool RequestStore::hasColumn(const char *name) const
{
    sqlite3_stmt *stmt = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(m_db, "PRAGMA table_info(ServiceRequest)", -1, &stmt, nullptr) == SQLITE_OK) {
        // Each row of table_info describes one column, with its name at index 1.
        while (!found && sqlite3_step(stmt) == SQLITE_ROW)
            found = qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)), name) == 0;
    }
    sqlite3_finalize(stmt);
    return found;
}

bool RequestStore::record(const Entry &entry, QString *error)
{
    if (!m_db) {
        *error = QStringLiteral("store not open");
        return false;
    }
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db,
                           "INSERT INTO ServiceRequest"
                           " (receivedAt, action, method, variables, headers, accepted, path, status)"
                           " VALUES (:receivedAt, :action, :method, :variables, :headers, :accepted, :path, :status)",
                           -1, &stmt, nullptr)
        != SQLITE_OK) {
        *error = lastError(m_db);
        return false;
    }
    sqlite3_bind_int64(stmt, sqlite3_bind_parameter_index(stmt, ":receivedAt"),
                       QDateTime::currentMSecsSinceEpoch());
    bindText(stmt, ":action", entry.action);
    bindText(stmt, ":method", entry.method);
    bindText(stmt, ":variables", entry.variablesJson);
    bindText(stmt, ":headers", entry.headersJson);
    sqlite3_bind_int(stmt, sqlite3_bind_parameter_index(stmt, ":accepted"), entry.accepted ? 1 : 0);
    bindText(stmt, ":path", entry.path);
    sqlite3_bind_int(stmt, sqlite3_bind_parameter_index(stmt, ":status"), entry.status);
    // An INSERT yields no rows, so a single step finishes it with SQLITE_DONE; any other code
    // means that nothing was stored.
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        *error = lastError(m_db);
        return false;
    }
    return true;
}
