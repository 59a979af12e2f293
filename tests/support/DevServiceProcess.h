#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// Runs the stand-in web service (tools/devservice) on a free loopback port
// with a private data folder, and collects the JSON line it prints for each
// request it receives.
class DevServiceProcess {
public:
    explicit DevServiceProcess(QStringList extraArgs = {});
    ~DevServiceProcess();

    // Starts the program and waits for its port; false when it does not come up.
    bool start();
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>/"
    QString baseUrl() const;
    QString dataDir() const { return m_data.path(); }
    // The requests received so far, oldest first.
    const QList<QJsonObject> &requests();
    // The requests to `path` (any path when empty) whose variables name
    // `action` (any when null), oldest first.
    QList<QJsonObject> requestsTo(const QString &path, const QString &action = QString());
    // The rows of the service's request store, oldest first: action, method,
    // variables, accepted, path, status, receivedAt, as texts.
    QList<QStringList> storedRows() const;

private:
    void readLines();

    QStringList m_args;
    QTemporaryDir m_data;
    QProcess m_process;
    QByteArray m_pending;
    quint16 m_port = 0;
    QList<QJsonObject> m_requests;
};

} // namespace testsupport
