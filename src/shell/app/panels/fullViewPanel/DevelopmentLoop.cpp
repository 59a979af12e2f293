/*
 * Turns the reports of the page's view and bridge into log lines and overlay entries, and turns
 * file changes into a stylesheet swap or a new load. Each load of the page that goes ahead clears
 * the overlay and the locator's maps; its completion starts a timer that the bridge's start
 * message stops, and a timer that runs out becomes an error too. Reported places and stacks pass
 * through the locator before they are logged or shown. In a burst of changes one file that needs a
 * reload outweighs all the stylesheets. The work hangs on event listeners, which dispose() takes
 * off again.
 */
#include "app/panels/fullViewPanel/DevelopmentLoop.h"

#include "app/panels/fullViewPanel/ChangeClassifier.h"
#include "app/panels/fullViewPanel/ErrorOverlay.h"
#include "wv/IWvBridge.h"
#include "wv/WvAbstractBridge.h"
#include "wv/WvAbstract.h"

#include "platform/Log.h"
#include "platform/files/FolderChangeEvent.h"
#include "platform/files/FolderWatcher.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewEvent.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// A place as a log line shows it after the level: " js/app.js:6:13", or
// nothing when the page's report has none (a stack trace limit of 0).
QString spaced(const QString &place)
{
    // The space travels with the place, so "page error%1: ..." reads "page error js/app.js:6:13:
    // ..." with a place and "page error: ..." without one.
    return place.isEmpty() ? QString() : QLatin1Char(' ') + place;
}

// Fetches each linked stylesheet among `paths` (local paths) again under a
// new query, the old link going once the new one has loaded, and gives the
// paths it found linked.
const char *const SWAP_STYLES = R"JS(
(function (paths) {
    var found = [], stamp = String(Date.now());
    document.querySelectorAll('link[rel~="stylesheet"][href]').forEach(function (link) {
        var url = new URL(link.href, location.href);
        var path = decodeURIComponent(url.pathname);
        if (url.protocol !== 'file:' || paths.indexOf(path) < 0) return;
        url.searchParams.set('brentola-style', stamp);
        var next = link.cloneNode();
        next.href = url.href;
        next.onload = next.onerror = function () { link.remove(); };
        link.after(next);
        if (found.indexOf(path) < 0) found.push(path);
    });
    return found;
})(%1)
)JS";

// What a failed file was to the page, by the element that asked for it.
QString fileKind(const QString &tag)
{
    if (tag == QLatin1String("script"))
        return QStringLiteral("script");
    if (tag == QLatin1String("link"))
        return QStringLiteral("stylesheet");
    if (tag == QLatin1String("img") || tag == QLatin1String("image") || tag == QLatin1String("picture"))
        return QStringLiteral("picture");
    // A tag not listed names itself in the message, as in "The video a.mp4 failed to load".
    return tag;
}

} // namespace

// The view is taken from the host once, here, so the host must have made it before. The folder is
// cleaned of a trailing slash because later code joins and compares it with '/' added, and the
// locator is built from that cleaned member.
DevelopmentLoop::DevelopmentLoop(WvAbstract *host, IWvBridge *bridge, QString contentFolder, QString startUrl,
                                 bool watch, QObject *parent)
    : QObject(parent),
      m_host(host),
      m_view(host ? host->webView() : nullptr),
      m_bridge(bridge),
      m_folder(QDir::cleanPath(contentFolder)),
      m_startUrl(std::move(startUrl)),
      m_locator(m_folder),
      m_overlay(new ErrorOverlay(this))
{
    // One message a load is enough: a repeating timer would add the same error every 5 s until the
    // page started.
    m_startLimit.setSingleShot(true);
    m_startLimit.setInterval(START_LIMIT_MS);
    connect(&m_startLimit, &QTimer::timeout, this, [this] {
        // Whole seconds: 5000 / 1000 gives 5, while a limit under 1000 would read as 0 s.
        showError(QStringLiteral("The page has not sent its start message %1 s after it loaded").arg(START_LIMIT_MS / 1000),
                  m_locator.relative(QUrl(m_startUrl).adjusted(QUrl::RemoveQuery).toString()), QString());
    });
    if (m_view) {
        m_view->addEventListener(platform::WebView::PAGE_REPORT, this, &DevelopmentLoop::onReport);
        // After the bridge's own listeners, which may cancel a navigation.
        m_view->addEventListener(platform::WebView::LOCATION_CHANGING, this, &DevelopmentLoop::onLocationChanging, -100);
        m_view->addEventListener(platform::WebView::COMPLETE, this, &DevelopmentLoop::onComplete);
    }
    if (m_bridge)
        m_bridge->addEventListener(WvAbstractBridge::STARTED, this, &DevelopmentLoop::onStarted);
    // Without `watch` the watcher stays empty: errors are still logged and shown, but no file
    // change touches the page.
    if (watch) {
        m_watcher.reset(new platform::FolderWatcher(m_folder, SETTLE_MS, this,
                                                    &ChangeClassifier::ignored));
        m_watcher->addEventListener(platform::FolderWatcher::CHANGE, this, &DevelopmentLoop::onContentChanged);
    }
}

