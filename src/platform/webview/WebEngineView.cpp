#include "platform/webview/WebEngineView.h"

#include "platform/Log.h"
#include "platform/app/Platform.h"
#include "platform/host/Host.h"
#include "platform/webview/WebViewEvent.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QShortcut>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace platform {

namespace {

const QString CHANNEL_OBJECT = QStringLiteral("nativeChannel");
const QString JAVASCRIPT_SCHEME = QStringLiteral("javascript:");

// The page's end of the script-message channel: texts posted before the
// channel is connected are queued and sent once it is.
const char *const CHANNEL_BOOTSTRAP = R"JS(
(function () {
    var queue = [];
    var port = null;
    window.nativeChannel = {
        postMessage: function (text) {
            text = String(text);
            if (port) port.postMessage(text); else queue.push(text);
        }
    };
    new QWebChannel(qt.webChannelTransport, function (channel) {
        port = channel.objects.nativeChannel;
        queue.forEach(function (t) { port.postMessage(t); });
        queue = [];
    });
})();
)JS";

class ChannelObject : public QObject {
    Q_OBJECT
public:
    std::function<void(const QString &)> onMessage;

public slots:
    void postMessage(const QString &text)
    {
        if (onMessage)
            onMessage(text);
    }
};

class Page : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    std::function<bool(const QUrl &)> onMainFrameNavigation;
    std::function<void(ConsoleLevel, const QString &, int, const QString &)> onConsoleMessage;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line, const QString &source) override
    {
        if (!onConsoleMessage)
            return;
        const ConsoleLevel ours = level == WarningMessageLevel ? ConsoleLevel::Warning
                                  : level == ErrorMessageLevel ? ConsoleLevel::Error
                                                               : ConsoleLevel::Info;
        onConsoleMessage(ours, source, line, message);
    }

    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        return !isMainFrame || !onMainFrameNavigation || onMainFrameNavigation(url);
    }
};

bool &inspectorEnabled()
{
    static bool enabled = false;
    return enabled;
}

// A window of its own with the engine's inspector of `page`; one per page,
// shown again when asked again.
void openInspectorWindow(QWebEnginePage *page)
{
    QWebEnginePage *tools = page->devToolsPage();
    if (!tools) {
        auto *window = new QWebEngineView;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QCoreApplication::applicationName() + QStringLiteral(" inspector"));
        window->resize(1000, 700);
        // The window goes with the page.
        QObject::connect(page, &QObject::destroyed, window, &QWidget::close);
        page->setDevToolsPage(window->page());
        tools = window->page();
    }
    if (auto *window = qobject_cast<QWidget *>(tools->parent())) {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

QPointer<QWebEngineProfile> &profileSlot()
{
    static QPointer<QWebEngineProfile> profile;
    return profile;
}

QWebEngineProfile *sharedProfile()
{
    QPointer<QWebEngineProfile> &profile = profileSlot();
    if (!profile)
        profile = new QWebEngineProfile(qApp);
    return profile;
}

QString channelScriptSource()
{
    QFile f(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()) + QString::fromUtf8(CHANNEL_BOOTSTRAP);
}

QString addressText(const QUrl &url)
{
    return url.isEmpty() ? QString("") : url.toString(QUrl::FullyEncoded);
}

} // namespace

void WebEngineView::startEngine()
{
    sharedProfile();
}

void WebEngineView::dropCaches()
{
    if (QWebEngineProfile *profile = profileSlot())
        profile->clearHttpCache();
}

struct WebEngineView::Private {
    QPointer<QWebEngineView> view;
    // The view port in stage pixels; the widget sits at its native place.
    QRect viewPort;
    Page *page = nullptr;
    QPointer<ChannelObject> channelObject;
    // Navigations a listener cancelled and the engine has not ended yet;
    // their end is not an error of the page.
    QSet<QUrl> cancelled;

    // The page lays out in CSS pixels of the device's pixel ratio: a stage
    // pixel is a device pixel, and the widget's own density already counts.
    void applyZoom()
    {
        Platform *p = Platform::current();
        const qreal ratio = p ? p->device().pixelRatio() : 1;
        view->setZoomFactor(ratio / view->devicePixelRatioF());
    }
};

