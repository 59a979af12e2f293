/*
 * Fills in a view's event; the type text alone decides cancelability, which only
 * "locationChanging" gets.
 */
#include "platform/webview/WebViewEvent.h"

#include "platform/webview/WebView.h"

namespace platform {

WebViewEvent::WebViewEvent(const QString &type, QString location, QString data, int code)
    : Event(type, false, type == WebView::LOCATION_CHANGING),
      m_location(std::move(location)),
      m_data(std::move(data)),
      m_code(code)
{
}

} // namespace platform
