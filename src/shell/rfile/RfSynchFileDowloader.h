#pragma once

#include "rfile/RfSynchFile.h"

#include "platform/events/AsyncChild.h"
#include "platform/events/EventDispatcher.h"
#include "platform/files/AsyncFileWriter.h"

#include <QPointer>
#include <QSet>

#include <memory>

class WebCall;
class WebCallEvent;
namespace platform {
class ProgressEvent;
}

// Brings one RfSynchFile up to date under its cache policy. A download goes
// to the record's temporary file, which replaces the local copy only when it
// is complete; a failed download leaves neither a partial local copy nor the
// temporary file. This downloader takes the body whole through a WebCall and
// then writes it. Every download(file) ends in one DOWNLOAD_COMPLETED (a
// CustomEvent with the file) whose downloadStatus tells the outcome. Only a
// complete body of a 2xx answer is stored; any other answer is a failure.
class RfSynchFileDowloader : public platform::EventDispatcher {
    Q_OBJECT
public:
    static inline const QString DOWNLOAD_INIT = QStringLiteral("DOWNLOAD_INIT");
    static inline const QString DOWNLOAD_PROGRESS = QStringLiteral("DOWNLOAD_PROGRESS");
    static inline const QString DOWNLOAD_COMPLETED = QStringLiteral("DOWNLOAD_COMPLETED");

    // Cache policies, compared with RfSynchFile::downloadCachePolicy. Besides
    // these, 1 downloads always and a larger value downloads when the local
    // copy is older than that many milliseconds.
    static constexpr double DCACHE_RESET = -3; // and below: delete the local copy, then download
    static constexpr double DCACHE_ALWAYS = -2;
    static constexpr double DCACHE_IFNOTSESSION = -1; // once per run of the app
    static constexpr double DCACHE_IFNOTEXIST = 0;

    // `tmo` is the idle time-out in ms; -1 takes RfConfig::defaultTmo.
    explicit RfSynchFileDowloader(double tmo = -1, QObject *parent = nullptr);
    ~RfSynchFileDowloader() override;

    void download(const RfSynchFilePtr &file);
    // Stops the work at once, without an event.
    void dispose();

    // Whether a downloader stored the file's address successfully in this run.
    static bool isInSession(const RfSynchFile &file);

    double timeout() const { return m_tmo; }

protected:
    // Starts the transfer of m_file into its temporary file.
    virtual void startTransfer();
    // Drops the transfer and the writer; no event.
    virtual void stop();
    // Ends the download: a successful one moves the transfer file onto the
    // local copy first; then the status is set and DOWNLOAD_COMPLETED fired.
    void finish(bool ok);
    // The file the transfer writes: the record's temporary file.
    virtual QString transferFile() const { return m_file->localPathTemp(); }
    // Whether the transfer file of an unfinished download stays, for a later
    // attempt to resume.
    virtual bool keepsPartial() const { return false; }
    // Whether a complete answer of that status may become the local copy;
    // logs the status of one that may not.
    bool acceptable(int httpStatus) const;
    void fire(const QString &type);

    RfSynchFilePtr m_file;

private:
    void onCallProgress(platform::ProgressEvent &e);
    void onCallCompleted(WebCallEvent &e);
    void onWritten(qint64 pending);
    void onWriteError();
    bool wanted();

    double m_tmo;
    platform::AsyncChild<WebCall> m_call{this};
    std::unique_ptr<platform::AsyncFileWriter> m_writer;
    bool m_active = false;

    static inline QSet<QString> s_session;
};
