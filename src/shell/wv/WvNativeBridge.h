#pragma once

#include "wv/WvAbstractBridge.h"

// The bridge of a WvNative host, which it reaches as an IWv. Messages are
// the texts of the view's script messages (JSON text, or URI-encoded JSON
// text); responses are the results of the scripts the bridge has the view
// evaluate.
class WvNativeBridge : public WvAbstractBridge {
    Q_OBJECT
public:
    explicit WvNativeBridge(IWv *wv, QObject *parent = nullptr);

    // The message record a script-message text holds; null when unreadable.
    static QJsonValue readMessage(const QString &text);

protected:
    bool runScript(const QString &script) override;
    void subscribe(platform::WebView &view) override;

private:
    void onScriptMessage(platform::WebViewEvent &e);
    void onScriptResult(const QJsonValue &result);
};
