/*
 * Sets up the web view host, loads the start page into it out of sight and loads it again after a
 * crash. The constructor wires service and listeners to the bridge before init() makes the view
 * and loads, so they are in place when the page starts. setActive(true) then brings the view into
 * sight. dispose() ends the development loop and the trial before the host they work on.
 */
#include "app/panels/fullViewPanel/FullViewPanel.h"

#include "app/FullScreenSpinner.h"
#include "app/data/DataManager.h"
#include "app/panels/fullViewPanel/ContentTrial.h"
#include "app/panels/fullViewPanel/DefaultService.h"
#include "app/panels/fullViewPanel/DevelopmentLoop.h"
#include "wv/IWvBridge.h"
#include "wv/WvAbstract.h"
#include "wv/WvAbstractBridge.h"
#include "wv/WvEvent.h"
#include "wv/WvFactory.h"

#include "Layout.h"
#include "Size.h"

#include "platform/Log.h"
#include "platform/app/Platform.h"
#include "platform/webview/WebViewFactory.h"

#include <QUrl>

FullViewPanel::FullViewPanel(DefaultService::ScannerPlace scannerPlace, QObject *parent) : DisplayContainer(parent)
{
    const QRectF bounds = Layout::that().visibleBounds();
    std::unique_ptr<WvAbstract> host = WvFactory::factory(Size(bounds.width(), bounds.height()));
    host->setX(bounds.left());
    host->setY(bounds.top());
    m_host = host.get();
    // release() hands the host to the display list and empties the unique_ptr, so m_host has to be
    // taken before; it only watches the host.
    addChild(host.release());
    m_bridge = m_host->bridge();
    m_service = std::make_shared<DefaultService>();
    // Copied before the move below, which may leave scannerPlace empty.
    m_showSpinner = scannerPlace.spinner;
    m_service->setScannerPlace(std::move(scannerPlace));
    m_bridge->setDefaultService(m_service);
    m_bridge->addEventListener(WvAbstractBridge::STARTED, this, &FullViewPanel::onBridgeStarted);
    m_host->addEventListener(WvEvent::RENDER_PROCESS_TERMINATED, this, &FullViewPanel::onPageCrashed);
}

FullViewPanel::~FullViewPanel() = default;

QString FullViewPanel::startUrl()
{
    // The query is added to the finished address: inside the file path its '?' would be encoded as
    // part of the name.
    return QUrl::fromLocalFile(DataManager::contentFolder() + QStringLiteral("/index.html"))
               .toString()
           + QStringLiteral("?start");
}

void FullViewPanel::init(const QJsonValue &)
{
    // The view must exist before it can be hidden or followed by the loop.
    m_host->create();
    m_host->setVisible(false);
    // The loop follows the view just made.
    delete m_developmentLoop;
    // Either condition starts the loop, but only live content has its folder watched; with the
    // page's reports alone the loop just logs and shows errors.
    if (DataManager::showsLiveContent() || platform::WebViewFactory::pageReports())
        m_developmentLoop = new DevelopmentLoop(m_host, m_bridge, DataManager::contentFolder(), startUrl(),
                                                DataManager::showsLiveContent(), this);
    // The loop is listening by now, so it sees the first load as well.
    m_host->loadUrl(startUrl());
    auto *p = platform::Platform::current();
    delete m_trial;
    // Without a current platform there are no settings to read, so the default limit applies.
    m_trial = new ContentTrial(m_host, startUrl(),
                               p ? p->settings().contentStartLimit() : platform::Settings::DEFAULT_CONTENT_START_LIMIT_MS,
                               this);
}

void FullViewPanel::dispose()
{
    delete m_developmentLoop;
    if (m_trial)
        m_trial->dispose();
    if (m_bridge)
        m_bridge->removeEventListener(WvAbstractBridge::STARTED, this, &FullViewPanel::onBridgeStarted);
    if (m_host) {
        m_host->removeEventListener(WvEvent::RENDER_PROCESS_TERMINATED, this, &FullViewPanel::onPageCrashed);
        m_host->dispose(true);
    }
}

void FullViewPanel::setActive(bool active)
{
    if (!m_host)
        return;
    if (active)
        m_host->setVisible(true);
    else
        m_host->setFreeze(false);
}

void FullViewPanel::onBridgeStarted(platform::Event &)
{
    platform::Log::line(QStringLiteral("onBridgeStarted"));
    if (auto *p = platform::Platform::current())
        platform::Log::line(QStringLiteral("page started %1 ms after launch").arg(p->msSinceLaunch()));
}

void FullViewPanel::onPageCrashed(WvEvent &e)
{
    // The timer is invalid until the first crash, which therefore always reloads. It starts only
    // at a reload: after one at 0 s, a crash at 40 s shows the error state, and one at 70 s loads
    // the page again.
    if (m_sinceCrash.isValid() && m_sinceCrash.elapsed() < CRASH_WINDOW_MS) {
        platform::Log::line(QStringLiteral("web page %1 again (exit code %2): showing the error state")
                                .arg(e.data())
                                .arg(e.code()));
        // The panel can be built without a scanner place, and calling an empty function would
        // throw.
        if (m_showSpinner)
            m_showSpinner(FullScreenSpinner::ERROR);
        return;
    }
    platform::Log::line(QStringLiteral("web page %1 (exit code %2): loading it again").arg(e.data()).arg(e.code()));
    m_sinceCrash.start();
    m_host->loadUrl(startUrl());
}
