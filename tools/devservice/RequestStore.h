#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

// The requests that the stand-in service received, kept in an SQLite file:
// table ServiceRequest(id, receivedAt, action, method, variables, headers,
// accepted, path, status), variables and headers as JSON texts, status the
// HTTP status of the answer.
class RequestStore {
public:
    struct Entry {
        QString action; // "" when the request names none
        QString method;
        QString path;
        QString variablesJson;
        QString headersJson;
        bool accepted = false;
        int status = 0;
    };

    RequestStore() = default;
    ~RequestStore();
    RequestStore(const RequestStore &) = delete;
    RequestStore &operator=(const RequestStore &) = delete;

    // Creates the file and its table when missing; a table of an older store
    // gains the columns it lacks.
    bool open(const QString &file, QString *error);
    // Stores `entry`, received now.
    bool record(const Entry &entry, QString *error);

private:
    bool exec(const QByteArray &sql, QString *error);
    bool hasColumn(const char *name) const;

    sqlite3 *m_db = nullptr;
};
