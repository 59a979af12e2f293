/*
 * Settles the local path at construction, so a later change of base folder leaves it alone.
 */
#include "rfile/RfDataForDownload.h"

#include "rfile/RfSynchFile.h"

RfDataForDownload::RfDataForDownload(const QString &remoteUrl, const QString &localPath, bool appendExtension)
    : remoteUrl(remoteUrl),
      localPath(localPath.isNull() ? RfSynchFile::defaultLocalPath(remoteUrl, appendExtension) : localPath)
{
}
