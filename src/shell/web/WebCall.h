#pragma once

#include "web/IWebCallResult.h"

#include "platform/events/EventDispatcher.h"

#include <QByteArray>
#include <QDomDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <optional>

class QNetworkReply;

// One HTTP request on the process-wide client. A call is made for an address,
// given optional settings, and started by one of the send operations; each
// send ends in exactly one WebCallEvent::LOAD_COMPLETED, however the transfer
// ends, unless a later send or dispose() abandons it first. Progress of the
// transfer is fired again as platform::ProgressEvent::PROGRESS.
//
// Variables (query strings and form bodies) are QJsonObjects of texts, or of
// values with a text form; null stands for "".
class WebCall : public platform::EventDispatcher, public IWebCallResult {
    Q_OBJECT
    Q_INTERFACES(IWebCallResult)
public:
    static inline const QString REQUEST_TYPE_VARIABLES = QStringLiteral("VARIABLES");
    static inline const QString REQUEST_TYPE_TEXT = QStringLiteral("TEXT");
    static inline const QString REQUEST_TYPE_XML = QStringLiteral("XML");
    static inline const QString REQUEST_TYPE_JSON = QStringLiteral("JSON");
    static inline const QString REQUEST_TYPE_BINARY = QStringLiteral("BINARY");
    // The RESPONSE_TYPE_ constants come with IWebCallResult.

    // Non-empty `getVariables` are appended to `url` after "?", or after "&"
    // when `url` holds a "?" already.
    explicit WebCall(const QString &url, const QJsonObject &getVariables = {}, QObject *parent = nullptr);
    ~WebCall() override;

    // Send operations. A null body (an invalid QVariant, a null text or bytes,
    // a JSON null) sends no body. Bodies by kind: VARIABLES a QJsonObject (or
    // QVariantMap; a text is sent as it stands), TEXT and XML a text, JSON any
    // JSON value, BINARY bytes. An empty kind means VARIABLES / TEXT.
    void doGet(const QJsonObject &getData = {}, const QString &responseType = RESPONSE_TYPE_TEXT,
               const QVariant &eventData = {});
    void doPost(const QVariant &postData, const QString &requestType = REQUEST_TYPE_VARIABLES,
                const QString &responseType = RESPONSE_TYPE_TEXT, const QVariant &eventData = {});
    void doPostVariables(const QJsonObject &postData, const QString &responseType = RESPONSE_TYPE_TEXT,
                         const QVariant &eventData = {});
    void doPostText(const QString &postData, const QString &responseType = RESPONSE_TYPE_TEXT,
                    const QVariant &eventData = {});
    void doPostXML(const QString &postData, const QString &responseType = RESPONSE_TYPE_TEXT,
                   const QVariant &eventData = {});
    void doPostXML(const QDomDocument &postData, const QString &responseType = RESPONSE_TYPE_TEXT,
                   const QVariant &eventData = {});
    void doPostJSON(const QJsonValue &postData, const QString &responseType = RESPONSE_TYPE_TEXT,
                    const QVariant &eventData = {});
    void doPostBinary(const QByteArray &postData, const QString &responseType = RESPONSE_TYPE_TEXT,
                      const QVariant &eventData = {});
    void doDelete(const QVariant &postData, const QString &requestType = REQUEST_TYPE_VARIABLES,
                  const QString &responseType = RESPONSE_TYPE_TEXT, const QVariant &eventData = {});
    void doPut(const QVariant &postData, const QString &requestType = REQUEST_TYPE_VARIABLES,
               const QString &responseType = RESPONSE_TYPE_TEXT, const QVariant &eventData = {});

    // Abandons the transfer in flight without an event and resets the state of
    // the last send; with `clearEvents` it also removes every listener
    // registered on the call. Address, method and settings stay.
    void dispose(bool clearEvents = true);

    const QString &Url() const { return m_url; }
    const QString &method() const { return m_method; }
    const QString &RequestType() const { return m_requestType; }
    const QString &ResponseType() const override { return m_responseType; }
    bool Success() const override { return m_success; }
    const QVariant &EventData() const { return m_eventData; }
    // Why the last send did not complete (an error name, a time-out, a cut
    // body; never the address); null otherwise.
    const QString &failure() const { return m_failure; }
    // The last HTTP status report; none before the answer's head arrived.
    const std::optional<StatusReport> &statusReport() const { return m_status; }

    // Settings, kept across sends and dispose().
    double timeout() const { return m_timeout; } // idle time-out in ms; <= 0 leaves the client's default
    void setTimeout(double ms) { m_timeout = ms; }
    int followRedirects() const { return m_followRedirects; } // -1 client default, 0 off, > 0 on
    void setFollowRedirects(int follow) { m_followRedirects = follow; }
    bool disableCache() const { return m_disableCache; }
    void setDisableCache(bool disable) { m_disableCache = disable; }
    const QString &contentType() const { return m_contentType; } // null: the body kind's own
    void setContentType(const QString &type) { m_contentType = type; }
    const QMap<QString, QString> &headers() const { return m_headers; }
    void setHeaders(const QMap<QString, QString> &headers) { m_headers = headers; }
    void setHeader(const QString &name, const QString &value) { m_headers.insert(name, value); }
    int encripted() const { return m_encripted; }
    void setEncripted(int level) { m_encripted = level; }

    // The body readers (IWebCallResult).
    QVariant Response() const override;
    QString ResponseAsText() const override;
    QDomDocument ResponseAsXML(QString *errorMessage = nullptr) const override;
    QJsonValue ResponseAsJSON() const override;
    QByteArray ResponseAsBinary() const override;

    // The application/x-www-form-urlencoded text of `variables`: names and
    // values percent-encoded, pairs joined by "&".
    static QString variablesText(const QJsonObject &variables);
    // The pairs of `variables` joined by "&", values percent-encoded, names
    // too when `encodeNames`.
    static QString formText(const QJsonObject &variables, bool encodeNames);

private:
    void send(const QString &method, const QVariant &body, const QString &requestType, const QString &responseType,
              const QVariant &eventData, const QJsonObject &getData = {});
    void releaseTransfer();
    void takeStatus();
    void onFinished();
    void onIdle();

    QString m_url;
    QString m_method = QStringLiteral("");
    QString m_requestType = REQUEST_TYPE_VARIABLES;
    QString m_responseType = RESPONSE_TYPE_TEXT;
    bool m_success = false;
    QVariant m_eventData;
    std::optional<StatusReport> m_status;
    QByteArray m_body;

    double m_timeout = 15000;
    int m_followRedirects = -1;
    bool m_disableCache = false;
    QString m_contentType;
    QMap<QString, QString> m_headers;
    int m_encripted = 0;

    QString m_failure;

    QNetworkReply *m_reply = nullptr;
    // Idle time-out of the transfer in flight: restarted by every sign of it.
    QTimer m_idle;
    bool m_timedOut = false;
};
