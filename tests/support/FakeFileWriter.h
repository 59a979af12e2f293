#pragma once

#include "platform/files/AsyncFileWriter.h"

#include <QList>
#include <QPointer>

namespace testsupport {

// A file writer that keeps what it is given and finishes writes only when
// the test says so. open() creates the file empty (or keeps it to append
// to); finished writes are
// appended to it and to `content`.
class FakeFileWriter : public platform::AsyncFileWriter {
    Q_OBJECT
public:
    void open(const QString &path, OpenMode mode = OpenMode::Replace) override;
    void write(const QByteArray &bytes) override { pending.append(bytes); }
    void close() override { closed = true; }
    qint64 bytesPending() const override;

    // Finishes the oldest pending write and reports it.
    void completeOne();
    // Reports an error; the pending writes are dropped.
    void fail(const QString &message = QStringLiteral("disk full"));

    QString openedPath;
    QList<QByteArray> pending;
    QByteArray content;
    bool closed = false;
};

// While alive, AsyncFileWriter::create() builds FakeFileWriters.
class FakeFileWriters {
public:
    FakeFileWriters();
    ~FakeFileWriters();

    // The newest writer built; null when none, or when it is gone.
    FakeFileWriter *last() const { return m_last; }

private:
    QPointer<FakeFileWriter> m_last;
};

} // namespace testsupport
