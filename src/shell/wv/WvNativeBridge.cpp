/*
 * Carries the bridge's traffic over script messages and script results. Messages reach
 * handleMessage() through a view event, while the value of each evaluated script goes to
 * handleResponse(), which ignores those without a known call id.
 */
#include "wv/WvNativeBridge.h"

#include "Int21h.h"

#include "platform/webview/WebView.h"
#include "platform/webview/WebViewEvent.h"

#include <QPointer>

WvNativeBridge::WvNativeBridge(IWv *wv, QObject *parent) : WvAbstractBridge(wv, parent) {}

QJsonValue WvNativeBridge::readMessage(const QString &text)
{
    // Percent-encoded JSON begins with "%7B", so a literal brace marks plain text, which must not
    // be decoded: a bare "%" inside it would be rejected.
    if (text.startsWith(QLatin1Char('{')))
        return Int21h::jsonDecode(text);
    return decodeJson(text);
}

bool WvNativeBridge::runScript(const QString &script)
{
    platform::WebView *view = listenedView();
    if (!view)
        return false;
    // The result may come after the bridge is gone; the QPointer is null by then.
    QPointer<WvNativeBridge> self(this);
    view->evaluateJavaScript(script, [self](const QJsonValue &result) {
        if (self)
            self->onScriptResult(result);
    });
    return true;
}

void WvNativeBridge::subscribe(platform::WebView &view)
{
    view.addEventListener(platform::WebView::SCRIPT_MESSAGE, this, &WvNativeBridge::onScriptMessage, CHANNEL_PRIORITY);
}

void WvNativeBridge::onScriptMessage(platform::WebViewEvent &e)
{
    handleMessage(readMessage(e.data()));
}

void WvNativeBridge::onScriptResult(const QJsonValue &result)
{
    // The component hands back the returned record, or its JSON text.
    handleResponse(result.isString() ? Int21h::jsonDecode(result.toString()) : result);
}
