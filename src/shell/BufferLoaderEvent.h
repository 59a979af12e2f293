#pragma once

#include "platform/events/Event.h"

#include <memory>

class BufferLoaderEntry;

// The end of a BufferLoaderEntry's load, fired on the entry.
class BufferLoaderEvent : public platform::Event {
public:
    static inline const QString LoadingEnded = QStringLiteral("BufferLoaderEvent.LoadingEnded");

    BufferLoaderEvent(const QString &type, std::shared_ptr<BufferLoaderEntry> entry);

    const std::shared_ptr<BufferLoaderEntry> &Entry() const { return m_entry; }
    // The entry's success; false without an entry.
    bool Success() const;

private:
    std::shared_ptr<BufferLoaderEntry> m_entry;
};
