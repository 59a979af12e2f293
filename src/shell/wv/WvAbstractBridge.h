#pragma once

#include "wv/IWvBridge.h"

#include "platform/webview/WebView.h"

#include <QHash>
#include <QMap>
#include <QPointer>

#include <optional>

class WebServerEvent;
namespace platform {
class WebViewEvent;
}

// What both bridge kinds share: the id, the services and their
// registration with the local server, the start handshake, calls into the
// page with results, and the tracking of page loads. The kinds supply the
// channel: how a script reaches the page and how messages come back.
class WvAbstractBridge : public IWvBridge {
    Q_OBJECT
public:
    static inline const QString STARTED = QStringLiteral("STARTED");

    explicit WvAbstractBridge(IWv *wv, QObject *parent = nullptr);
    ~WvAbstractBridge() override;

    void init() override;
    void dispose(bool full) override;
    void callJavascriptFunction(const QString &fName, const QJsonValue &obj) override;
    void remoteCallSynch(const QString &uri, const QJsonValue &args, CallBack callBack) override;
    void addService(const std::shared_ptr<WvService> &srv) override;
    void removeService(const std::shared_ptr<WvService> &srv) override;
    QJsonValue jData() const override { return _jData; }
    QJsonValue aData() const override { return _aData; }
    bool started() const override;
    std::shared_ptr<WvServiceDefault> defaultService() const override { return _defaultService; }
    void setDefaultService(const std::shared_ptr<WvServiceDefault> &srv) override;
    IWv *view() const override { return _wv; }

    // The bridge id: 32 upper-case hex digits, fixed for the bridge's life.
    const QString &name() const { return _name; }
    std::shared_ptr<WvService> service(const QString &serviceName) const { return _services.value(serviceName); }

    // The text before the last "#"; unchanged without "#".
    static QString removeFragment(const QString &url);
    // Strict decoding of percent escapes (as decodeURIComponent); nullopt
    // for a bad escape or bytes that are not UTF-8.
    static std::optional<QString> decodeURIComponent(const QString &text);

protected:
    // The JSON value of a percent-encoded text; null when either step fails.
    static QJsonValue decodeJson(const QString &encoded);
    // The script text of a call of `fName` with `obj`.
    static QString functionCallScript(const QString &fName, const QJsonValue &obj);
    // Has the page run `script`; false when it cannot be done.
    virtual bool runScript(const QString &script);

    // The platform view the bridge listens to (from init to dispose).
    platform::WebView *listenedView() const { return m_view; }
    // Subscribes the kind's channel to the view (page loads are followed
    // here).
    virtual void subscribe(platform::WebView &view) = 0;

    void handleMessage(const QJsonValue &message);
    void handleResponse(const QJsonValue &response);
    void onStarted(const QJsonValue &data, const QString &currPage);

    // Listeners of the view that run before the host's forwarding.
    static constexpr int CHANNEL_PRIORITY = 100;

private:
    void onServiceRequest(WebServerEvent &e);
    void onLocationChange(platform::WebViewEvent &e);

    IWv *_wv;
    QString _name;
    QMap<QString, std::shared_ptr<WvService>> _services;
    QHash<QString, CallBack> _callsBack;
    std::shared_ptr<WvServiceDefault> _defaultService;
    QJsonValue _jData;
    QJsonValue _aData;
    QString _lastLoadedPage;
    QString _lastStartedPage;
    QPointer<platform::WebView> m_view;
};
