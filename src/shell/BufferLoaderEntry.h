#pragma once

#include "platform/display/DisplayContainer.h"
#include "platform/events/EventDispatcher.h"

#include <QPointer>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class ContentLoader;

// One request of a BufferLoader: waiting, in flight, then ended exactly once
// with one BufferLoaderEvent::LoadingEnded fired on it.
class BufferLoaderEntry : public platform::EventDispatcher {
    Q_OBJECT
public:
    // `id` null: the address.
    BufferLoaderEntry(const QString &resourceUrl, const QString &id, platform::DisplayContainer *autoAttach,
                      bool cachable, int autoResize);
    ~BufferLoaderEntry() override;

    const QString &ResourceUrl() const { return m_url; }
    const QString &Id() const { return m_id; }
    platform::DisplayContainer *AutoAttach() const { return m_autoAttach; }
    void setAutoAttach(platform::DisplayContainer *container) { m_autoAttach = container; }
    bool IsCachable() const { return m_cachable; }
    int autoResize() const { return m_autoResize; }

    // The content loader in use for the request; shared with cache hits.
    const std::shared_ptr<::ContentLoader> &loader() const { return m_loader; }
    void setLoader(std::shared_ptr<::ContentLoader> loader) { m_loader = std::move(loader); }

    bool Success() const { return m_success; }
    void setSuccess(bool success) { m_success = success; }
    // The loaded content, its content loader and (0, 0) with the content's
    // declared size; none unless the load succeeded.
    platform::DisplayObject *Content() const;
    ::ContentLoader *ContentLoader() const;
    std::optional<QRectF> ContentNominalBounds() const;

private:
    QString m_url;
    QString m_id;
    QPointer<platform::DisplayContainer> m_autoAttach;
    bool m_cachable;
    int m_autoResize;
    std::shared_ptr<::ContentLoader> m_loader;
    bool m_success = false;
};
