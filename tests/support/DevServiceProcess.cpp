/*
 * Runs the service as a child process and turns its standard output into a port number and a list
 * of requests. The first numeric line is the port, and each later line is parsed as one JSON
 * request. start() has to succeed before baseUrl() is useful. storedRows() bypasses that output
 * and reads the service's SQLite file directly.
 */
#include "support/DevServiceProcess.h"

#include "JSON2.h"
#include "support/LoopHelpers.h"

#include <QDir>

#include <sqlite3.h>

namespace testsupport {

DevServiceProcess::DevServiceProcess(QStringList extraArgs) : m_args(std::move(extraArgs))
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readLines(); });
}

DevServiceProcess::~DevServiceProcess()
{
    // Waiting after the kill lets the process let go of its files before m_data, destroyed after
    // m_process, removes the folder.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool DevServiceProcess::start()
{
    // Port 0 lets the system pick a free port, which the service then reports on its output.
    QStringList args{"--port", "0", "--data", m_data.path()};
    args += m_args;
    m_process.start(QStringLiteral(BRENTOLA_BINARY_DIR "/tools/devservice/brentola-devservice"), args);
    if (!m_process.waitForStarted(10000))
        return false;
    // Also stops when the process exits, so an early exit fails at once instead of after ten
    // seconds; the port is then checked again.
    return waitUntil([this] { return m_port != 0 || m_process.state() == QProcess::NotRunning; }, 10000)
           && m_port != 0;
}

QString DevServiceProcess::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

const QList<QJsonObject> &DevServiceProcess::requests()
{
    readLines();
    return m_requests;
}

QList<QJsonObject> DevServiceProcess::requestsTo(const QString &path, const QString &action)
{
    QList<QJsonObject> found;
    for (const QJsonObject &r : requests()) {
        // An empty path matches everything, but an empty, non-null action matches only requests
        // whose action is the empty string.
        if ((path.isEmpty() || r[QLatin1String("path")] == path)
            && (action.isNull() || r[QLatin1String("variables")].toObject()[QLatin1String("action")] == action))
            found.append(r);
    }
    return found;
}

QList<QStringList> DevServiceProcess::storedRows() const
{
    QList<QStringList> rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QDir(dataDir()).filePath("devservice.sqlite").toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt *stmt = nullptr;
    // If this fails, stmt stays null, the loop below gets no row and the result is empty.
    sqlite3_prepare_v2(db,
                       "SELECT action, method, variables, accepted, path, status, receivedAt FROM ServiceRequest"
                       " ORDER BY id",
                       -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < 7; ++i)
            row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)));
        rows << row;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

void DevServiceProcess::readLines()
{
    m_pending += m_process.readAllStandardOutput();
    qsizetype nl;
    // Output may arrive cut mid-line, so an unfinished tail stays in m_pending. For "5123\n{}\n{"
    // the port becomes 5123, one request is added and "{" waits for more.
    while ((nl = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(nl);
        m_pending.remove(0, nl + 1);
        if (m_port == 0)
            m_port = quint16(line.trimmed().toUInt());
        else
            m_requests.append(JSON2::parseUtf8(line).toObject());
    }
}

} // namespace testsupport
