#pragma once

#include "platform/events/EventDispatcher.h"
#include "platform/storage/SqlResponder.h"
#include "platform/storage/SqlStatement.h"

#include <memory>

namespace platform {

class WorkerThread;

// One connection to an SQLite file, used on a worker thread of its own.
// Opens and statements run there in the order they were asked for; their
// outcomes come back to the event thread as queued calls: OPEN or an
// SqlErrorEvent ERROR for an open, the responder's handlers for a statement.
class SqlConnection : public EventDispatcher {
    Q_OBJECT
public:
    enum class Mode {
        Read,   // an existing file, read only
        Update, // an existing file, for reading and writing; never created
        Create, // like Update; a missing file is first built from a script
    };

    static inline const QString OPEN = QStringLiteral("open");
    static inline const QString ERROR = QStringLiteral("error");

    explicit SqlConnection(QObject *parent = nullptr);
    ~SqlConnection() override;

    // Closes any earlier file first. In Create mode a missing file is built
    // from `createScript` in a side file that is renamed into place only when
    // the whole script has run, so a failure never leaves a half-made file.
    void openAsync(const QString &file, Mode mode, const QString &createScript = {});

    // True from the OPEN event until close() or a later open.
    bool connected() const { return m_connected; }

    // Runs one statement on the connection, fetching all its rows. Only named
    // parameters are accepted, and every one must have a value: unnamed
    // parameters, missing or unused values and trailing statements are errors.
    void execute(const SqlStatement &statement, const SqlResponder &responder);

    void close();

private:
    struct Native;

    std::shared_ptr<Native> m_native; // touched only on the worker
    // Declared after m_native: destroyed (joined) first; the handle closes
    // with the last reference.
    std::unique_ptr<WorkerThread> m_worker;
    bool m_connected = false;
    quint64 m_openGeneration = 0;
};

} // namespace platform
