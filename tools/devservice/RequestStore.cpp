#include "RequestStore.h"

#include <QDateTime>

#include <sqlite3.h>

namespace {
QString lastError(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

void bindText(sqlite3_stmt *stmt, const char *name, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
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
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db,
                                "CREATE TABLE IF NOT EXISTS ServiceRequest ("
                                " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                " receivedAt INTEGER NOT NULL,"
                                " action TEXT NOT NULL,"
                                " method TEXT NOT NULL,"
                                " variables TEXT NOT NULL,"
                                " headers TEXT NOT NULL,"
                                " accepted INTEGER NOT NULL)",
                                nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        *error = QString::fromUtf8(message ? message : "cannot create table");
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool RequestStore::record(const QString &action, const QString &method, const QString &variablesJson,
                          const QString &headersJson, bool accepted, QString *error)
{
    if (!m_db) {
        *error = QStringLiteral("store not open");
        return false;
    }
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db,
                           "INSERT INTO ServiceRequest (receivedAt, action, method, variables, headers, accepted)"
                           " VALUES (:receivedAt, :action, :method, :variables, :headers, :accepted)",
                           -1, &stmt, nullptr)
        != SQLITE_OK) {
        *error = lastError(m_db);
        return false;
    }
    sqlite3_bind_int64(stmt, sqlite3_bind_parameter_index(stmt, ":receivedAt"),
                       QDateTime::currentMSecsSinceEpoch());
    bindText(stmt, ":action", action);
    bindText(stmt, ":method", method);
    bindText(stmt, ":variables", variablesJson);
    bindText(stmt, ":headers", headersJson);
    sqlite3_bind_int(stmt, sqlite3_bind_parameter_index(stmt, ":accepted"), accepted ? 1 : 0);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        *error = lastError(m_db);
        return false;
    }
    return true;
}
