#pragma once

#include "wv/WvAbstractBridge.h"

class WvNative;

// The bridge of a WvNative host. Messages are the texts of the view's
// script messages (JSON text, or URI-encoded JSON text); responses are the
// results of the scripts the bridge has the view evaluate.
class WvNativeBridge : public WvAbstractBridge {
    Q_OBJECT
public:
    explicit WvNativeBridge(WvNative *wv, QObject *parent = nullptr);

    WvNative *nativeView() const { return _wvNative; }

    // The message record a script-message text holds; null when unreadable.
    static QJsonValue readMessage(const QString &text);

protected:
    bool runScript(const QString &script) override;
    void subscribe(platform::WebView &view) override;

private:
    void onScriptMessage(platform::WebViewEvent &e);
    void onScriptResult(const QJsonValue &result);

    WvNative *_wvNative;
};
