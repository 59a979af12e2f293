/*
 * Writes queue in pending until a test calls completeOne(), which moves the oldest one to both the
 * real file and content, or fail(), which discards them all. FakeFileWriters installs a factory
 * that gives each writer to its caller and keeps only a guarded pointer to the newest.
 */
#include "support/FakeFileWriter.h"

#include <QFile>

namespace testsupport {

void FakeFileWriter::open(const QString &path, OpenMode mode)
{
    openedPath = path;
    QFile file(path);
    file.open(QIODevice::WriteOnly | (mode == OpenMode::Append ? QIODevice::Append : QIODevice::Truncate));
}

qint64 FakeFileWriter::bytesPending() const
{
    qint64 n = 0;
    for (const auto &b : pending)
        n += b.size();
    return n;
}

void FakeFileWriter::completeOne()
{
    if (pending.isEmpty())
        return;
    // Taken off the queue before the signal, so the count reported is what remains: with 3 and 5
    // bytes queued, this emits 5.
    const QByteArray bytes = pending.takeFirst();
    content += bytes;
    QFile file(openedPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(bytes);
    emit outputProgress(bytesPending());
}

void FakeFileWriter::fail(const QString &message)
{
    pending.clear();
    emit ioError(message);
}

FakeFileWriters::FakeFileWriters()
{
    platform::AsyncFileWriter::setFactory([this] {
        auto writer = std::make_unique<FakeFileWriter>();
        m_last = writer.get();
        return writer;
    });
}

FakeFileWriters::~FakeFileWriters()
{
    platform::AsyncFileWriter::setFactory({});
}

} // namespace testsupport
