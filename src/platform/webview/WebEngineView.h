#pragma once

#include "platform/webview/WebView.h"

#include <memory>

namespace platform {

// The Qt WebEngine backend for both kinds. The view is a widget of the
// current Host's native parent, in an off-the-record profile of the process.
// Pages from file:// may reach remote (loopback) addresses. The native kind
// offers the page `window.nativeChannel.postMessage(text)` from document
// creation on; its texts arrive as "scriptMessage" events.
// Options used: mediaPlaybackRequiresUserAction (both kinds); allowScrolling,
// backgroundEnabled and backgroundColour (native kind). The others have no
// counterpart in the engine on the desktop and are ignored. The page is
// zoomed by the device's pixel ratio (DeviceInfo::pixelRatio), so its CSS
// width is the view port's width in device pixels divided by it.
class WebEngineView : public WebView {
    Q_OBJECT
public:
    WebEngineView(WebViewKind kind, const QRect &rect, const QVariantMap &options);
    ~WebEngineView() override;

    // See WebViewFactory::enableInspector.
    static QString enableInspector(quint16 port);

    // See WebViewFactory::enablePageReports.
    static void enablePageReports();
    static bool pageReports();

    // Empties the shared profile's HTTP cache, when a view has made one.
    static void dropCaches();
    // Makes the views' shared profile, which starts the engine.
    static void startEngine();

    QRect viewPort() const override;
    void setViewPort(const QRect &rect) override;
    void loadUrl(const QString &url) override;
    void loadString(const QString &text, const QString &mimeType) override;
    void evaluateJavaScript(const QString &script, ResultCallback result) override;
    void drawViewPortToImage(QImage &image) override;
    QString location() const override;
    void dispose() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
