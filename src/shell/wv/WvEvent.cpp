/*
 * Copies the view event's type, code and text, and keeps a reference to the event itself.
 */
#include "wv/WvEvent.h"

#include "platform/webview/WebViewEvent.h"

WvEvent::WvEvent(platform::WebViewEvent &source)
    : Event(source.type(), false, source.cancelable()),
      m_source(source),
      m_code(source.code()),
      m_data(!source.data().isEmpty() ? source.data() : !source.location().isNull() ? source.location() : QString(""))
{
}