DevelopmentLoop::~DevelopmentLoop()
{
    dispose();
}

// May run twice, once by the owner and again from the destructor, so each step has to bear
// repeating. The host's view and the bridge can be gone before the loop, which is why their
// pointers are checked.
void DevelopmentLoop::dispose()
{
    m_watcher.reset();
    m_startLimit.stop();
    if (m_view)
        m_view->removeEventListenersOf(this);
    if (m_bridge)
        m_bridge->removeEventListenersOf(this);
    m_overlay->close();
}

bool DevelopmentLoop::isPage(const QString &url) const
{
    // With the start address index.html?start, both index.html and index.html#menu count as the
    // page, other.html does not.
    return QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) == QUrl(m_startUrl).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
}

void DevelopmentLoop::onLocationChanging(platform::Event &event)
{
    auto &e = static_cast<platform::WebViewEvent &>(event);
    // A cancelled navigation leaves the present page standing, so its errors must stay listed.
    // This test works only because the listener runs late, at priority -100, when the others have
    // had their say.
    if (e.isDefaultPrevented() || !isPage(e.location()))
        return;
    // A new load of the page: its errors so far are over, and the files
    // may have changed.
    m_startLimit.stop();
    m_overlay->close();
    // Maps are kept by script path, so a rebuilt script would otherwise be placed by its old map.
    m_locator.forget();
}

void DevelopmentLoop::onComplete(platform::Event &event)
{
    // Starting a timer that runs already sets it back, so the limit counts from the latest
    // completion.
    if (isPage(static_cast<platform::WebViewEvent &>(event).location()))
        m_startLimit.start();
}

void DevelopmentLoop::onStarted(platform::Event &)
{
    m_startLimit.stop();
}

void DevelopmentLoop::showError(const QString &message, const QString &place, const QString &stack)
{
    // Without a host the stage is null: the overlay then logs and keeps the error but cannot show
    // it.
    m_overlay->add(m_host ? m_host->stage() : nullptr, message, place, stack);
}

// Sorts a report by its `kind`. A console call is only logged, a failed file writes its own log
// line and may be shown, and errors and rejections fill message, place and stack for the shared
// end of the method.
void DevelopmentLoop::onReport(platform::Event &event)
{
    const QJsonObject report = QJsonDocument::fromJson(static_cast<platform::WebViewEvent &>(event).data().toUtf8()).object();
    const QString kind = report.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("console")) {
        QStringList texts;
        for (const QJsonValue &arg : report.value(QStringLiteral("args")).toArray()) {
            // A plain value comes as text and is used as it is. An object carries an error's
            // fields: its stack with mapped places is preferred, and without one the text is built
            // as "TypeError: x is not a function".
            if (!arg.isObject()) {
                texts << arg.toString();
                continue;
            }
            const QJsonObject error = arg.toObject();
            const QString stack = error.value(QStringLiteral("stack")).toString();
            texts << (stack.isEmpty() ? error.value(QStringLiteral("name")).toString() + QStringLiteral(": ")
                                            + error.value(QStringLiteral("message")).toString()
                                      : m_locator.stack(stack));
        }
        // `at` holds stack text, whose first frame gives the place. Otherwise only an address and
        // a line are known, and without a column no source map is asked.
        const QString place = report.contains(QStringLiteral("at"))
                                  ? m_locator.firstPlace(report.value(QStringLiteral("at")).toString())
                                  : m_locator.place(report.value(QStringLiteral("url")).toString(),
                                                    report.value(QStringLiteral("line")).toInt());
        // All three values go into one arg() call, so a "%1" in the page's own text is not taken
        // for a placeholder.
        platform::Log::line(QStringLiteral("page %1%2: %3")
                                .arg(report.value(QStringLiteral("level")).toString(), spaced(place),
                                     platform::WebView::oneLine(texts.join(QLatin1Char(' ')))));
        return;
    }
    QString message, place, stack;
    if (kind == QLatin1String("error")) {
        message = report.value(QStringLiteral("message")).toString();
        stack = m_locator.stack(report.value(QStringLiteral("stack")).toString());
        const QString url = report.value(QStringLiteral("url")).toString();
        // The stack is mapped by now, and reading a place from it again changes nothing:
        // "js/app.js:6:13" is no file address, so the locator gives it back as it is.
        place = url.isEmpty() ? m_locator.firstPlace(stack)
                              : m_locator.place(url, report.value(QStringLiteral("line")).toInt(),
                                                report.value(QStringLiteral("column")).toInt());
    } else if (kind == QLatin1String("rejection")) {
        // The prefix tells a rejected promise from a thrown error. A promise rejected with a plain
        // value may bring no stack, and then place and frames stay empty.
        message = QStringLiteral("Uncaught (in promise) ") + report.value(QStringLiteral("message")).toString();
        stack = m_locator.stack(report.value(QStringLiteral("stack")).toString());
        place = m_locator.firstPlace(stack);
    } else if (kind == QLatin1String("resource")) {
        const QString url = report.value(QStringLiteral("url")).toString();
        place = m_locator.relative(url);
        message = QStringLiteral("The %1 %2 failed to load").arg(fileKind(report.value(QStringLiteral("tag")).toString()), place);
        platform::Log::line(QStringLiteral("page error%1: failed to load").arg(spaced(place)));
        // Cleaning resolves ".." before the prefix test: in the folder /www/app, the file
        // /www/app/../x.css becomes /www/x.css and is only logged. The '/' in the test keeps out a
        // neighbour such as /www/app2.
        const QString path = QUrl(url).isLocalFile() ? QDir::cleanPath(QUrl(url).toLocalFile()) : QString();
        // Only the content folder's own files are the developer's to mend.
        if (path.startsWith(m_folder + QLatin1Char('/')))
            showError(message, place, QString());
        return;
    } else {
        // Unknown kinds are dropped, and so is a report that is not a JSON object, since its kind
        // reads as empty.
        return;
    }
    QStringList frames = stack.split(QLatin1Char('\n'));
    // The log line starts with the message, so of the stack only the "at ..." lines are kept. The
    // overlay gets the full stack and filters it itself.
    frames.removeIf([](const QString &l) { return !l.trimmed().startsWith(QLatin1String("at ")); });
    platform::Log::line(QStringLiteral("page error%1: %2").arg(spaced(place), platform::WebView::oneLine((QStringList{message} + frames).join(QLatin1Char('\n')))));
    showError(message, place, stack);
}

