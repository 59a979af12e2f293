#pragma once

#include "platform/display/DisplayContainer.h"
#include "platform/events/EventDispatcher.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>

class BufferLoaderEntry;
class ContentLoader;

// Loads displayable content (pictures and other display files) from
// addresses with at most bufferSize() loads in flight; the other requests
// wait in line. An entry can be cached by its identifier and attached, when
// loaded, to a display container, fitted to it by the resize flags.
class BufferLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int RESIZE_NONE = 0;
    // Scaled uniformly to fit inside the container, centred.
    static constexpr int RESIZE_TILE = 1;
    // Scaled uniformly to cover the container, centred.
    static constexpr int RESIZE_CROP = 2;
    // The content this loader last attached to the container goes first.
    static constexpr int REMOVE_CHILDS = 4;

    explicit BufferLoader(int bufferSize = 5, QObject *parent = nullptr);
    ~BufferLoader() override;

    int bufferSize() const { return m_bufferSize; }
    // Values below 1 give 1.
    void setBufferSize(int size);
    // Loads in flight plus requests waiting.
    int totalItems() const { return int(m_inFlight.size() + m_waiting.size()); }
    // While inactive no new load starts; becoming active starts waiting ones.
    void setActive(bool active);

    // Requests `url` and returns its entry at once; `listener` hears the
    // entry's LoadingEnded. A cachable request whose identifier is cached
    // ends at once, within this call, with the cached content.
    std::shared_ptr<BufferLoaderEntry> Load(const QString &url, const QString &id = QString(),
                                            const platform::EventDispatcher::Listener &listener = {},
                                            platform::DisplayContainer *autoAttach = nullptr, bool firstInLine = false,
                                            bool cachable = false, int autoResize = RESIZE_NONE);

private:
    // What this loader last attached to a container, and whose it is.
    struct Attached {
        QPointer<platform::DisplayObject> content;
        std::weak_ptr<::ContentLoader> loader;
    };

    static void requestPolicyFile(const QString &url);
    void startLoads();
    void onLoadEnded(::ContentLoader *loader, bool success);
    void endEntry(const std::shared_ptr<BufferLoaderEntry> &entry, bool success);
    void attach(const std::shared_ptr<BufferLoaderEntry> &entry);

    int m_bufferSize;
    bool m_active = true;
    QList<std::shared_ptr<BufferLoaderEntry>> m_inFlight;
    QList<std::shared_ptr<BufferLoaderEntry>> m_waiting;
    QHash<QString, std::shared_ptr<BufferLoaderEntry>> m_cache;
    QHash<platform::DisplayContainer *, Attached> m_lastAttached;
    static inline QSet<QString> s_policyHosts;
};
