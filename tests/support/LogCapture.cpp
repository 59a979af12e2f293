/*
 * The sink captures this, so the destructor must remove it before lines is gone.
 */
#include "support/LogCapture.h"

#include "platform/Log.h"

namespace testsupport {

LogCapture::LogCapture() : m_token(platform::Log::addSink([this](const QString &line) { lines << line; })) {}

LogCapture::~LogCapture()
{
    platform::Log::removeSink(m_token);
}

} // namespace testsupport
