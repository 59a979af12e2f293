/*
 * Sends one HTTP request at a time and keeps its outcome for the body readers. doGet, doPost and
 * their variants lead to send(), which first drops the previous call and its results, then builds
 * address, headers and body and starts the reply. The reply's signals record the status, restart
 * the idle timer and at last run onFinished(), which stores the body or the reason of failure,
 * releases the reply and fires LOAD_COMPLETED. The readers depend on m_success: until a send
 * completes, and again after dispose(), they give null values.
 */
#include "web/WebCall.h"

#include "Int21h.h"
#include "JSON2.h"
#include "event/WebCallEvent.h"

#include "platform/events/ProgressEvent.h"
#include "platform/net/NetworkAccess.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Percent-encoding of a URI component: letters, digits and - _ . ! ~ * ' ( )
// stay, every other character becomes the escapes of its UTF-8 bytes.
QString encodeURIComponent(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding("!~*'()"));
}

// The text form of a variable's value; "" for null.
QString valueText(const QJsonValue &value)
{
    const QString text = Int21h::textOf(value);
    return text.isNull() ? QStringLiteral("") : text;
}

QJsonObject variablesOf(const QVariant &body)
{
    if (body.metaType() == QMetaType::fromType<QJsonValue>())
        return body.toJsonValue().toObject();
    if (body.metaType() == QMetaType::fromType<QVariantMap>())
        return QJsonObject::fromVariantMap(body.toMap());
    return body.toJsonObject();
}

// A JSON null wrapped in a QVariant is a valid variant and not null to isNull(), so it needs its
// own test. Because of it, doPostJSON(QJsonValue::Null) sends no body at all instead of the text
// "null".
bool isNullBody(const QVariant &body)
{
    if (!body.isValid() || body.isNull())
        return true;
    return body.metaType() == QMetaType::fromType<QJsonValue>() && body.toJsonValue().isNull();
}

const QString CONTENT_VARIABLES = QStringLiteral("application/x-www-form-urlencoded;charset=utf-8");
const QString CONTENT_TEXT = QStringLiteral("text/plain;charset=utf-8");
const QString CONTENT_XML = QStringLiteral("text/xml;charset=utf-8");
const QString CONTENT_JSON = QStringLiteral("application/json;charset=utf-8");
const QString CONTENT_BINARY = QStringLiteral("application/octet-stream");

} // namespace

