#pragma once

#include "platform/events/AsyncChild.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ActionQSGetConfig;
class ArchiveDelta;
class ArchiveDownloadLog;
class CustomEvent;
class DataArchive;

namespace platform {
class Event;
class ZipExtractor;
class ZipErrorEvent;
} // namespace platform

// The start-up steps of the local data, in their order: finish a content
// update that a cut-off run left half merged, clear what cut-off saves left
// in the main store, seed the web-content folder
// from the package, copy a stored configuration into place, fetch the
// configuration document, download and unpack the content archive it names,
// open the database. A new archive is rebuilt from the installed content's
// archive and the ranges that changed (ArchiveDelta) where the server and
// the setting allow, else downloaded whole; either is checked the same way,
// and a rebuilt archive that fails a check is downloaded whole once. A working content folder of a development run is
// neither seeded nor unpacked over. Ready once the tokens "folders", "globals" and "config"
// are in; "config" comes last, when the fetch, the download and the
// extraction have settled.
class ContentUpdate : public QObject {
    Q_OBJECT
public:
    static inline const QString TOKEN_FOLDERS = QStringLiteral("folders");
    static inline const QString TOKEN_GLOBALS = QStringLiteral("globals");
    static inline const QString TOKEN_CONFIG = QStringLiteral("config");

    // What the update needs of the data it belongs to.
    struct Store {
        // The stored configuration, which a newer fetched one becomes
        // pending on.
        std::function<std::shared_ptr<DataArchive>()> storedArchive;
        // A configuration document was copied into the main store: the
        // stored configuration is to be read again.
        std::function<void()> storedArchiveCopied;
        // Opens the database.
        std::function<void()> openDatabase;
    };

    explicit ContentUpdate(Store store, QObject *parent = nullptr);
    ~ContentUpdate() override;

    // Runs the steps; only the first call does anything.
    void start();
    bool ready() const { return m_tokens.size() >= 3; }
    const QStringList &readyTokens() const { return m_tokens; }
    // The archive of this run's successful configuration fetch, or null.
    const std::shared_ptr<DataArchive> &fetchedArchive() const { return m_fetched; }
    // The share of the content archive downloaded so far, 0 to 1, while it
    // downloads; -1 otherwise.
    double archiveProgress() const;

    // Abandons the fetch, the download and the extraction without events.
    void dispose();

private:
    void recoverContent();
    // False when the content could not be seeded; the run is then ended.
    bool seedContent();
    void copyStoredConfiguration();
    void startFetch();
    void onConfigResponse(platform::Event &event);
    void startArchiveDownload();
    void onDeltaEnded(platform::Event &event);
    void startFullDownload();
    void onDownloadCompleted(CustomEvent &event);
    // The archive at m_archiveFile is complete: checked, then unpacked.
    // `digest` is its SHA-256 when the download computed it, else empty.
    void onArchiveFetched(const QByteArray &digest = {});
    // A rebuilt archive failed a check: it goes, and the whole archive is
    // downloaded once. False when the archive was downloaded whole already.
    bool fetchWholeAfterDelta(const QString &failure);
    // The download or its check failed: the old content stays, and the
    // address is cleared so that the next start tries again.
    void keepOldContent();
    void startExtraction(const QString &archive);
    void onExtractionComplete(platform::Event &event);
    void onExtractionError(platform::ZipErrorEvent &event);
    void endExtraction();
    // Deletes the downloaded archive: once unpacked or refused it serves no more.
    void removeArchiveFile();

    Store m_store;
    bool m_started = false;
    QStringList m_tokens;
    std::shared_ptr<DataArchive> m_fetched;
    platform::AsyncChild<ActionQSGetConfig> m_fetch{this};
    platform::AsyncChild<ArchiveDelta> m_delta{this};
    platform::AsyncChild<platform::ZipExtractor> m_extractor{this};
    ArchiveDownloadLog *m_downloadLog = nullptr;
    QString m_archiveFile;
    bool m_rebuilt = false; // m_archiveFile was rebuilt by the delta
};
