/*
 * Holds a request's address, options and loader, and gives out the loaded content only once
 * success has been set, so a failed or unfinished load looks empty to callers.
 */
#include "BufferLoaderEntry.h"

#include "clips/ContentLoader.h"

#include "platform/display/Bitmap.h"

// Only a null id falls back to the address; an empty one that is not null is kept as given.
BufferLoaderEntry::BufferLoaderEntry(const QString &resourceUrl, const QString &id,
                                     platform::DisplayContainer *autoAttach, bool cachable, int autoResize)
    : m_url(resourceUrl), m_id(id.isNull() ? resourceUrl : id), m_autoAttach(autoAttach), m_cachable(cachable),
      m_autoResize(autoResize)
{
}

BufferLoaderEntry::~BufferLoaderEntry() = default;

platform::DisplayObject *BufferLoaderEntry::Content() const
{
    return m_success && m_loader ? m_loader->getContent() : nullptr;
}

ContentLoader *BufferLoaderEntry::ContentLoader() const
{
    return m_success ? m_loader.get() : nullptr;
}

std::optional<QRectF> BufferLoaderEntry::ContentNominalBounds() const
{
    const platform::Bitmap *content = m_success && m_loader ? m_loader->getContent() : nullptr;
    if (!content)
        return std::nullopt;
    // The size is that of the image itself, so scaling the content does not change it.
    return QRectF(QPointF(0, 0), QSizeF(content->image().size()));
}
