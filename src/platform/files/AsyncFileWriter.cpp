/*
 * Hands out writers through one replaceable factory shared by the whole process, and lets go of
 * them in a fixed order: disconnect, close, delete later.
 */
#include "platform/files/AsyncFileWriter.h"

#include "platform/files/ThreadedFileWriter.h"

namespace platform {

namespace {
AsyncFileWriter::Factory &factory()
{
    // Being local, it is constructed on first use, whichever of create and setFactory comes first.
    static AsyncFileWriter::Factory f;
    return f;
}
} // namespace

AsyncFileWriter::AsyncFileWriter(QObject *parent) : QObject(parent) {}

AsyncFileWriter::~AsyncFileWriter() = default;

std::unique_ptr<AsyncFileWriter> AsyncFileWriter::create()
{
    if (factory())
        return factory()();
    return std::make_unique<ThreadedFileWriter>();
}

void AsyncFileWriter::setFactory(Factory f)
{
    factory() = std::move(f);
}

void AsyncFileWriter::discard(std::unique_ptr<AsyncFileWriter> &writer, QObject *receiver)
{
    if (!writer)
        return;
    // Comes before close() so that no report can reach the receiver during it.
    QObject::disconnect(writer.get(), nullptr, receiver, nullptr);
    writer->close();
    writer.release()->deleteLater();
}

} // namespace platform

#include "moc_AsyncFileWriter.cpp"
