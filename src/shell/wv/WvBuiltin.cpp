/*
 * Supplies the view and the bridge that WvAbstract asks for, both of the built-in kind.
 */
#include "wv/WvBuiltin.h"

#include "wv/WvBuiltinBridge.h"

#include "platform/webview/WebViewFactory.h"

WvBuiltin::WvBuiltin(const Bounds &bounds, QObject *parent) : WvAbstract(bounds, parent) {}

std::unique_ptr<platform::WebView> WvBuiltin::createView(const QRect &rect, const WvOptions &options)
{
    // One engine serves here, so useWebKitIfAvailable has nothing to choose.
    const QVariantMap taken{{QStringLiteral("mediaPlaybackRequiresUserAction"), options.mediaPlaybackRequiresUserAction}};
    return platform::WebViewFactory::create(platform::WebViewKind::Builtin, rect, taken);
}

// The bridge may be built before any view exists: it keeps the host and asks it for the view in
// init().
std::unique_ptr<WvAbstractBridge> WvBuiltin::createBridge()
{
    return std::make_unique<WvBuiltinBridge>(this);
}
