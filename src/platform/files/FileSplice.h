#pragma once

#include "platform/events/EventDispatcher.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace platform {

class WorkerThread;

// Writes a file from pieces, one after the other, on a worker thread of its
// own: ranges of other files and bytes held in memory. Reports on the event
// thread: COMPLETE, or ERROR with error() saying why; a failed or
// abandoned file is removed.
class FileSplice : public EventDispatcher {
    Q_OBJECT
public:
    static inline const QString COMPLETE = QStringLiteral("complete");
    static inline const QString ERROR = QStringLiteral("error");

    // `length` bytes of `file` from `offset`; or, without a file, `bytes`.
    struct Piece {
        QString file;
        qint64 offset = 0;
        qint64 length = 0;
        QByteArray bytes;
    };

    explicit FileSplice(QObject *parent = nullptr);
    ~FileSplice() override;

    // Replaces `target` by the pieces. A splice in flight is abandoned
    // without an event.
    void write(const QString &target, std::vector<Piece> pieces);
    // Abandons the splice in flight without an event.
    void dispose();

    const QString &error() const { return m_error; }

private:
    std::unique_ptr<WorkerThread> m_worker;
    std::shared_ptr<std::atomic_bool> m_cancel;
    quint64 m_generation = 0;
    QString m_error;
};

} // namespace platform
