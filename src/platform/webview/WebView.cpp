/*
 * Turns a page's console messages into single lines of the diagnostic log: logConsoleMessage
 * formats through consoleLine, which flattens the text with oneLine.
 */
#include "platform/webview/WebView.h"

#include "platform/Log.h"

#include <QUrl>

namespace platform {

WebView::WebView(WebViewKind kind, QObject *parent) : EventDispatcher(parent), m_kind(kind) {}

WebView::~WebView() = default;

QString WebView::consoleLine(ConsoleLevel level, const QString &source, int line, const QString &text)
{
    // Indexed by the ConsoleLevel value, so the order must follow the enum's: Info, Warning,
    // Error.
    static const char *const names[] = {"info", "warning", "error"};
    QString file = QUrl(source).fileName();
    if (file.isEmpty())
        file = Log::address(source);
    // One substitution, so that a "%" in the file or the text stays as it is.
    return QStringLiteral("page %1 %2:%3: %4").arg(QLatin1String(names[int(level)]), file, QString::number(line), oneLine(text));
}

QString WebView::oneLine(const QString &text)
{
    QString flat = text;
    // The pair goes first, so that a "\r\n" gives one "\n" in the log and not two.
    flat.replace(QLatin1String("\r\n"), QLatin1String("\\n")).replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\n"));
    return flat;
}

void WebView::logConsoleMessage(ConsoleLevel level, const QString &source, int line, const QString &text)
{
    Log::line(consoleLine(level, source, line, text));
}

} // namespace platform

#include "moc_WebView.cpp"