WebEngineView::WebEngineView(WebViewKind kind, const QRect &rect, const QVariantMap &options)
    : WebView(kind), d(std::make_unique<Private>())
{
    Host *host = Host::current();
    d->view = new QWebEngineView(host ? host->nativeParent() : nullptr);
    d->page = new Page(sharedProfile(), d->view);
    d->view->setPage(d->page);

    QWebEngineSettings *s = d->page->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture,
                    options.value(QStringLiteral("mediaPlaybackRequiresUserAction"), false).toBool());
    if (kind == WebViewKind::Native) {
        s->setAttribute(QWebEngineSettings::ShowScrollBars,
                        options.value(QStringLiteral("allowScrolling"), true).toBool());
        if (options.value(QStringLiteral("backgroundEnabled"), false).toBool())
            d->page->setBackgroundColor(QColor::fromRgb(QRgb(options.value(QStringLiteral("backgroundColour"), 0).toUInt())));

        auto *channelObject = new ChannelObject;
        channelObject->setParent(d->page);
        d->channelObject = channelObject;
        channelObject->onMessage = [this](const QString &text) {
            WebViewEvent e(SCRIPT_MESSAGE, location(), text);
            dispatchEvent(e);
        };
        auto *channel = new QWebChannel(d->page);
        channel->registerObject(CHANNEL_OBJECT, channelObject);
        d->page->setWebChannel(channel, QWebEngineScript::MainWorld);

        QWebEngineScript script;
        script.setName(QStringLiteral("nativeChannel"));
        script.setSourceCode(channelScriptSource());
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        d->page->scripts().insert(script);
    }

    d->page->onConsoleMessage = [this](ConsoleLevel level, const QString &source, int line, const QString &text) {
        logConsoleMessage(level, source, line, text);
    };
    d->page->onMainFrameNavigation = [this](const QUrl &url) {
        QPointer<WebEngineView> self(this);
        WebViewEvent e(LOCATION_CHANGING, addressText(url));
        dispatchEvent(e);
        if (!self)
            return false;
        if (e.isDefaultPrevented()) {
            d->cancelled.insert(url);
            return false;
        }
        return true;
    };
    connect(d->page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        WebViewEvent e(LOCATION_CHANGE, addressText(url));
        dispatchEvent(e);
    });
    // The engine ends a cancelled navigation as a stopped load (error -3,
    // with loadFinished(false)); it is neither a completion nor an error.
    connect(d->page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadSucceededStatus: {
            // The engine may reset the zoom when a page of another origin
            // commits.
            d->applyZoom();
            WebViewEvent e(COMPLETE, addressText(info.url()));
            dispatchEvent(e);
            break;
        }
        case QWebEngineLoadingInfo::LoadFailedStatus: {
            if (d->cancelled.remove(info.url()))
                break;
            WebViewEvent e(ERROR, addressText(info.url()), info.errorString(), info.errorCode());
            dispatchEvent(e);
            break;
        }
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            d->cancelled.remove(info.url());
            break;
        case QWebEngineLoadingInfo::LoadStartedStatus:
            break;
        }
    });

    // The page loads again as it is (and starts again) on F5 or Ctrl+R.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        auto *shortcut = new QShortcut(keys, d->view);
        connect(shortcut, &QShortcut::activated, d->page, [page = d->page] { page->triggerAction(QWebEnginePage::Reload); });
    }

    // Windows need a display; the offscreen platform has none to show them on.
    if (inspectorEnabled() && QGuiApplication::platformName() != QLatin1String("offscreen")) {
        for (const QKeySequence &keys : {QKeySequence(Qt::Key_F12), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)}) {
            auto *shortcut = new QShortcut(keys, d->view);
            connect(shortcut, &QShortcut::activated, d->page, [page = d->page] { openInspectorWindow(page); });
        }
    }
    // A page that ends normally (the view is going away) is not reported.
    connect(d->page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                const QString how = status == QWebEnginePage::CrashedTerminationStatus  ? QStringLiteral("crashed")
                                    : status == QWebEnginePage::KilledTerminationStatus ? QStringLiteral("killed")
                                                                                        : QStringLiteral("abnormal");
                WebViewEvent e(RENDER_PROCESS_TERMINATED, location(), how, exitCode);
                dispatchEvent(e);
            });

    setViewPort(rect);
    d->view->show();
}

void WebEngineView::enableInspector(quint16 port)
{
    // The engine reads the address when it starts, that is at the first view.
    const QString address = QStringLiteral("127.0.0.1:%1").arg(port);
    qputenv("QTWEBENGINE_REMOTE_DEBUGGING", address.toUtf8());
    inspectorEnabled() = true;
    Log::line(QStringLiteral("inspector: open http://%1/ in a browser").arg(address));
}

WebEngineView::~WebEngineView()
{
    dispose();
}

QRect WebEngineView::viewPort() const
{
    return d->view ? d->viewPort : QRect();
}

void WebEngineView::setViewPort(const QRect &rect)
{
    if (!d->view)
        return;
    d->viewPort = rect;
    Host *host = Host::current();
    d->view->setGeometry(host ? host->nativeRect(rect) : rect);
    d->applyZoom();
}

void WebEngineView::loadUrl(const QString &url)
{
    if (!d->view)
        return;
    // The script of a "javascript:" address runs as written: the shell
    // writes it unencoded, so decoding it would alter its data.
    if (url.startsWith(JAVASCRIPT_SCHEME, Qt::CaseInsensitive)) {
        evaluateJavaScript(url.mid(JAVASCRIPT_SCHEME.size()), {});
        return;
    }
    d->page->load(QUrl(url));
}

void WebEngineView::loadString(const QString &text, const QString &mimeType)
{
    if (d->view)
        d->page->setContent(text.toUtf8(), mimeType + QStringLiteral(";charset=UTF-8"));
}

void WebEngineView::evaluateJavaScript(const QString &script, ResultCallback result)
{
    if (!d->view) {
        if (result)
            result(QJsonValue());
        return;
    }
    d->page->runJavaScript(script, QWebEngineScript::MainWorld, [result](const QVariant &value) {
        if (result)
            result(QJsonValue::fromVariant(value));
    });
}

void WebEngineView::drawViewPortToImage(QImage &image)
{
    if (!d->view || image.isNull())
        return;
    const QImage shot = d->view->grab().toImage();
    QPainter painter(&image);
    painter.drawImage(image.rect(), shot);
}

QString WebEngineView::location() const
{
    return d->view ? addressText(d->page->url()) : QString();
}

void WebEngineView::dispose()
{
    if (!d->view)
        return;
    d->page->onMainFrameNavigation = nullptr;
    d->page->onConsoleMessage = nullptr;
    if (d->channelObject)
        d->channelObject->onMessage = nullptr;
    disconnect(d->page, nullptr, this, nullptr);
    d->view->hide();
    // Later, since a dispose may come from inside one of the view's events.
    d->view->deleteLater();
    d->view = nullptr;
    d->page = nullptr;
}

} // namespace platform

#include "WebEngineView.moc"

#include "moc_WebEngineView.cpp"
