#pragma once

#include "platform/events/Event.h"

#include <QStringList>

namespace platform {

// A burst of changes below a watched folder: the files written, added or
// removed, by their paths relative to the folder ("/" between parts),
// sorted.
class FolderChangeEvent : public Event {
public:
    FolderChangeEvent(const QString &type, QStringList paths);

    const QStringList &paths() const { return m_paths; }

private:
    QStringList m_paths;
};

} // namespace platform
