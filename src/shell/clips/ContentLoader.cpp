/*
 * Fetches a picture through a UrlTransfer, decodes the finished body and shows it as a child
 * bitmap. Steps before completion are relayed as events by LoaderSteps, while onCompleted()
 * decodes the body and announces either the failure or "init" and "complete". The connections are
 * made in the constructor before the transfer can start.
 */
#include "clips/ContentLoader.h"

#include "clips/LoaderSteps.h"
#include "events/ContentLoaderEvent.h"

#include "platform/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/net/CrossDomainPolicy.h"
#include "platform/net/UrlTransfer.h"

#include <QBuffer>
#include <QImageReader>
#include <QUrl>

ContentLoader::ContentLoader(const QString &uri_load, bool lStartNow, const std::optional<LoaderContext> &context,
                             QObject *parent)
    : platform::DisplayContainer(parent), m_uri(uri_load), m_context(context), m_transfer(new platform::UrlTransfer(this))
{
    LoaderSteps::relay<ContentLoaderEvent>(m_transfer, this, m_uri);
    connect(m_transfer, &platform::UrlTransfer::completed, this, &ContentLoader::onCompleted);
    addEventListener(REMOVED_FROM_STAGE, this, [this](platform::Event &) { destroy(); });
    if (lStartNow) {
        platform::Log::line(QStringLiteral("ContentLoader: Attenzione ad eventuali listener che potrebbero non funzionare"));
        start();
    }
}

ContentLoader::~ContentLoader() = default;

void ContentLoader::start()
{
    if (m_started)
        return;
    m_started = true;
    if (m_context && m_context->checkPolicyFile) {
        const QUrl url(m_uri);
        if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            platform::CrossDomainPolicy::that().loadPolicyFile(
                url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString()
                + QStringLiteral("/crossdomain.xml"));
    }
    platform::UrlRequest request;
    request.url = m_uri;
    m_transfer->start(request);
}

void ContentLoader::destroy()
{
    // The started flag stays set, so start() can't resume a stopped load.
    m_transfer->stop();
}

void ContentLoader::onCompleted(const QByteArray &body)
{
    QByteArray bytes = body;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        LoaderSteps::fail<ContentLoaderEvent>(this, m_uri, reader.errorString());
        return;
    }
    m_content = new platform::Bitmap(picture, true);
    addChild(m_content);
    // A listener of "init" may delete this loader or its picture, so both are checked before any
    // member is touched again.
    const QPointer<ContentLoader> self(this);
    LoaderSteps::announce<ContentLoaderEvent>(this, ContentLoaderEvent::INIT);
    if (!self || !m_content)
        return;
    // Set between the two events: isReady() is still false for listeners of "init" and true for
    // those of "complete".
    m_ready = true;
    LoaderSteps::announce<ContentLoaderEvent>(this, ContentLoaderEvent::COMPLETE);
}
