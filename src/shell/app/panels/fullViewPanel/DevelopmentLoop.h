#pragma once

#include "app/panels/fullViewPanel/ScriptLocator.h"

#include "platform/events/AsyncChild.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class ErrorOverlay;
class IWvBridge;
class WvAbstract;

namespace platform {
class Event;
class FolderWatcher;
class WebView;
} // namespace platform

// The web developer's loop of the full-view panel in a development run.
// The page's reports (platform::WebView::PAGE_REPORT) become log lines with
// readable values and places ("page log js/app.js:6:13: hello {a: 1}"), and
// its errors (syntax, uncaught, unhandled rejections, files of the content
// folder that failed to load, no start message START_LIMIT_MS after the
// page loaded) show in an ErrorOverlay, which the next load of the page
// clears. With a working content folder, a burst of changes of its files
// swaps changed stylesheets into the running page and loads the page again
// for anything else (ChangeClassifier).
class DevelopmentLoop : public QObject {
    Q_OBJECT
public:
    static constexpr int START_LIMIT_MS = 5000;
    // The quiet time that ends a burst of changes: an editor's save takes a
    // few milliseconds, and a swapped stylesheet should show at once.
    static constexpr int SETTLE_MS = 50;

    // Follows `host`'s view (made already) and `bridge`; watches
    // `contentFolder` when `watch`. `startUrl` is the page's address.
    DevelopmentLoop(WvAbstract *host, IWvBridge *bridge, QString contentFolder, QString startUrl, bool watch,
                    QObject *parent = nullptr);
    ~DevelopmentLoop() override;

    // Stops watching and listening.
    void dispose();

    ErrorOverlay *overlay() const { return m_overlay; }

private:
    void onReport(platform::Event &event);
    void onLocationChanging(platform::Event &event);
    void onComplete(platform::Event &event);
    void onStarted(platform::Event &event);
    void onContentChanged(platform::Event &event);
    void reload(const QString &changed);
    void swapStyles(const QStringList &styles);
    void showError(const QString &message, const QString &place, const QString &stack);
    // Whether an address is that of the page, whatever its query.
    bool isPage(const QString &url) const;

    QPointer<WvAbstract> m_host;
    QPointer<platform::WebView> m_view;
    QPointer<IWvBridge> m_bridge;
    QString m_folder;
    QString m_startUrl;
    ScriptLocator m_locator;
    ErrorOverlay *m_overlay;
    platform::AsyncChild<platform::FolderWatcher> m_watcher{this};
    QTimer m_startLimit;
};
