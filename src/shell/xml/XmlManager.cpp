/*
 * Runs one POST of an XML text and turns its outcome into a single event. The constructor prepares
 * the loader and its listeners, and start() sets it going. Whichever end comes first, its handler
 * stops listening, stores and traces the result, and announces last, so listeners find the getters
 * already filled.
 */
#include "xml/XmlManager.h"

#include "clips/ConsoleWindows.h"
#include "clips/ContentUrlLoader.h"
#include "clips/Loading.h"
#include "events/ContentUrlLoaderEvent.h"
#include "events/XmlManagerEvent.h"

#include "platform/Log.h"

namespace {

platform::UrlRequest xmlPost(const QString &address, const QString &xml)
{
    platform::UrlRequest request;
    request.url = address;
    request.method = QStringLiteral("POST");
    request.contentType = QStringLiteral("text/xml");
    // A null text leaves the request without data; an empty one that is not null still sets it.
    if (!xml.isNull())
        request.data = xml.toUtf8();
    return request;
}

// The XML text of a well-formed document; other texts as they stand.
QString xmlText(const QString &text)
{
    QDomDocument doc;
    if (text.isEmpty() || !doc.setContent(text))
        return text.isNull() ? QStringLiteral("") : text;
    // The trace shows the document written anew with indentation, not the exact text sent.
    return doc.toString();
}

} // namespace

XmlManager::XmlManager(const QString &uri_xml, const QString &send_xml, bool lStart, Loading *loading,
                       BlackBoardPtr blackboard, QObject *parent)
    : platform::EventDispatcher(parent), m_uri(uri_xml), m_send(send_xml), m_loading(loading),
      m_blackboard(std::move(blackboard)),
      m_loader(new ContentUrlLoader(xmlPost(uri_xml, send_xml), false, ContentUrlLoader::TEXT, this))
{
    m_loader->addEventListener(ContentUrlLoaderEvent::COMPLETE, this, &XmlManager::onComplete);
    m_loader->addEventListener(ContentUrlLoaderEvent::IO_ERROR, this, &XmlManager::onIoError);
    m_loader->addEventListener(ContentUrlLoaderEvent::SECURITY_ERROR, this, &XmlManager::onSecurity);
    if (m_loading)
        m_loader->addEventListener(ContentUrlLoaderEvent::PROGRESS, this, &XmlManager::onProgress);
    // Debug mode can only be set after construction, so to have the sending traced and numbered,
    // pass false here, then call setDebug(true) and start().
    if (lStart)
        start();
}

XmlManager::~XmlManager() = default;

void XmlManager::start()
{
    // Also keeps a second call from taking another debug number.
    if (m_loader->isStarted())
        return;
    if (m_debug) {
        // The first traced exchange gets 0, and debugcount() then gives 1.
        m_debugnumber = s_debugcount++;
        ConsoleWindows::trace(QStringLiteral("Invio numero: ") + QString::number(m_debugnumber)
                              + QStringLiteral("\nInvio a:\n") + m_uri + QStringLiteral("\n\nQuesto xml:\n")
                              + xmlText(m_send));
    }
    m_loader->start();
}

void XmlManager::dispose()
{
    // Listeners go first, so nothing the loader fires while being disposed reaches the handlers.
    stopListening();
    m_loader->dispose();
}

void XmlManager::onProgress(ContentUrlLoaderEvent &event)
{
    const BlackBoardPtr &board = event.getBlackBoard();
    // The indicator may be deleted during the transfer, which makes the QPointer null.
    if (!m_loading)
        return;
    m_loading->updatePercent(board->get(QStringLiteral("bytesLoaded")).toLongLong(),
                             board->get(QStringLiteral("bytesTotal")).toLongLong());
    if (m_loading->getPercent() >= 100)
        m_loader->removeEventListener(ContentUrlLoaderEvent::PROGRESS, this, &XmlManager::onProgress);
}

void XmlManager::onComplete(ContentUrlLoaderEvent &event)
{
    stopListening();
    // Kept before parsing: after an error over malformed XML, getData() still gives the text while
    // getXml() stays null.
    m_dataloaded = event.getBlackBoard()->get(QStringLiteral("data")).toString();
    QDomDocument reply;
    QString problem;
    int line = 0, column = 0;
    if (!reply.setContent(m_dataloaded, &problem, &line, &column)) {
        // The last two texts are filled in by one call, so a "%4" within the parser's message is
        // not taken for a placeholder.
        traceReception(QStringLiteral("Xml non valido (riga %1, colonna %2): %3\nRicevo:\n%4")
                           .arg(line)
                           .arg(column)
                           .arg(problem, m_dataloaded));
        platform::Log::line(QStringLiteral("errore caricamento file ") + platform::Log::address(m_uri));
        announce(XmlManagerEvent::ERROR);
        return;
    }
    m_xml = reply;
    traceReception(QStringLiteral("Ricevo:\n") + m_xml.toString());
    announce(XmlManagerEvent::READY);
}

void XmlManager::onIoError(ContentUrlLoaderEvent &)
{
    stopListening();
    traceReception(QStringLiteral("Errore in ricezione!"));
    platform::Log::line(QStringLiteral("errore caricamento file ") + platform::Log::address(m_uri));
    announce(XmlManagerEvent::ERROR);
}

// Unlike an I/O error, this leaves no line in the log.
void XmlManager::onSecurity(ContentUrlLoaderEvent &)
{
    stopListening();
    traceReception(QStringLiteral("Security error!"));
    announce(XmlManagerEvent::ERROR);
}

void XmlManager::traceReception(const QString &what) const
{
    if (m_debug)
        ConsoleWindows::trace(QStringLiteral("Ricezione relativa al numero: ") + QString::number(m_debugnumber)
                              + QLatin1Char('\n') + what);
}

void XmlManager::stopListening()
{
    m_loader->removeEventListenersOf(this);
}

void XmlManager::announce(const QString &type)
{
    // Carries the blackboard given to the constructor, not the one of the loader's event.
    XmlManagerEvent event(type, this, m_blackboard);
    dispatchEvent(event);
}
