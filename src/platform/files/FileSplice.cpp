/*
 * Builds a file from pieces in a job posted to a worker, then reports through a continuation that
 * dispatches the event. Two things tie a job to its write() call: a shared cancel flag, which the
 * job polls, and a generation number, which the continuation compares. dispose() changes both, so
 * it stops a running copy and also silences a report already on its way.
 */
#include "platform/files/FileSplice.h"

#include "platform/thread/WorkerThreads.h"

#include <QFile>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>

namespace platform {

namespace {

// Largest single read, 1048576 bytes; the cancel flag is looked at between reads, so this also
// bounds the work done after a cancel.
constexpr qint64 BLOCK = 1 << 20;

// Writes the pieces into `out`; the reason on failure.
std::optional<QString> splice(QFile &out, const std::vector<FileSplice::Piece> &pieces, const std::atomic_bool &cancel)
{
    std::map<QString, std::unique_ptr<QFile>> sources;
    QByteArray block;
    for (const FileSplice::Piece &piece : pieces) {
        // The empty reason still counts as a failure, so the caller removes the partial file.
        if (cancel)
            return QString();
        if (piece.file.isEmpty()) {
            if (out.write(piece.bytes) != piece.bytes.size())
                return out.errorString();
            continue;
        }
        // Each source is opened once and stays open for later pieces, which is why every piece
        // seeks first.
        auto &source = sources[piece.file];
        if (!source) {
            source = std::make_unique<QFile>(piece.file);
            if (!source->open(QIODevice::ReadOnly))
                return QStringLiteral("%1: %2").arg(piece.file, source->errorString());
        }
        if (!source->seek(piece.offset))
            return QStringLiteral("%1: %2").arg(piece.file, source->errorString());
        for (qint64 left = piece.length; left > 0;) {
            if (cancel)
                return QString();
            block = source->read(std::min(left, BLOCK));
            // For offset 100 and length 50 in a file of 120 bytes, the first read gives 20 and the
            // next none, so the message names byte 150.
            if (block.isEmpty())
                return QStringLiteral("%1 ends before byte %2").arg(piece.file).arg(piece.offset + piece.length);
            if (out.write(block) != block.size())
                return out.errorString();
            left -= block.size();
        }
    }
    // QFile buffers writes, so a full disk may show only here.
    if (!out.flush())
        return out.errorString();
    return std::nullopt;
}

} // namespace

FileSplice::FileSplice(QObject *parent) : EventDispatcher(parent), m_worker(WorkerThreads::own(QStringLiteral("splice"))) {}

FileSplice::~FileSplice()
{
    dispose();
    m_worker.reset();
}

void FileSplice::write(const QString &target, std::vector<Piece> pieces)
{
    dispose();
    m_error.clear();
    // Each job needs a flag of its own: clearing the old one would set an abandoned job going
    // again.
    m_cancel = std::make_shared<std::atomic_bool>(false);
    auto cancel = m_cancel;
    const quint64 generation = m_generation;
    QPointer<FileSplice> self(this);
    auto shared = std::make_shared<std::vector<Piece>>(std::move(pieces));
    m_worker->post([=]() -> WorkerThread::Continuation {
        QFile out(target);
        std::optional<QString> error;
        // The target is emptied before any piece is read, so no piece may name it as its source.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            error = QStringLiteral("%1: %2").arg(target, out.errorString());
        else
            error = splice(out, *shared, *cancel);
        out.close();
        if (error)
            QFile::remove(target);
        if (*cancel)
            return {};
        return [self, generation, error] {
            if (!self || self->m_generation != generation)
                return;
            // Set before the dispatch, so that a listener can read error().
            self->m_error = error.value_or(QString());
            Event event(error ? ERROR : COMPLETE);
            self->dispatchEvent(event);
        };
    });
}

void FileSplice::dispose()
{
    if (m_cancel)
        *m_cancel = true;
    // If a job was posted with generation 1, this makes it 2 and the job's continuation returns
    // without an event.
    ++m_generation;
}

} // namespace platform

#include "moc_FileSplice.cpp"
