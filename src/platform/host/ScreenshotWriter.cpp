/*
 * Runs one screenshot through a fixed sequence: the first ENTER_FRAME starts a single-shot timer,
 * the timer captures and saves the picture, and the outcome is logged, signalled and optionally
 * turned into the exit status before the object deletes itself.
 */
#include "platform/host/ScreenshotWriter.h"

#include "platform/Log.h"
#include "platform/display/Stage.h"
#include "platform/host/Host.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageWriter>
#include <QTimer>
#include <QWidget>

namespace platform {

ScreenshotWriter::ScreenshotWriter(Host *host, QString file, int delayMs, bool quitWhenWritten)
    : QObject(host->nativeParent()), m_host(host), m_file(std::move(file)), m_delayMs(std::max(0, delayMs)),
      m_quit(quitWhenWritten)
{
    m_frameListener = host->stage()->addEventListener(Stage::ENTER_FRAME, this, [this](Event &) { firstFrame(); });
}

ScreenshotWriter::~ScreenshotWriter() = default;

void ScreenshotWriter::firstFrame()
{
    // Without this, each later frame would start another timer and write the file again.
    m_host->stage()->removeEventListener(m_frameListener);
    QTimer::singleShot(m_delayMs, this, &ScreenshotWriter::write);
}

void ScreenshotWriter::write()
{
    const QImage image = m_host->screenshot();
    QImageWriter writer(m_file);
    if (QFileInfo(m_file).suffix().isEmpty())
        writer.setFormat("png");
    const bool ok = !image.isNull() && writer.write(image);
    Log::line(ok ? QStringLiteral("screenshot written to %1").arg(m_file)
                 : QStringLiteral("screenshot not written to %1: %2").arg(m_file, writer.errorString()));
    emit written(m_file, ok);
    if (m_quit)
        QCoreApplication::exit(ok ? 0 : 1);
    // Deletion waits for the event loop, so this method and slots called directly by written()
    // still have a live object.
    deleteLater();
}

} // namespace platform

#include "moc_ScreenshotWriter.cpp"
