#pragma once

#include "wv/WvAbstractBridge.h"

// The bridge of a WvBuiltin host, which it reaches as an IWv. The page
// sends messages and responses by navigating to one of two reserved address
// prefixes followed by "?q=" and the URI-encoded JSON text; the bridge
// cancels those navigations and reads them. Scripts reach the page as
// "javascript:" addresses. The prefixes are settings shared with the web
// content (its bridge.json).
class WvBuiltinBridge : public WvAbstractBridge {
    Q_OBJECT
public:
    explicit WvBuiltinBridge(IWv *wv, QObject *parent = nullptr);

    static QString messagePrefix();
    static QString responsePrefix();

    // The record after the first "?q=" of `location`; null when unreadable.
    static QJsonValue readQuery(const QString &location);

protected:
    bool runScript(const QString &script) override;
    void subscribe(platform::WebView &view) override;

private:
    void onMessageNavigation(platform::WebViewEvent &e);
    void onResponseNavigation(platform::WebViewEvent &e);
};
