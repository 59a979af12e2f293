/*
 * Makes web views through one replaceable function kept for the whole process: create calls it
 * when set and builds a WebEngineView otherwise, while the inspector, page reports and caches go
 * to WebEngineView whichever backend is installed.
 */
#include "platform/webview/WebViewFactory.h"

#include "platform/webview/WebEngineView.h"

#include <QCoreApplication>
#include <QTimer>

namespace platform {

namespace {
WebViewFactory::Backend &backend()
{
    static WebViewFactory::Backend b;
    return b;
}
} // namespace

bool WebViewFactory::isSupported(WebViewKind)
{
    // Qt WebEngine serves both kinds wherever the shell runs.
    return true;
}

std::unique_ptr<WebView> WebViewFactory::create(WebViewKind kind, const QRect &rect, const QVariantMap &options)
{
    if (backend())
        return backend()(kind, rect, options);
    return std::make_unique<WebEngineView>(kind, rect, options);
}

QString WebViewFactory::enableInspector(quint16 port)
{
    return WebEngineView::enableInspector(port);
}

void WebViewFactory::enablePageReports()
{
    WebEngineView::enablePageReports();
}

bool WebViewFactory::pageReports()
{
    return WebEngineView::pageReports();
}

void WebViewFactory::startEngine()
{
    // The backend is tested when the timer fires, not at the call, so a setBackend made in between
    // still counts.
    QTimer::singleShot(0, qApp, [] {
        if (!backend())
            WebEngineView::startEngine();
    });
}

void WebViewFactory::dropCaches()
{
    WebEngineView::dropCaches();
}

void WebViewFactory::setBackend(Backend b)
{
    backend() = std::move(b);
}

} // namespace platform
