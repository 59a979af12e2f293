/*
 * Carries the ended entry to its listeners and reads success from that entry, keeping no copy of
 * its own.
 */
#include "BufferLoaderEvent.h"

#include "BufferLoaderEntry.h"

BufferLoaderEvent::BufferLoaderEvent(const QString &type, std::shared_ptr<BufferLoaderEntry> entry)
    : platform::Event(type), m_entry(std::move(entry))
{
}

bool BufferLoaderEvent::Success() const
{
    return m_entry && m_entry->Success();
}
