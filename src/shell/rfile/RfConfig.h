#pragma once

#include <QString>

// Class-wide defaults of file synchronisation.
class RfConfig {
public:
    // Idle time-out of the whole-body downloader when none is given, in ms.
    static inline double defaultTmo = 15000;

    // Root of the default local paths: the app's storage folder until set.
    static QString defaultBaseFolder();
    static void setDefaultBaseFolder(const QString &folder);

private:
    static inline QString s_defaultBaseFolder;
};
