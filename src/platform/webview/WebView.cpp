#include "platform/webview/WebView.h"

namespace platform {

WebView::WebView(WebViewKind kind, QObject *parent) : EventDispatcher(parent), m_kind(kind) {}

WebView::~WebView() = default;

} // namespace platform