WebCall::WebCall(const QString &url, const QJsonObject &getVariables, QObject *parent)
    : platform::EventDispatcher(parent), m_url(url)
{
    m_idle.setSingleShot(true);
    m_idle.setTimerType(Qt::PreciseTimer);
    connect(&m_idle, &QTimer::timeout, this, &WebCall::onIdle);
    // With {"y": "2"}, an address ending in "p?x=1" becomes "p?x=1&y=2" and one ending in "p"
    // becomes "p?y=2". These variables are part of m_url from then on and go with every send.
    const QString query = variablesText(getVariables);
    if (!query.isEmpty())
        m_url += (m_url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + query;
}

WebCall::~WebCall()
{
    releaseTransfer();
}

QString WebCall::variablesText(const QJsonObject &variables)
{
    return formText(variables, true);
}

QString WebCall::formText(const QJsonObject &variables, bool encodeNames)
{
    QStringList pairs;
    // QJsonObject keeps its names sorted, so the pairs follow name order and not the order of
    // insertion.
    for (auto it = variables.begin(); it != variables.end(); ++it)
        pairs.append((encodeNames ? encodeURIComponent(it.key()) : it.key()) + QLatin1Char('=')
                     + encodeURIComponent(valueText(it.value())));
    return pairs.join(QLatin1Char('&'));
}

void WebCall::doGet(const QJsonObject &getData, const QString &responseType, const QVariant &eventData)
{
    send(QStringLiteral("GET"), {}, {}, responseType, eventData, getData);
}

void WebCall::doPost(const QVariant &postData, const QString &requestType, const QString &responseType,
                     const QVariant &eventData)
{
    send(QStringLiteral("POST"), postData, requestType, responseType, eventData);
}

void WebCall::doPostVariables(const QJsonObject &postData, const QString &responseType, const QVariant &eventData)
{
    doPost(postData, REQUEST_TYPE_VARIABLES, responseType, eventData);
}

void WebCall::doPostText(const QString &postData, const QString &responseType, const QVariant &eventData)
{
    // A null text becomes an invalid variant and sends no body, while "" sends an empty body with
    // its Content-Type. The XML and binary variants keep the same distinction.
    doPost(postData.isNull() ? QVariant() : QVariant(postData), REQUEST_TYPE_TEXT, responseType, eventData);
}

void WebCall::doPostXML(const QString &postData, const QString &responseType, const QVariant &eventData)
{
    doPost(postData.isNull() ? QVariant() : QVariant(postData), REQUEST_TYPE_XML, responseType, eventData);
}

void WebCall::doPostXML(const QDomDocument &postData, const QString &responseType, const QVariant &eventData)
{
    doPost(postData.isNull() ? QVariant() : QVariant(postData.toString()), REQUEST_TYPE_XML, responseType,
           eventData);
}

void WebCall::doPostJSON(const QJsonValue &postData, const QString &responseType, const QVariant &eventData)
{
    doPost(QVariant::fromValue(postData), REQUEST_TYPE_JSON, responseType, eventData);
}

void WebCall::doPostBinary(const QByteArray &postData, const QString &responseType, const QVariant &eventData)
{
    doPost(postData.isNull() ? QVariant() : QVariant(postData), REQUEST_TYPE_BINARY, responseType, eventData);
}

void WebCall::doDelete(const QVariant &postData, const QString &requestType, const QString &responseType,
                       const QVariant &eventData)
{
    send(QStringLiteral("DELETE"), postData, requestType, responseType, eventData);
}

void WebCall::doPut(const QVariant &postData, const QString &requestType, const QString &responseType,
                    const QVariant &eventData)
{
    send(QStringLiteral("PUT"), postData, requestType, responseType, eventData);
}

void WebCall::send(const QString &method, const QVariant &body, const QString &requestType,
                   const QString &responseType, const QVariant &eventData, const QJsonObject &getData)
{
    // Must come before the fields below are set, since dispose() resets event data, kinds and
    // status. A call in flight ends here without an event; the listeners stay.
    dispose(false);
    m_method = method;

    // The separator becomes part of m_url and stays there, but the variables go only into this
    // request's address. Thus "p?x=1" turns into "p?x=1&" on the first such GET, and the next one
    // adds no further "&".
    const bool withQuery = method == QLatin1String("GET") && !getData.isEmpty();
    if (withQuery) {
        if (!m_url.contains(QLatin1Char('?')))
            m_url += QLatin1Char('?');
        else if (!m_url.endsWith(QLatin1Char('&')))
            m_url += QLatin1Char('&');
    }
    const QString address = withQuery ? m_url + variablesText(getData) : m_url;

    QNetworkRequest request(QUrl(address, QUrl::TolerantMode));
    // The cap keeps 2 * idleMs within int: a timeout of 3000000000 becomes 1073741823, and its
    // double, 2147483646, still fits. At 0 or below neither timer is set.
    const int idleMs = m_timeout > 0 ? int(std::min<double>(m_timeout, std::numeric_limits<int>::max() / 2)) : 0;
    // The client's own idle timer is coarse and may fire early; the call
    // keeps a precise one and only holds the client's off beyond it.
    if (idleMs > 0)
        request.setTransferTimeout(2 * idleMs);
    // Three settings: below 0 sets no policy, 0 leaves a redirect answer unfollowed, and above 0
    // follows redirects except from https to http.
    if (m_followRedirects >= 0)
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             m_followRedirects > 0 ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                   : QNetworkRequest::ManualRedirectPolicy);
    if (m_disableCache)
        request.setRawHeader("Cache-Control", "no-cache");

    m_eventData = eventData;
    m_responseType = responseType.isEmpty() ? RESPONSE_TYPE_TEXT : responseType;

    std::optional<QByteArray> payload;
    if (method != QLatin1String("GET")) {
        m_requestType = requestType.isEmpty() ? REQUEST_TYPE_VARIABLES : requestType;
        if (!isNullBody(body)) {
            QString kindType;
            if (m_requestType == REQUEST_TYPE_VARIABLES) {
                kindType = CONTENT_VARIABLES;
                if (body.metaType() == QMetaType::fromType<QString>()) {
                    // Text is taken as already encoded and goes out unchanged.
                    payload = body.toString().toUtf8();
                } else {
                    // Names go as they stand; values are percent-encoded.
                    payload = formText(variablesOf(body), false).toUtf8();
                }
            } else if (m_requestType == REQUEST_TYPE_TEXT || m_requestType == REQUEST_TYPE_XML) {
                kindType = m_requestType == REQUEST_TYPE_TEXT ? CONTENT_TEXT : CONTENT_XML;
                payload = body.metaType() == QMetaType::fromType<QByteArray>() ? body.toByteArray()
                                                                                : body.toString().toUtf8();
            } else if (m_requestType == REQUEST_TYPE_JSON) {
                kindType = CONTENT_JSON;
                payload = JSON2::stringifyUtf8(QJsonValue::fromVariant(body));
            } else if (m_requestType == REQUEST_TYPE_BINARY) {
                kindType = CONTENT_BINARY;
                payload = body.toByteArray();
            }
            // A request type that matches no branch leaves kindType null and payload unset, so the
            // request goes without a body. A content type set on the call takes precedence over
            // that of the kind.
            if (!kindType.isNull() && m_contentType.isNull())
                request.setRawHeader("Content-Type", kindType.toUtf8());
        }
    }
    if (!m_contentType.isNull())
        request.setRawHeader("Content-Type", m_contentType.toUtf8());
    // These come last because setRawHeader replaces an earlier value, so an entry here wins over
    // the Cache-Control and Content-Type set above.
    for (auto it = m_headers.begin(); it != m_headers.end(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());

    // Methods other than GET go as custom verbs, which keeps the client from
    // adding a content type of its own to a POST without one.
    m_reply = platform::NetworkAccess::send(request, method.toLatin1(), payload);

    connect(m_reply, &QNetworkReply::finished, this, &WebCall::onFinished);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &WebCall::takeStatus);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 loaded, qint64 total) {
        platform::ProgressEvent e(platform::ProgressEvent::PROGRESS, loaded, total);
        dispatchEvent(e);
    });
    if (idleMs > 0) {
        m_idle.start(idleMs);
        // start() without an argument reuses idleMs. The timeout measures silence, not duration:
        // at 5000 ms, a reply that brings data every 4000 ms keeps running however long it takes.
        const auto restart = [this] { m_idle.start(); };
        connect(m_reply, &QNetworkReply::metaDataChanged, this, restart);
        connect(m_reply, &QNetworkReply::readyRead, this, restart);
        connect(m_reply, &QNetworkReply::downloadProgress, this, restart);
        connect(m_reply, &QNetworkReply::uploadProgress, this, restart);
    }
}

