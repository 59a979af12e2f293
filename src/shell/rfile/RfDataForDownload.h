#pragma once

#include <QString>

// A remote address and the local file it is kept in, for lists of resources.
class RfDataForDownload {
public:
    // A null `localPath` gives the default local path of RfSynchFile.
    explicit RfDataForDownload(const QString &remoteUrl, const QString &localPath = {}, bool appendExtension = true);

    QString remoteUrl;
    QString localPath;
};
