#pragma once

#include "platform/webview/WebView.h"
#include "platform/webview/WebViewFactory.h"

#include <QList>
#include <QPointer>
#include <QStringList>

namespace testsupport {

// A web view that records what it is asked and lets a test fire its events
// and answer its script evaluations.
class FakeWebView : public platform::WebView {
    Q_OBJECT
public:
    struct Evaluation {
        QString script;
        ResultCallback result;
    };

    FakeWebView(platform::WebViewKind kind, const QRect &rect, const QVariantMap &options);

    QRect viewPort() const override { return m_viewPort; }
    void setViewPort(const QRect &rect) override;
    void loadUrl(const QString &url) override { loadedUrls << url; }
    void loadString(const QString &text, const QString &) override { loadedStrings << text; }
    void evaluateJavaScript(const QString &script, ResultCallback result) override;
    void drawViewPortToImage(QImage &image) override;
    QString location() const override { return m_location; }
    void dispose() override { disposed = true; }

    // Fires "locationChanging"; returns whether a listener cancelled it.
    bool fireLocationChanging(const QString &location);
    // Moves to `location` and fires "locationChange".
    void fireLocationChange(const QString &location);
    void fireComplete();
    void fireError(int code, const QString &text);
    void fireScriptMessage(const QString &text);
    void fireRenderProcessTerminated(const QString &how = QStringLiteral("crashed"), int exitCode = 11);

    QVariantMap options;
    QList<QRect> viewPortHistory;
    QStringList loadedUrls;
    QStringList loadedStrings;
    QList<Evaluation> evaluations;
    bool disposed = false;
    // The colour drawViewPortToImage fills with.
    QColor shownColour = Qt::blue;

private:
    QRect m_viewPort;
    QString m_location;
};

// Installs a factory backend that makes FakeWebViews while it lives.
class FakeWebViewBackend {
public:
    FakeWebViewBackend();
    ~FakeWebViewBackend();

    // The views made so far (null once deleted).
    QList<QPointer<FakeWebView>> views;
    FakeWebView *last() const { return views.isEmpty() ? nullptr : views.last().data(); }
};

} // namespace testsupport
