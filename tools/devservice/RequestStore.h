#pragma once

#include <QString>

struct sqlite3;

// The requests that the stand-in service received, kept in an SQLite file:
// table ServiceRequest(id, receivedAt, action, method, variables, headers,
// accepted), variables and headers as JSON texts.
class RequestStore {
public:
    RequestStore() = default;
    ~RequestStore();
    RequestStore(const RequestStore &) = delete;
    RequestStore &operator=(const RequestStore &) = delete;

    // Creates the file and its table when missing.
    bool open(const QString &file, QString *error);
    bool record(const QString &action, const QString &method, const QString &variablesJson,
                const QString &headersJson, bool accepted, QString *error);

private:
    sqlite3 *m_db = nullptr;
};
