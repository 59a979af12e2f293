/*
 * Runs a queue of content loads with a limit on how many run together. Load() answers from the
 * cache or puts an entry in the waiting list; startLoads() moves entries to the in-flight list
 * while there is room. A loader's end comes back through onLoadEnded() to endEntry(), which
 * caches, announces and attaches the result before waiting loads are started. Listeners run inside
 * these calls and may call Load() again, so the lists are updated before an event goes out.
 */
#include "BufferLoader.h"

#include "BufferLoaderEntry.h"
#include "BufferLoaderEvent.h"
#include "Int21h.h"
#include "clips/ContentLoader.h"
#include "events/ContentLoaderEvent.h"

#include "platform/display/Bitmap.h"
#include "platform/net/CrossDomainPolicy.h"

#include <algorithm>

namespace {
// A content loader may be let go from its own event, so it goes later.
std::shared_ptr<ContentLoader> makeLoader(const QString &url)
{
    return std::shared_ptr<ContentLoader>(new ContentLoader(url, false), [](ContentLoader *l) { l->deleteLater(); });
}
} // namespace

BufferLoader::BufferLoader(int bufferSize, QObject *parent) : QObject(parent), m_bufferSize(std::max(1, bufferSize)) {}

BufferLoader::~BufferLoader() = default;

void BufferLoader::setBufferSize(int size)
{
    m_bufferSize = std::max(1, size);
}

void BufferLoader::setActive(bool active)
{
    m_active = active;
    if (active)
        startLoads();
}

std::shared_ptr<BufferLoaderEntry> BufferLoader::Load(const QString &url, const QString &id,
                                                      const platform::EventDispatcher::Listener &listener,
                                                      platform::DisplayContainer *autoAttach, bool firstInLine,
                                                      bool cachable, int autoResize)
{
    requestPolicyFile(url);
    auto entry = std::make_shared<BufferLoaderEntry>(url, id, autoAttach, cachable, autoResize);
    // Added before the cache lookup and startLoads(), since a cache hit or an empty address can
    // end the entry before Load() returns.
    entry->addEventListener(BufferLoaderEvent::LoadingEnded, listener);

    if (cachable) {
        if (const std::shared_ptr<BufferLoaderEntry> cached = m_cache.value(entry->Id())) {
            entry->setLoader(cached->loader());
            endEntry(entry, true);
            return entry;
        }
    }
    if (firstInLine)
        m_waiting.prepend(entry);
    else
        m_waiting.append(entry);
    startLoads();
    return entry;
}

void BufferLoader::requestPolicyFile(const QString &url)
{
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://")))
        return;
    // The scheme is the first token and the host, with any port, the second; value(1) gives an
    // empty text when there is none.
    const QString host = Int21h::strTokens(url, QStringLiteral("/\\")).value(1);
    if (host.isEmpty() || s_policyHosts.contains(host))
        return;
    platform::CrossDomainPolicy::that().loadPolicyFile(QStringLiteral("http://") + host + QStringLiteral("/crossdomain.xml"));
    // The set is static, so a host is asked once for all BufferLoader objects together.
    s_policyHosts.insert(host);
}

void BufferLoader::startLoads()
{
    while (m_active && m_inFlight.size() < m_bufferSize && !m_waiting.isEmpty()) {
        const std::shared_ptr<BufferLoaderEntry> entry = m_waiting.takeFirst();
        // No address, no load: the entry ends at once and leaves its slot.
        if (entry->ResourceUrl().trimmed().isEmpty()) {
            endEntry(entry, false);
            continue;
        }
        const std::shared_ptr<ContentLoader> loader = makeLoader(entry->ResourceUrl());
        entry->setLoader(loader);
        ContentLoader *raw = loader.get();
        raw->addEventListener(ContentLoaderEvent::COMPLETE, this, [this, raw](platform::Event &) { onLoadEnded(raw, true); });
        for (const QString &failure : {ContentLoaderEvent::IO_ERROR, ContentLoaderEvent::SECURITY_ERROR})
            raw->addEventListener(failure, this, [this, raw](platform::Event &) { onLoadEnded(raw, false); });
        // The entry is listed, with its loader set, before start(), so that an end reported during
        // start() is matched in onLoadEnded().
        m_inFlight.append(entry);
        raw->start();
    }
}

void BufferLoader::onLoadEnded(ContentLoader *loader, bool success)
{
    const auto it = std::find_if(m_inFlight.begin(), m_inFlight.end(),
                                 [loader](const auto &entry) { return entry->loader().get() == loader; });
    // An ended entry has left the list, so a second event from the same loader is ignored and the
    // entry ends once.
    if (it == m_inFlight.end())
        return;
    endEntry(*it, success);
    startLoads();
}

void BufferLoader::endEntry(const std::shared_ptr<BufferLoaderEntry> &ending, bool success)
{
    const std::shared_ptr<BufferLoaderEntry> entry = ending; // it may be the list's last reference
    m_inFlight.removeOne(entry);
    // Set before Content() is asked below, which gives nothing for an entry without success.
    entry->setSuccess(success);
    if (entry->IsCachable() && success) {
        m_cache.insert(entry->Id(), entry);
        // Undoes the scale of an earlier fit, as a cache hit brings back content that may have
        // been attached before.
        if (platform::DisplayObject *content = entry->Content())
            content->setScale(1);
    }
    BufferLoaderEvent ended(BufferLoaderEvent::LoadingEnded, entry);
    // Listeners run before attach(), so they can still change the target with setAutoAttach().
    entry->dispatchEvent(ended);
    if (success)
        attach(entry);
}

void BufferLoader::attach(const std::shared_ptr<BufferLoaderEntry> &entry)
{
    platform::DisplayContainer *container = entry->AutoAttach();
    auto *content = qobject_cast<platform::Bitmap *>(entry->Content());
    const std::optional<QRectF> declared = entry->ContentNominalBounds();
    if (!container || !content || !declared)
        return;
    const int flags = entry->autoResize();

    if (flags & REMOVE_CHILDS) {
        const Attached last = m_lastAttached.value(container);
        if (last.content && last.content != content && container->removeChild(last.content)) {
            // Removed content stays with its loader, which a cache may hold.
            if (const std::shared_ptr<ContentLoader> owner = last.loader.lock())
                last.content->setParent(owner.get());
            else
                last.content->deleteLater();
        }
    }
    if ((flags & (RESIZE_TILE | RESIZE_CROP)) && declared->width() > 0 && declared->height() > 0) {
        // Measured after any removal and before the new content is added, so that neither picture
        // distorts the size to fit.
        const QRectF bounds = container->getBounds(container);
        const qreal fx = bounds.width() / declared->width();
        const qreal fy = bounds.height() / declared->height();
        // For a container of 200 x 100 and content of 400 x 400, fx is 0.5 and fy is 0.25.
        // RESIZE_TILE takes 0.25 and gives 100 x 100; RESIZE_CROP takes 0.5 and gives 200 x 200,
        // running over by 50 at the top and bottom. With both flags set, RESIZE_TILE wins.
        const qreal scale = (flags & RESIZE_TILE) ? std::min(fx, fy) : std::max(fx, fy);
        content->setScale(scale);
        content->setPosition(bounds.center().x() - declared->width() * scale / 2,
                             bounds.center().y() - declared->height() * scale / 2);
    }
    container->addChild(content);
    m_lastAttached.insert(container, Attached{content, entry->loader()});
    content->setSmoothing(true);
}