void DevelopmentLoop::onContentChanged(platform::Event &event)
{
    QStringList styles;
    QString other;
    for (const QString &path : static_cast<platform::FolderChangeEvent &>(event).paths()) {
        switch (ChangeClassifier::classify(path)) {
        case ChangeClassifier::Kind::Ignored:
            break;
        case ChangeClassifier::Kind::Style:
            styles << path;
            break;
        case ChangeClassifier::Kind::Reload:
            // One load covers every change, so the first path is enough to name in the log;
            // stylesheets are all kept because each is swapped by itself.
            if (other.isEmpty())
                other = path;
            break;
        }
    }
    if (!other.isEmpty())
        reload(other);
    else if (!styles.isEmpty())
        swapStyles(styles);
}

void DevelopmentLoop::reload(const QString &changed)
{
    platform::Log::line(QStringLiteral("reload after a change of %1").arg(changed));
    // The overlay is not cleared here but in onLocationChanging(), when the view reports the
    // navigation.
    if (m_host)
        m_host->loadUrl(m_startUrl);
}

void DevelopmentLoop::swapStyles(const QStringList &styles)
{
    if (!m_view)
        return;
    QJsonArray paths;
    // The watcher's paths are relative to the folder, while the script compares full ones:
    // css/a.css goes out as /www/app/css/a.css.
    for (const QString &style : styles)
        paths.append(m_folder + QLatin1Char('/') + style);
    // A JSON array is also a JavaScript literal, so quotes and backslashes in file names arrive
    // escaped.
    const QString script = QString::fromUtf8(SWAP_STYLES).arg(QString::fromUtf8(QJsonDocument(paths).toJson(QJsonDocument::Compact)));
    // The answer may come after the loop is deleted, hence the guarded pointer and the copies of
    // list and folder.
    m_view->evaluateJavaScript(script, [self = QPointer<DevelopmentLoop>(this), styles, folder = m_folder](const QJsonValue &result) {
        if (!self)
            return;
        // Anything but an array reads as an empty one; then every style counts as unlinked and the
        // page is loaded again.
        const QJsonArray found = result.toArray();
        QString unlinked;
        for (const QString &style : styles) {
            if (found.contains(folder + QLatin1Char('/') + style))
                platform::Log::line(QStringLiteral("style %1 swapped").arg(style));
            else if (unlinked.isEmpty())
                unlinked = style;
        }
        // A stylesheet the page does not link itself (an import, say) needs
        // the page loaded again.
        if (!unlinked.isEmpty())
            self->reload(unlinked);
    });
}
