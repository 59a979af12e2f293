#pragma once

#include "clips/LoaderContext.h"

#include "platform/display/Bitmap.h"
#include "platform/display/DisplayContainer.h"

#include <QPointer>
#include <QString>

#include <optional>

namespace platform {
class UrlTransfer;
} // namespace platform

// Loads a picture (PNG, JPEG, the first frame of a GIF, SVG, or any other
// format of the installed image readers) from an address, shows it as its
// one child, and announces every step as a ContentLoaderEvent: "init" once
// the picture is shown and its size known, then "complete". A body that is
// no picture fails as "ioError", whatever the HTTP status; a picture that
// comes with an error status (a 404 page's picture) is shown, the status
// announced first.
class ContentLoader : public platform::DisplayContainer {
    Q_OBJECT
public:
    // With `lStartNow` it writes a log line and starts at once; the events
    // come from the event loop, so listeners added right after are heard.
    explicit ContentLoader(const QString &uri_load, bool lStartNow = true,
                           const std::optional<LoaderContext> &context = std::nullopt, QObject *parent = nullptr);
    ~ContentLoader() override;

    // Starts the load once; later calls do nothing.
    void start();
    // The picture shown; null until "init".
    platform::Bitmap *getContent() const { return m_content; }
    // True once loading completed.
    bool isReady() const { return m_ready; }
    // Stops a load in progress without further events; a picture already
    // shown stays. Runs when the loader is taken off the root surface.
    void destroy();

    const QString &uri_load() const { return m_uri; }

private:
    void onCompleted(const QByteArray &body);

    QString m_uri;
    std::optional<LoaderContext> m_context;
    bool m_started = false;
    bool m_ready = false;
    platform::UrlTransfer *m_transfer;
    QPointer<platform::Bitmap> m_content;
};
