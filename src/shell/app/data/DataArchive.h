#pragma once

#include "rfile/RfDataForDownload.h"

#include "platform/events/AsyncChild.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class RfQueueDownload;

// One configuration document: the JSON object the publisher's service returns
// for the configuration request and the application keeps as "config.json".
// The shell reads only a few members; the document is always kept and
// written whole. An archive may also hold a pending newer version.
class DataArchive {
public:
    // A document that is not a JSON object gives an archive without one.
    explicit DataArchive(const QJsonValue &document = QJsonValue::Null);
    ~DataArchive();
    DataArchive(const DataArchive &) = delete;
    DataArchive &operator=(const DataArchive &) = delete;

    // Null when the text is not strict JSON or not a JSON object.
    static std::shared_ptr<DataArchive> fromJson(const QString &text);
    // The whole document in the system's JSON text form; null for a null
    // archive or one without a document.
    static QString toJson(const DataArchive *archive);

    // The archive stored in `file`; one without a document when the file is
    // missing, unreadable or not a JSON document.
    static std::shared_ptr<DataArchive> load(const QString &file);
    // Stores `archive` in `file` by writing a new file and renaming it over
    // the old one, so an interruption leaves the old file or the new one,
    // never a torn one. A null archive (or one without a document) removes
    // the file. False on failure, the old file then untouched.
    static bool save(const DataArchive *archive, const QString &file);

    bool hasDocument() const { return m_document.has_value(); }
    QJsonObject document() const { return m_document.value_or(QJsonObject()); }

    // A member's text: the empty text without a document, null when the
    // document lacks the member or holds null there.
    QString UpdateIPAVersion() const { return member(QStringLiteral("UpdateIPAVersion")); }
    QString UpdateDATAVersion() const { return member(QStringLiteral("UpdateDATAVersion")); }
    QString UpdateMessage() const { return member(QStringLiteral("UpdateMessage")); }
    QString StoreAppleUrl() const { return member(QStringLiteral("StoreAppleUrl")); }
    QString StoreGoogleUrl() const { return member(QStringLiteral("StoreGoogleUrl")); }
    QString ZipUrl() const { return member(QStringLiteral("ZipUrl")); }
    // Our own optional member: the SHA-256 of the archive at ZipUrl, in hex.
    QString ZipSHA256() const { return member(QStringLiteral("ZipSHA256")); }
    // Our own optional member: the base64 Ed25519 signature over the 32
    // bytes of that archive's SHA-256 (ArchiveCheck).
    QString ZipSignature() const { return member(QStringLiteral("ZipSignature")); }
    // UpdateIPAVersion "/" UpdateDATAVersion, a null part written "null".
    QString UpdateFullVersion() const;
    // Ignored without a document.
    void setZipUrl(const QString &url);
    // The document's Data record; null without a document or member.
    QJsonValue Data() const;

    // This archive, fetched, holds a newer configuration than `stored`: the
    // full versions differ as texts.
    bool isNewerThan(const DataArchive &stored) const;
    // This archive, fetched, names a content archive to download: its ZipUrl
    // is not empty and differs from the stored one.
    bool namesNewZipThan(const DataArchive &stored) const;

    std::shared_ptr<DataArchive> lastVersion() const { return m_lastVersion; }
    void setLastVersion(std::shared_ptr<DataArchive> pending) { m_lastVersion = std::move(pending); }
    // Drops this archive's download queue; then, with a pending version,
    // drops its queue too, takes over its document and clears the pending
    // slot. True when a version was adopted: the caller then stores this
    // archive.
    bool updateToLastVersion();

    // The archive's own download queue, created on first use.
    RfQueueDownload &downloader();
    // Disposes the current queue, if any, and keeps `queue` (owned; may be null).
    void setDownloader(RfQueueDownload *queue);

    // The files that the configuration asks to have locally: none in this
    // system.
    QList<RfDataForDownload> AllResources() const { return {}; }
    // Queues every entry of AllResources on the archive's download queue as
    // raw, unscrambled bytes fetched only when the local file is missing;
    // 200 ms later starts the queue with the stream downloader, keeping no
    // finished items.
    void forceDownloads();

private:
    QString member(const QString &name) const;

    std::optional<QJsonObject> m_document;
    std::shared_ptr<DataArchive> m_lastVersion;
    platform::AsyncChild<RfQueueDownload> m_downloader;
};
