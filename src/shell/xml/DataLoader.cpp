/*
 * Runs one WebCall at a time: load() replaces the call, onCompleted() records its outcome and
 * passes it on as a DataLoaderEvent, and the getters read the answer from the call, which is
 * therefore kept after completion. Subclasses change how a body is sent through contentType() and
 * encodeBody().
 */
#include "xml/DataLoader.h"

#include "event/WebCallEvent.h"
#include "web/WebCall.h"
#include "xml/DataLoaderEvent.h"

DataLoader::DataLoader(QObject *parent) : platform::EventDispatcher(parent) {}

DataLoader::~DataLoader() = default;

void DataLoader::load(const QString &url, const QJsonObject &variables, const QVariant &body)
{
    // Clears m_success too, so the getters give null while the new call is under way.
    dispose();
    QString address = url;
    if (!variables.isEmpty())
        address += (address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + WebCall::formText(variables, false);

    m_call.reset(new WebCall(address));
    m_call->addEventListener(WebCallEvent::LOAD_COMPLETED, this, &DataLoader::onCompleted);
    if (!body.isValid() || body.isNull()) {
        m_call->doGet({}, WebCall::RESPONSE_TYPE_BINARY);
        return;
    }
    const QString type = contentType();
    m_call->setContentType(type);
    m_call->doPostBinary(encodeBody(body), WebCall::RESPONSE_TYPE_BINARY);
}

void DataLoader::dispose()
{
    m_call.reset();
    m_success = false;
}

QByteArray DataLoader::getData() const
{
    return m_success && m_call ? m_call->ResponseAsBinary() : QByteArray();
}

QString DataLoader::getText() const
{
    return m_success && m_call ? m_call->ResponseAsText() : QString();
}

QString DataLoader::contentType() const
{
    return QStringLiteral("application/octet-stream");
}

QByteArray DataLoader::encodeBody(const QVariant &body) const
{
    return body.toByteArray();
}

void DataLoader::onCompleted(WebCallEvent &event)
{
    // Set before dispatching, because listeners read isSuccess() and the getters during the event.
    // They may also start another load there, so nothing follows the dispatch.
    m_success = event.Success();
    DataLoaderEvent done(DataLoaderEvent::LOAD_COMPLETED, this);
    dispatchEvent(done);
}
