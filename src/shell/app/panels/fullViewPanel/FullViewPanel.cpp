#include "app/panels/fullViewPanel/FullViewPanel.h"

#include "app/data/DataManager.h"
#include "app/panels/fullViewPanel/DefaultService.h"
#include "wv/IWvBridge.h"
#include "wv/WvAbstract.h"
#include "wv/WvAbstractBridge.h"

#include "Layout.h"
#include "Size.h"

#include "platform/Log.h"

#include <QUrl>

FullViewPanel::FullViewPanel(DefaultService::ScannerPlace scannerPlace, QObject *parent) : DisplayContainer(parent)
{
    const QRectF bounds = Layout::that().visibleBounds();
    std::unique_ptr<WvAbstract> host = WvAbstract::factory(Size(bounds.width(), bounds.height()));
    host->setX(bounds.left());
    host->setY(bounds.top());
    m_host = host.get();
    addChild(host.release());
    m_bridge = m_host->bridge();
    m_service = std::make_shared<DefaultService>();
    m_service->setScannerPlace(std::move(scannerPlace));
    m_bridge->setDefaultService(m_service);
    m_bridge->addEventListener(WvAbstractBridge::STARTED, this, &FullViewPanel::onBridgeStarted);
}

FullViewPanel::~FullViewPanel() = default;

QString FullViewPanel::startUrl()
{
    return QUrl::fromLocalFile(DataManager::resolveStorePath(DataManager::CONTENT_FOLDER + QStringLiteral("/index.html")))
               .toString()
           + QStringLiteral("?start");
}

void FullViewPanel::init(const QJsonValue &)
{
    m_host->create();
    m_host->setVisible(false);
    m_host->loadUrl(startUrl());
}

void FullViewPanel::dispose()
{
    if (m_bridge)
        m_bridge->removeEventListener(WvAbstractBridge::STARTED, this, &FullViewPanel::onBridgeStarted);
    if (m_host)
        m_host->dispose(true);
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
}