void WebCall::onIdle()
{
    if (!m_reply)
        return;
    // Set before abort(), which can run onFinished() before it returns; that needs the flag to
    // report a timeout and to refuse the partial body.
    m_timedOut = true;
    m_reply->abort(); // finishes the reply, as a failure
}

void WebCall::takeStatus()
{
    if (!m_reply)
        return;
    const QVariant code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!code.isValid())
        return;
    StatusReport report;
    report.status = code.toInt();
    for (const auto &[name, value] : m_reply->rawHeaderPairs())
        report.headers.append({QString::fromLatin1(name), QString::fromLatin1(value)});
    m_status = std::move(report);
}

void WebCall::onFinished()
{
    if (!m_reply)
        return;
    takeStatus();
    const QByteArray raw = m_reply->isOpen() ? m_reply->readAll() : QByteArray();
    QString why;
    const std::optional<QByteArray> body =
        m_timedOut ? std::nullopt : platform::NetworkAccess::wholeBody(*m_reply, raw, &why);
    m_success = body.has_value();
    m_body = m_success ? *body : QByteArray();
    // The reason is settled before releaseTransfer(), which clears m_timedOut.
    if (!m_success)
        m_failure = m_timedOut ? QStringLiteral("no data for %1 ms").arg(m_idle.interval()) : why;
    // Released before the event, so that a listener which sends again does not have its new reply
    // discarded here.
    releaseTransfer();
    WebCallEvent event(WebCallEvent::LOAD_COMPLETED, this, m_eventData, m_status);
    dispatchEvent(event);
}

void WebCall::releaseTransfer()
{
    m_idle.stop();
    m_timedOut = false;
    if (!m_reply)
        return;
    platform::NetworkAccess::discard(std::exchange(m_reply, nullptr), this);
}

// Clears the results but not the address, headers, timeout or content type, so the call can be
// used again. send() passes false to keep the listeners.
void WebCall::dispose(bool clearEvents)
{
    if (clearEvents)
        removeAllEventListeners();
    releaseTransfer();
    m_responseType = RESPONSE_TYPE_TEXT;
    m_requestType = REQUEST_TYPE_VARIABLES;
    m_success = false;
    m_failure = QString();
    m_eventData = QVariant();
    m_status.reset();
    m_body = QByteArray();
}

QVariant WebCall::Response() const
{
    if (!m_success)
        return {};
    if (m_responseType == RESPONSE_TYPE_BINARY)
        return m_body;
    return ResponseAsText();
}

QString WebCall::ResponseAsText() const
{
    if (!m_success)
        return {};
    // An empty body gives "", so a null string tells a failed call from an empty answer.
    if (m_body.isEmpty())
        return QStringLiteral("");
    return QString::fromUtf8(m_body);
}

QDomDocument WebCall::ResponseAsXML(QString *errorMessage) const
{
    QDomDocument doc;
    if (!m_success)
        return doc;
    // A fresh document is returned on failure, since doc may hold what was parsed before the
    // error.
    if (!doc.setContent(ResponseAsText(), errorMessage))
        return QDomDocument();
    return doc;
}

QJsonValue WebCall::ResponseAsJSON() const
{
    if (!m_success)
        return QJsonValue::Null;
    return JSON2::parse(ResponseAsText());
}

QByteArray WebCall::ResponseAsBinary() const
{
    if (!m_success || m_responseType != RESPONSE_TYPE_BINARY)
        return {};
    // A completed but empty answer must be non-null, as null stands for no success or another
    // response kind.
    return m_body.isNull() ? QByteArray("") : m_body;
}
