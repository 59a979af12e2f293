/*
 * Replaces a real web view with one driven by the test: calls are recorded, and the fire methods
 * build a WebViewEvent and dispatch it before they return. The backend registers itself with
 * WebViewFactory, so views the code under test creates turn up in its list. The factory's caller
 * owns each view.
 */
#include "support/FakeWebView.h"

#include "platform/webview/WebViewEvent.h"

namespace testsupport {

using platform::WebViewEvent;

FakeWebView::FakeWebView(platform::WebViewKind kind, const QRect &rect, const QVariantMap &opts)
    : WebView(kind), options(opts), m_viewPort(rect)
{
}

void FakeWebView::setViewPort(const QRect &rect)
{
    m_viewPort = rect;
    // Only later changes are logged; the rectangle given to the constructor is not in the history.
    viewPortHistory << rect;
}

void FakeWebView::evaluateJavaScript(const QString &script, ResultCallback result)
{
    // The callback is kept, not called: the test answers by invoking the stored result itself.
    evaluations << Evaluation{script, std::move(result)};
}

void FakeWebView::drawViewPortToImage(QImage &image)
{
    image.fill(shownColour);
}

bool FakeWebView::fireLocationChanging(const QString &location)
{
    WebViewEvent e(LOCATION_CHANGING, location);
    dispatchEvent(e);
    return e.isDefaultPrevented();
}

void FakeWebView::fireLocationChange(const QString &location)
{
    // Updated before dispatch, so listeners see the new location() and later events carry it.
    // fireLocationChanging() leaves it alone, as that move may still be cancelled.
    m_location = location;
    WebViewEvent e(LOCATION_CHANGE, location);
    dispatchEvent(e);
}

void FakeWebView::fireComplete()
{
    WebViewEvent e(COMPLETE, m_location);
    dispatchEvent(e);
}

void FakeWebView::fireError(int code, const QString &text)
{
    WebViewEvent e(ERROR, m_location, text, code);
    dispatchEvent(e);
}

void FakeWebView::fireRenderProcessTerminated(const QString &how, int exitCode)
{
    WebViewEvent e(RENDER_PROCESS_TERMINATED, m_location, how, exitCode);
    dispatchEvent(e);
}

void FakeWebView::fireScriptMessage(const QString &text)
{
    WebViewEvent e(SCRIPT_MESSAGE, m_location, text);
    dispatchEvent(e);
}

FakeWebViewBackend::FakeWebViewBackend()
{
    platform::WebViewFactory::setBackend([this](platform::WebViewKind kind, const QRect &rect, const QVariantMap &opts) {
        auto view = std::make_unique<FakeWebView>(kind, rect, opts);
        views << QPointer<FakeWebView>(view.get());
        return std::unique_ptr<platform::WebView>(std::move(view));
    });
}

FakeWebViewBackend::~FakeWebViewBackend()
{
    platform::WebViewFactory::setBackend({});
}

} // namespace testsupport
