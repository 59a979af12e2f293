/*
 * Builds the change event, moving the given path list into it.
 */
#include "platform/files/FolderChangeEvent.h"

namespace platform {

FolderChangeEvent::FolderChangeEvent(const QString &type, QStringList paths) : Event(type), m_paths(std::move(paths)) {}

} // namespace platform
