#pragma once

#include "platform/webview/WebView.h"

#include <QRect>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace platform {

// Makes platform web views. The default backend is Qt WebEngine for both
// kinds, parented to the current Host's native parent; tests install a
// backend of their own.
class WebViewFactory {
public:
    using Backend = std::function<std::unique_ptr<WebView>(WebViewKind, const QRect &, const QVariantMap &)>;

    // Whether the kind can be made on this device.
    static bool isSupported(WebViewKind kind);
    // A new view at `rect` (root-surface coordinates). `options` are the
    // host's creation options by name; a backend uses those it understands.
    static std::unique_ptr<WebView> create(WebViewKind kind, const QRect &rect, const QVariantMap &options = {});

    // Turns the engine's remote inspector on, listening on loopback at
    // `port` (0: a free port), before the first view is made; F12 and
    // Ctrl+Shift+I then open an inspector window of a view where there is a
    // display. Off unless called. Once the engine answers there after the
    // first view, logs the address to open in a browser. Returns why it
    // cannot be turned on (the port is taken), or the empty text.
    static QString enableInspector(quint16 port);

    // For development runs, before the first view is made: each view
    // reports its page's console calls (with their values), uncaught errors,
    // unhandled promise rejections and files that failed to load as
    // "pageReport" events (WebView::PAGE_REPORT), and logs no console lines
    // itself. Off unless called: a page then gets nothing of it.
    static void enablePageReports();
    static bool pageReports();

    // Starts the default backend's engine (its processes and its profile)
    // at the event loop's next turn, ahead of the first view, so that the
    // first view does not wait for it; nothing is loaded. Does nothing with
    // another backend installed by then, or when the engine runs already.
    static void startEngine();

    // Asks the default backend's engine to drop the caches it can drop.
    static void dropCaches();

    // Replaces the backend; an empty function restores the default.
    static void setBackend(Backend backend);
};

} // namespace platform
