/*
 * Runs one network request at a time and turns its reply into signals. start() checks the address,
 * sends the request and connects the reply; body pieces gather in m_body until onFinished() has
 * them checked as a whole and emits the outcome. Any signal may lead a receiver to stop, restart
 * or delete the object, so m_generation, raised whenever a transfer ends, tells code that resumes
 * after a signal or a timer whether its transfer is still current.
 */
#include "platform/net/UrlTransfer.h"

#include "platform/net/LoadPolicy.h"
#include "platform/net/NetworkAccess.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <utility>

namespace platform {

UrlTransfer::UrlTransfer(QObject *parent) : QObject(parent) {}

UrlTransfer::~UrlTransfer()
{
    release();
}

void UrlTransfer::start(const UrlRequest &request)
{
    // Comes before the generation is copied, since stop() raises it; the copy then stands for this
    // transfer alone.
    stop();
    m_running = true;
    const quint64 generation = m_generation;
    const QUrl url = LoadPolicy::resolve(request.url);
    const QString refusal = LoadPolicy::refusal(url);
    if (!refusal.isNull()) {
        // Delivered on a later turn; a stop() or start() before then changes the generation and
        // silences it.
        QTimer::singleShot(0, this, [this, generation, refusal] {
            if (generation != m_generation)
                return;
            m_running = false;
            emit securityError(refusal);
        });
        return;
    }

    QNetworkRequest networkRequest(url);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    if (!request.contentType.isNull())
        networkRequest.setRawHeader("Content-Type", request.contentType.toUtf8());
    // Through the shared sender: an unencoded body whose length is checked,
    // and one request on the wire per load.
    const QByteArray method = request.method.toUpper().toLatin1();
    m_reply = NetworkAccess::send(networkRequest, method,
                                  request.data.isNull() ? std::nullopt : std::optional<QByteArray>(request.data));

    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { takeStatus(); });
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        if (announceOpen())
            m_body += m_reply->readAll();
    });
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 loaded, qint64 total) {
        if (announceOpen())
            emit progress(loaded, total < 0 ? 0 : total);
    });
    connect(m_reply, &QNetworkReply::finished, this, &UrlTransfer::onFinished);
    // Announces the opening even if the reply has reported nothing by then; when it has, m_opened
    // makes this call do nothing.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation)
            announceOpen();
    });
}

void UrlTransfer::stop()
{
    ++m_generation;
    m_running = false;
    release();
}

bool UrlTransfer::announceOpen()
{
    // The flag is set before the signal goes out, so a nested call does not announce again.
    if (std::exchange(m_opened, true))
        return true;
    const QPointer<UrlTransfer> self(this);
    const quint64 generation = m_generation;
    emit opened();
    // The pointer is tested first, because m_generation cannot be read once a receiver has deleted
    // the object.
    return self && generation == m_generation;
}

bool UrlTransfer::takeStatus()
{
    if (!announceOpen())
        return false;
    if (m_statusSent)
        return true;
    const QVariant code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status yet: m_statusSent stays false, so a later call looks again, and the transfer goes
    // on.
    if (!code.isValid())
        return true;
    m_statusSent = true;
    const QPointer<UrlTransfer> self(this);
    const quint64 generation = m_generation;
    emit httpStatus(code.toInt());
    return self && generation == m_generation;
}

void UrlTransfer::onFinished()
{
    if (!takeStatus())
        return;
    // Collects what is left unread in the reply before the body is judged as a whole.
    if (m_reply->isOpen())
        m_body += m_reply->readAll();
    QString why;
    const std::optional<QByteArray> whole = NetworkAccess::wholeBody(*m_reply, m_body, &why);
    const bool done = whole.has_value();
    const QNetworkReply::NetworkError error = m_reply->error();
    // A body refused without a transfer error (cut, damaged, in a coding
    // that is not read) has only the decoder's reason.
    const QString text = why.isEmpty() ? m_reply->errorString() : why;
    const QByteArray body = done ? *whole : QByteArray();
    m_body.clear();
    // The transfer is closed before its last signal, so a receiver may call start() or delete this
    // object. What the signals need is already held in locals, because release() lets go of the
    // reply.
    ++m_generation;
    m_running = false;
    release();
    if (done)
        emit completed(body);
    else if (error == QNetworkReply::SslHandshakeFailedError || error == QNetworkReply::InsecureRedirectError)
        emit securityError(text);
    else
        emit ioError(text);
}

void UrlTransfer::release()
{
    // The member is null before the reply is handed over, and the flags are cleared so that the
    // next transfer announces its own opening and status.
    NetworkAccess::discard(std::exchange(m_reply, nullptr), this);
    m_body.clear();
    m_opened = false;
    m_statusSent = false;
}

} // namespace platform

#include "moc_UrlTransfer.cpp"
