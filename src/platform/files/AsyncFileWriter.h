#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace platform {

// Writes a file asynchronously: open, then writes appended one after the
// other in the order given, then close. Reports arrive on the event thread.
// create() builds the threaded writer; tests may put a fake in its place.
class AsyncFileWriter : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<AsyncFileWriter>()>;

    static std::unique_ptr<AsyncFileWriter> create();
    // Replaces what create() builds; an empty factory restores the threaded writer.
    static void setFactory(Factory factory);
    // Lets go of `writer`: nothing more of it reaches `receiver`, it is
    // closed, and deleted later (it may be the sender of the report being
    // handled). `writer` is left empty; an empty one is ignored.
    static void discard(std::unique_ptr<AsyncFileWriter> &writer, QObject *receiver);

    ~AsyncFileWriter() override;

    enum class OpenMode {
        Replace, // the file is created empty
        Append,  // writes go after what the file holds; created when missing
    };

    // Opens `path` for writing. A failure comes as ioError.
    virtual void open(const QString &path, OpenMode mode = OpenMode::Replace) = 0;
    // Appends `bytes` at the end of the file.
    virtual void write(const QByteArray &bytes) = 0;
    // Drops the writes not yet started, lets the one in progress finish and
    // closes the file; no report follows. When it returns, the file is closed
    // (and exists: an open not yet carried out is carried out first).
    virtual void close() = 0;
    // Bytes handed to write() and not yet written.
    virtual qint64 bytesPending() const = 0;

signals:
    // Some bytes were written; `bytesPending` are still to be written.
    void outputProgress(qint64 bytesPending);
    // Opening or writing failed; later writes are dropped.
    void ioError(const QString &message);

protected:
    explicit AsyncFileWriter(QObject *parent = nullptr);
};

} // namespace platform
