#include "platform/webview/WebEngineView.h"

#include "platform/Log.h"
#include "platform/app/Platform.h"
#include "platform/host/Host.h"
#include "platform/webview/PageReportScript.h"
#include "platform/webview/WebViewEvent.h"

#include <QApplication>
#include <QHostAddress>
#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QShortcut>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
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
const QString REPORT_OBJECT = QStringLiteral("pageReports");
// The name of the channel's script; the engine gives "userscript:" and it as
// the source of the console lines the script writes.
const QString CHANNEL_SCRIPT = QStringLiteral("nativeChannel");
const QString JAVASCRIPT_SCHEME = QStringLiteral("javascript:");

// The page's end of the web channel: one client over the engine's
// transport, whose objects go to each function of `ready` once connected.
const char *const CHANNEL_OPEN = R"JS(
(function () {
    var ready = [];
)JS";
const char *const CHANNEL_CONNECT = R"JS(
    new QWebChannel(qt.webChannelTransport, function (channel) {
        ready.forEach(function (f) { f(channel.objects); });
    });
})();
)JS";

// The script-message channel: texts posted before the channel is connected
// are queued and sent once it is.
const char *const MESSAGE_CHANNEL = R"JS(
    (function () {
        var queue = [];
        var port = null;
        window.nativeChannel = {
            postMessage: function (text) {
                text = String(text);
                if (port) port.postMessage(text); else queue.push(text);
            }
        };
        ready.push(function (objects) {
            port = objects.nativeChannel;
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

// Receives the page reports of a development run.
class ReportObject : public QObject {
    Q_OBJECT
public:
    std::function<void(const QString &)> onReport;

public slots:
    void report(const QString &text)
    {
        if (onReport)
            onReport(text);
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

quint16 &inspectorPort()
{
    static quint16 port = 0;
    return port;
}

// Logs the inspector's address once the engine answers there, trying for
// a few seconds after the first view is made.
void announceInspector()
{
    static bool announced = false;
    if (announced || !inspectorEnabled())
        return;
    announced = true;
    auto *socket = new QTcpSocket(qApp);
    auto *timer = new QTimer(socket);
    auto tries = std::make_shared<int>(0);
    const quint16 port = inspectorPort();
    const QString address = QStringLiteral("127.0.0.1:%1").arg(port);
    QObject::connect(socket, &QTcpSocket::connected, socket, [socket, address] {
        Log::line(QStringLiteral("inspector: open http://%1/ in a browser").arg(address));
        socket->disconnectFromHost();
        socket->deleteLater();
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, timer, [timer] { timer->start(100); });
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, tries, port, address] {
        if (++*tries > 100) {
            Log::line(QStringLiteral("inspector: the browser engine is not listening at %1").arg(address));
            socket->deleteLater();
            return;
        }
        socket->abort();
        socket->connectToHost(QHostAddress::LocalHost, port);
    });
    socket->connectToHost(QHostAddress::LocalHost, port);
}

bool &pageReportsEnabled()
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

// The channel's page side with the parts a view uses.
QString channelScriptSource(bool messages, bool reports)
{
    QFile f(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString source = QString::fromUtf8(f.readAll()) + QString::fromUtf8(CHANNEL_OPEN);
    if (messages)
        source += QString::fromUtf8(MESSAGE_CHANNEL);
    if (reports)
        source += PageReportScript::source(QStringLiteral("ready"));
    return source + QString::fromUtf8(CHANNEL_CONNECT);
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
    QPointer<ReportObject> reportObject;
    // Navigations a listener cancelled and the engine has not ended yet;
    // their end is not an error of the page.
    QSet<QUrl> cancelled;

    // The page lays out in CSS pixels of the device's pixel ratio: a stage
    // pixel is a device pixel, and the widget's own density already counts.
    // A host that shows the stage scaled scales the drawing, not the layout.
    void applyZoom()
    {
        Platform *p = Platform::current();
        const qreal ratio = p ? p->device().pixelRatio() : 1;
        Host *host = Host::current();
        view->setZoomFactor(ratio * (host ? host->nativeScale() : 1) / view->devicePixelRatioF());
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
    }
    const bool reports = pageReportsEnabled();
    if (kind == WebViewKind::Native || reports) {
        auto *channel = new QWebChannel(d->page);
        if (kind == WebViewKind::Native) {
            auto *channelObject = new ChannelObject;
            channelObject->setParent(d->page);
            d->channelObject = channelObject;
            channelObject->onMessage = [this](const QString &text) {
                WebViewEvent e(SCRIPT_MESSAGE, location(), text);
                dispatchEvent(e);
            };
            channel->registerObject(CHANNEL_OBJECT, channelObject);
        }
        if (reports) {
            auto *reportObject = new ReportObject;
            reportObject->setParent(d->page);
            d->reportObject = reportObject;
            reportObject->onReport = [this](const QString &text) {
                WebViewEvent e(PAGE_REPORT, location(), text);
                dispatchEvent(e);
            };
            channel->registerObject(REPORT_OBJECT, reportObject);
        }
        d->page->setWebChannel(channel, QWebEngineScript::MainWorld);

        QWebEngineScript script;
        script.setName(CHANNEL_SCRIPT);
        script.setSourceCode(channelScriptSource(kind == WebViewKind::Native, reports));
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        d->page->scripts().insert(script);
    }

    if (!reports) {
        d->page->onConsoleMessage = [this](ConsoleLevel level, const QString &source, int line, const QString &text) {
            logConsoleMessage(level, source, line, text);
        };
    } else {
        // The page's script reports the console calls it wraps (which reach
        // the engine from the channel's script) and the uncaught errors
        // itself; the engine's other lines (count, trace, time, its own
        // warnings) become reports of the same form.
        d->page->onConsoleMessage = [this](ConsoleLevel level, const QString &source, int line, const QString &text) {
            if (source == QStringLiteral("userscript:") + CHANNEL_SCRIPT || (level == ConsoleLevel::Error && text.startsWith(QLatin1String("Uncaught "))))
                return;
            static const char *const names[] = {"log", "warn", "error"};
            const QJsonObject report{{QStringLiteral("kind"), QStringLiteral("console")},
                                     {QStringLiteral("level"), QLatin1String(names[int(level)])},
                                     {QStringLiteral("args"), QJsonArray{text}},
                                     {QStringLiteral("url"), source},
                                     {QStringLiteral("line"), line}};
            WebViewEvent e(PAGE_REPORT, location(), QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact)));
            dispatchEvent(e);
        };
    }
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
        // The engine resets the zoom when a page of another origin commits,
        // which it tells with the new address: zoomed again at once, the
        // page's first frame already has its CSS size.
        d->applyZoom();
        WebViewEvent e(LOCATION_CHANGE, addressText(url));
        dispatchEvent(e);
    });
    // The engine ends a cancelled navigation as a stopped load (error -3,
    // with loadFinished(false)); it is neither a completion nor an error.
    connect(d->page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadSucceededStatus: {
            // Once loaded too, should the engine have reset it during the load.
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

    // A host that rescales its picture resizes the native parent; the view
    // follows to its place in it.
    if (QWidget *parent = d->view->parentWidget())
        parent->installEventFilter(this);
    setViewPort(rect);
    d->view->show();
    announceInspector();
}

void WebEngineView::enablePageReports()
{
    pageReportsEnabled() = true;
}

bool WebEngineView::pageReports()
{
    return pageReportsEnabled();
}

QString WebEngineView::enableInspector(quint16 port)
{
    // The engine reads the address when it starts, that is at the first
    // view; a port taken by then would leave it without an inspector and
    // say nothing. A free one is taken from the system for port 0.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, port))
        return QStringLiteral("--devtools: port %1 on 127.0.0.1 is taken (%2)").arg(port).arg(probe.errorString());
    inspectorPort() = probe.serverPort();
    probe.close();
    qputenv("QTWEBENGINE_REMOTE_DEBUGGING", QStringLiteral("127.0.0.1:%1").arg(inspectorPort()).toUtf8());
    inspectorEnabled() = true;
    return {};
}

WebEngineView::~WebEngineView()
{
    dispose();
}

bool WebEngineView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && d->view && watched == d->view->parentWidget())
        setViewPort(d->viewPort);
    return false;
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
    if (d->reportObject)
        d->reportObject->onReport = nullptr;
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
