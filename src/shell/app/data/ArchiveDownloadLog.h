#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class CustomEvent;
class RfQueueDownload;

// Tells the operator's log how one content-archive download goes: started
// (the address without its query, which may carry identifying values), the
// size once the server announces it, the share done at most once a second,
// and the bytes and time when it is complete (with what moved after a resume). A failure is logged by the
// one who started the download. Holds the share done for the spinner.
class ArchiveDownloadLog : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 PROGRESS_INTERVAL_MS = 1000;

    ArchiveDownloadLog(RfQueueDownload &queue, const QString &address, QObject *parent = nullptr);
    ~ArchiveDownloadLog() override;

    // The share received, 0 to 1; 0 while the size is unknown.
    double progress() const { return m_progress; }
    // Stops listening; nothing more is logged.
    void dispose();

private:
    void onProgress(CustomEvent &event);
    void onCompleted(CustomEvent &event);

    QPointer<RfQueueDownload> m_queue;
    QElapsedTimer m_started;
    qint64 m_lastLine = -PROGRESS_INTERVAL_MS;
    bool m_sizeLogged = false;
    double m_progress = 0;
};
