#pragma once

#include "platform/files/AsyncFileWriter.h"

#include <memory>

namespace platform {

// The file writer behind AsyncFileWriter::create(): the file is opened and
// written by a worker thread, one job at a time and in order, and each
// written slice is reported back to the event thread as a queued call.
class ThreadedFileWriter : public AsyncFileWriter {
    Q_OBJECT
public:
    // Large writes are cut into slices of this size, each reported.
    static constexpr qint64 SLICE = 1 << 20;

    explicit ThreadedFileWriter(QObject *parent = nullptr);
    ~ThreadedFileWriter() override;

    void open(const QString &path) override;
    void write(const QByteArray &bytes) override;
    void close() override;
    qint64 bytesPending() const override;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace platform
