#pragma once

#include <QString>
#include <QUrl>

namespace platform {

// Which addresses the platform lets content be loaded from. HTTP and HTTPS
// addresses are allowed anywhere; file addresses only inside the application
// folder or the storage folder of the current platform (after resolving
// "..", and links for files that exist); every other scheme is refused.
// An address without a scheme names a path relative to the application
// folder.
class LoadPolicy {
public:
    static QUrl resolve(const QString &address);
    // Null when `url` may be loaded; otherwise why it may not.
    static QString refusal(const QUrl &url);
};

} // namespace platform
