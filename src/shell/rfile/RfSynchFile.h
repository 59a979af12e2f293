#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// A remote file paired with its local copy, and the state of its download.
// The fields from responseType on describe the loading of the content; the
// downloads only carry them. Shared between queues, downloaders and events
// as RfSynchFilePtr.
class RfSynchFile {
public:
    static constexpr int DOWNLOAD_STATUS_NULL = 0;     // not started, or waiting for another attempt
    static constexpr int DOWNLOAD_STATUS_PROGRESS = 1; // being downloaded
    static constexpr int DOWNLOAD_STATUS_OK = 2;       // the local copy is up to date
    static constexpr int DOWNLOAD_STATUS_KO = -2;      // the download failed

    static constexpr int LOAD_STATUS_NULL = 0;
    static constexpr int LOAD_STATUS_PROGRESS = 1;
    static constexpr int LOAD_STATUS_OK = 2;
    static constexpr int LOAD_STATUS_KO = -2;

    static constexpr int RESPONSE_DSO = 1;
    static constexpr int RESPONSE_JSON = 2;
    static constexpr int RESPONSE_BINARY = 3;

    // A null `localPath` gives the default local path (with the address's
    // extension when `appendExtension`).
    explicit RfSynchFile(const QString &remoteUrl, const QString &localPath = {}, int responseType = RESPONSE_BINARY,
                         bool isCripted = false, int idx = -1, bool appendExtension = false);

    // Clears obytes and bytes and the ratio; with bFull also response.
    void reset(bool bFull = true);

    QString remoteUrl;
    QString localPath;
    double downloadCachePolicy = 0;
    int downloadStatus = DOWNLOAD_STATUS_NULL;
    double downloadRatio = 0;
    // The length the server announced for the download; -1 while unknown.
    // For a resumed download it is the length of the rest.
    qint64 downloadTotal = -1;
    // What the partial file already held when the current download went on
    // from it (the server sends the rest only); 0 when it started from the
    // beginning.
    qint64 resumedAt = 0;
    quint32 tentativiFatti = 1;
    quint32 tentativiMassimo = 3;
    std::optional<QByteArray> obytes;
    int responseType;
    bool isCripted;
    int idx;
    double loadCachePolicy = 0;
    int loadStatus = LOAD_STATUS_NULL;
    QByteArray bytes;
    QVariant response;
    QVariant payLoad;
    // Where the streaming downloader writes in place of the temporary file
    // when set: a cut download stays there, with the server's validators
    // (RfPartialFile), for a later attempt to ask only for the rest. Null by
    // default.
    QString resumeFile;
    // The SHA-256 of the local copy (32 bytes) as the streaming downloader
    // wrote it; empty until such a download ends well.
    QByteArray sha256;

    // The address after its last "/", or the whole address.
    QString remoteName() const;
    QString localName() const;
    qint64 obytesLength() const;
    // Whether the local copy exists.
    bool exists() const;
    // The local copy's path followed by "." GUID ".tmp", fixed for the record.
    QString localPathTemp() const;

    // defaultBaseFolder / MD5(application id) / MD5(address) + extension, the
    // extension being the address from its last "." on.
    static QString defaultLocalPath(const QString &remoteUrl, bool appendExtension);

private:
    QString m_tempSuffix;
};

using RfSynchFilePtr = std::shared_ptr<RfSynchFile>;
Q_DECLARE_METATYPE(RfSynchFilePtr)
