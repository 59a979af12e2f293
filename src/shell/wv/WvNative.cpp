/*
 * Supplies the native view and its bridge to WvAbstract; the options go in whole, where WvBuiltin
 * passes on a single one.
 */
#include "wv/WvNative.h"

#include "wv/WvNativeBridge.h"

#include "platform/webview/WebViewFactory.h"

WvNative::WvNative(const Bounds &bounds, QObject *parent) : WvAbstract(bounds, parent) {}

std::unique_ptr<platform::WebView> WvNative::createView(const QRect &rect, const WvOptions &options)
{
    return platform::WebViewFactory::create(platform::WebViewKind::Native, rect, options.toMap());
}

std::unique_ptr<WvAbstractBridge> WvNative::createBridge()
{
    return std::make_unique<WvNativeBridge>(this);
}
