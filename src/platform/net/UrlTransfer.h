#pragma once

#include "platform/net/UrlRequest.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QNetworkReply;

namespace platform {

// One transfer of an address's bytes on the process-wide HTTP client (its
// idle time-out and proxy rules apply), for the loaders of the UI kit. The
// address is read through LoadPolicy: a refused address gives
// securityError without any transfer.
//
// Every signal comes from the event loop, never from inside start(), so
// receivers connected right after start() hear all of them. `opened` comes
// first; then progress and httpStatus; then exactly one of completed,
// ioError or securityError, after which the transfer is over. A transfer
// completes when a whole HTTP answer arrived, whatever its status (a 404
// with its body completes, its status announced first).
class UrlTransfer : public QObject {
    Q_OBJECT
public:
    explicit UrlTransfer(QObject *parent = nullptr);
    ~UrlTransfer() override;

    // Starts a transfer, abandoning one in flight without further signals.
    void start(const UrlRequest &request);
    // Abandons the transfer in flight; no further signals.
    void stop();
    bool isRunning() const { return m_running; }

signals:
    void opened();
    // `total` is 0 while no total was announced.
    void progress(qint64 loaded, qint64 total);
    void httpStatus(int status);
    void completed(const QByteArray &body);
    void ioError(const QString &text);
    void securityError(const QString &text);

private:
    // Each announces once per transfer and says whether the transfer goes on
    // (the receivers may have stopped or deleted it).
    bool announceOpen();
    bool takeStatus();
    void onFinished();
    void release();

    QNetworkReply *m_reply = nullptr;
    QByteArray m_body;
    quint64 m_generation = 0;
    bool m_running = false;
    bool m_opened = false;
    bool m_statusSent = false;
};

} // namespace platform
