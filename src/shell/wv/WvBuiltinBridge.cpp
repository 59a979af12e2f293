/*
 * Carries the bridge's traffic over page navigation. Scripts go out as addresses to load; messages
 * and responses come in as navigations whose prefix tells them apart, and each is cancelled,
 * decoded by readQuery() and passed to the base class. As a script load yields no result here, the
 * answer to a remote call arrives as a later navigation.
 */
#include "wv/WvBuiltinBridge.h"

#include "wv/webserver/WebServer.h"

#include "Int21h.h"

#include "platform/Log.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewEvent.h"

#include <QFile>
#include <QJsonObject>

namespace {
struct Prefixes {
    QString message;
    QString response;
};

// The shared settings file of the web content, built into the shell.
const Prefixes &prefixes()
{
    // The file is read once, at first use, and the result is kept even when reading fails.
    static const Prefixes p = [] {
        Prefixes read;
        QFile f(QStringLiteral(":/wv/bridge.json"));
        if (f.open(QIODevice::ReadOnly)) {
            const QJsonObject o = Int21h::jsonDecode(QString::fromUtf8(f.readAll())).toObject();
            read.message = o.value(QStringLiteral("messagePrefix")).toString();
            read.response = o.value(QStringLiteral("responsePrefix")).toString();
        }
        if (read.message.isEmpty() || read.response.isEmpty())
            platform::Log::line(QStringLiteral("WvBuiltinBridge: bridge.json gives no prefixes"));
        return read;
    }();
    return p;
}

const QString QUERY = QStringLiteral("?q=");

bool hasPrefix(const QString &location, const QString &prefix)
{
    // Every text starts with an empty prefix, so without the first test a missing setting would
    // make the bridge cancel every navigation.
    return !prefix.isEmpty() && location.startsWith(prefix);
}
} // namespace

WvBuiltinBridge::WvBuiltinBridge(IWv *wv, QObject *parent) : WvAbstractBridge(wv, parent)
{
    WebServer::that();
}

QString WvBuiltinBridge::messagePrefix()
{
    return prefixes().message;
}

QString WvBuiltinBridge::responsePrefix()
{
    return prefixes().response;
}

QJsonValue WvBuiltinBridge::readQuery(const QString &location)
{
    const qsizetype at = location.indexOf(QUERY);
    if (at < 0)
        return QJsonValue();
    // All that follows the first "?q=" is taken as payload, including any "&":
    // "?q=%7B%22a%22%3A1%7D" gives an object with a = 1.
    return decodeJson(location.mid(at + QUERY.size()));
}

bool WvBuiltinBridge::runScript(const QString &script)
{
    platform::WebView *view = listenedView();
    // There is no view before init() or after dispose(); false lets remoteCallSynch() answer its
    // caller with null.
    if (!view)
        return false;
    view->loadUrl(QStringLiteral("javascript:") + script);
    return true;
}

void WvBuiltinBridge::subscribe(platform::WebView &view)
{
    view.addEventListener(platform::WebView::LOCATION_CHANGING, this, &WvBuiltinBridge::onMessageNavigation,
                          CHANNEL_PRIORITY);
    view.addEventListener(platform::WebView::LOCATION_CHANGING, this, &WvBuiltinBridge::onResponseNavigation,
                          CHANNEL_PRIORITY);
}

void WvBuiltinBridge::onMessageNavigation(platform::WebViewEvent &e)
{
    if (!hasPrefix(e.location(), messagePrefix()))
        return;
    // Cancelled even if the record proves unreadable, since the address is a signal and not a page
    // to show.
    e.preventDefault();
    handleMessage(readQuery(e.location()));
}

void WvBuiltinBridge::onResponseNavigation(platform::WebViewEvent &e)
{
    if (!hasPrefix(e.location(), responsePrefix()))
        return;
    e.preventDefault();
    handleResponse(readQuery(e.location()));
}
