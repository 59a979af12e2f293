/*
 * Keeps the base folder override; a null string brings the storage folder back, an empty one does
 * not.
 */
#include "rfile/RfConfig.h"

#include "Globals.h"

QString RfConfig::defaultBaseFolder()
{
    return s_defaultBaseFolder.isNull() ? Globals::BaseLocalStore() : s_defaultBaseFolder;
}

void RfConfig::setDefaultBaseFolder(const QString &folder)
{
    s_defaultBaseFolder = folder;
}
