/*
 * Ties a remote address to its local path and carries the state of its download. Paths are worked
 * out when the record is made, from the address and the application id, so the same address leads
 * to the same default file in later runs. Downloaders then fill in and reset the state fields.
 */
#include "rfile/RfSynchFile.h"

#include "Common.h"
#include "Int21h.h"
#include "rfile/RfConfig.h"

#include <QFileInfo>

// Only a null path takes the default; an empty one is kept, and exists() then answers false. The
// GUID is made once per record, so two records of one local copy use different temporary files.
RfSynchFile::RfSynchFile(const QString &remoteUrl, const QString &localPath, int responseType, bool isCripted,
                         int idx, bool appendExtension)
    : remoteUrl(remoteUrl),
      localPath(localPath.isNull() ? defaultLocalPath(remoteUrl, appendExtension) : localPath),
      responseType(responseType),
      isCripted(isCripted),
      idx(idx),
      m_tempSuffix(QLatin1Char('.') + Int21h::NewGuid() + QStringLiteral(".tmp"))
{
}

void RfSynchFile::reset(bool bFull)
{
    // Status, attempt counts and resumedAt are left as they are.
    obytes.reset();
    bytes = QByteArray();
    downloadRatio = 0;
    downloadTotal = -1;
    sha256.clear();
    if (bFull)
        response = QVariant();
}

QString RfSynchFile::remoteName() const
{
    const qsizetype slash = remoteUrl.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? remoteUrl : remoteUrl.mid(slash + 1);
}

QString RfSynchFile::localName() const
{
    return QFileInfo(localPath).fileName();
}

qint64 RfSynchFile::obytesLength() const
{
    return obytes ? obytes->size() : 0;
}

bool RfSynchFile::exists() const
{
    return !localPath.isEmpty() && QFileInfo::exists(localPath);
}

QString RfSynchFile::localPathTemp() const
{
    return localPath + m_tempSuffix;
}

QString RfSynchFile::defaultLocalPath(const QString &remoteUrl, bool appendExtension)
{
    const QString folder = RfConfig::defaultBaseFolder() + QLatin1Char('/') + Int21h::MD5(Common::applicationID());
    // Hashing turns an address of whatever length and characters into a plain file name.
    const QString plain = folder + QLatin1Char('/') + Int21h::MD5(remoteUrl);
    const qsizetype dot = remoteUrl.lastIndexOf(QLatin1Char('.'));
    if (!appendExtension || dot < 0)
        return plain;
    // From the last "." on, the extension holds no ".." and so stays in the folder.
    return plain + remoteUrl.mid(dot);
}
