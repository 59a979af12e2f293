/*
 * Chooses the host class by asking the platform for native support on each call; no answer is
 * kept.
 */
#include "wv/WvFactory.h"

#include "wv/WvBuiltin.h"
#include "wv/WvNative.h"

#include "platform/webview/WebViewFactory.h"

std::unique_ptr<WvAbstract> WvFactory::factory(const WvAbstract::Bounds &bounds)
{
    if (platform::WebViewFactory::isSupported(platform::WebViewKind::Native))
        return std::make_unique<WvNative>(bounds);
    return std::make_unique<WvBuiltin>(bounds);
}
