/*
 * Brings the application up in one constructor pass and then reacts to events. The stage, layout,
 * service address and storage folder are set first; then the main container is built, placed and
 * initialised, and a timer starts the data manager. A listener polls on each frame until the
 * container reports ready, then removes itself and starts push registration, whose token event
 * leads to the session branch. Activating the application takes the same branch again.
 */
#include "BrentolaTessavo.h"

#include "C64.h"
#include "Common.h"
#include "Globals.h"
#include "JSON2.h"
#include "Layout.h"
#include "actions/qs/ActionQSPushRegister.h"
#include "actions/qs/ActionQSUserRemoteInfoUpdate.h"
#include "app/FullScreenSpinner.h"
#include "app/data/DataArchive.h"
#include "app/data/DataManager.h"
#include "app/data/MeSessionInfo.h"
#include "app/panels/fullViewPanel/FullViewPanel.h"
#include "azure/push/AzureEventRegistration.h"
#include "azure/push/AzurePushNotification.h"
#include "rfile/RfConfig.h"
#include "social/QuarnServices.h"
#include "social/data/QuarnUserChannelInfo.h"
#include "social/data/QuarnUserRemoteInfo.h"

#include "platform/Log.h"
#include "platform/app/InvokeEvent.h"
#include "platform/app/Platform.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyboardEvent.h"

#include <QTimer>

namespace {
QString text(const QString &value)
{
    // A null text prints as "null" and an empty one as nothing, so the log keeps the two apart.
    return value.isNull() ? QStringLiteral("null") : value;
}

// A bare string literal handed to text() would land here, since C++ ranks pointer to bool above
// the conversion to QString; pass a QString instead.
QString text(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString text(const QRectF &r)
{
    return QStringLiteral("(x=%1, y=%2, w=%3, h=%4)")
        .arg(JSON2::numberText(r.x()), JSON2::numberText(r.y()), JSON2::numberText(r.width()),
             JSON2::numberText(r.height()));
}

void fact(const QString &label, const QString &value)
{
    // leftJustified() pads but does not cut: ">>> versionNumber:" has 18 characters and gets two
    // blanks, so its value starts in column 22. A label longer than 20 characters pushes its value
    // to the right.
    platform::Log::line(label.leftJustified(20) + QLatin1Char(' ') + value);
}
} // namespace

BrentolaTessavo::BrentolaTessavo(platform::Stage *stage)
{
    stage->addChild(this);
    Common::init(stage);
    C64::init(stage);

    // The layout is made first, so that it fixes its design size from the
    // declared orientation before anything reads it. The surface itself is
    // always drawn one to one from its top-left corner, and the desktop
    // launches it in the declared orientation.
    Layout::that();

    auto *p = platform::Platform::current();
    Q_ASSERT(p);
    platform::Application &app = p->application();
    app.setKeepAwake(true);

    // Both are set before the container and the data manager are made below, so they are in place
    // when those start work.
    QuarnServices::setBaseUrl(Globals::BASE_URL());
    RfConfig::setDefaultBaseFolder(Globals::BaseLocalStore());

    app.addEventListener(platform::Application::DEACTIVATE, this, &BrentolaTessavo::onDeactivateApp);
    app.addEventListener(platform::Application::SUSPEND, this, &BrentolaTessavo::onDeactivateApp);
    app.addEventListener(platform::Application::ACTIVATE, this, &BrentolaTessavo::onActivateApp);
    app.addEventListener(platform::InvokeEvent::INVOKE, this, &BrentolaTessavo::onInvokeApp);
    stage->addEventListener(platform::KeyboardEvent::KEY_DOWN, this, &BrentolaTessavo::onSystemKeyDown);

    logStartupFacts();

    // The design canvas, scaled to the screen's long side and centred.
    auto *container = new MainContainer(containerStartup());
    m_container = container;
    addChild(container);
    Layout &layout = Layout::that();
    const double s = layout.deviceScale();
    container->setScale(s);
    // Half of the space left over goes on each side: a canvas 1000 wide at scale 0.5 on a surface
    // 600 wide gives (600 - 500) / 2 = 50. A scaled canvas larger than the surface gets a negative
    // offset and runs over equally on both sides.
    container->setPosition((layout.deviceSize().width - layout.size().width * s) / 2,
                           (layout.deviceSize().height - layout.size().height * s) / 2);
    container->init();

    // The data manager exists at once; its start-up steps begin 300 ms later.
    DataManager::that();
    // `this` is the timer's context, so the call is dropped if this object is destroyed before the
    // time is up.
    QTimer::singleShot(300, this, [] { DataManager::that().init(); });

    m_startupPoll = stage->addEventListener(platform::Stage::ENTER_FRAME, this, [this](platform::Event &e) {
        onStartupProcess(e);
    });
}

BrentolaTessavo::~BrentolaTessavo() = default;

MainContainer::Startup BrentolaTessavo::containerStartup()
{
    MainContainer::Startup startup;
    startup.dataReady = [] { return DataManager::that().ready(); };
    startup.dataArchive = [] { return DataManager::that().dataArchive(); };
    startup.storeDataArchive = [](std::shared_ptr<DataArchive> archive) {
        DataManager::that().setDataArchive(std::move(archive));
    };
    // scannerPlace() is called when the panel is made, not here. This method runs as an argument
    // of the container's constructor, before m_container is set, so a place taken now would hold a
    // null container.
    startup.firstPanel = [this] { return std::unique_ptr<IPanel>(std::make_unique<FullViewPanel>(scannerPlace())); };
    startup.downloadProgress = [] { return DataManager::that().archiveProgress(); };
    return startup;
}

DefaultService::ScannerPlace BrentolaTessavo::scannerPlace() const
{
    // The lambdas keep a copy of the guarded pointer, not `this`. Once the container is gone they
    // give a null desk and ignore spinner changes.
    const QPointer<MainContainer> container = m_container;
    return {
        [container]() -> platform::DisplayContainer * { return container ? container->superDesk() : nullptr; },
        [container](int value) {
            if (container)
                container->spinner()->setShow(value);
        },
    };
}

void BrentolaTessavo::logStartupFacts()
{
    Layout &layout = Layout::that();
    fact(QStringLiteral(">>> versionNumber:"), text(Globals::versionNumber()));
    fact(QStringLiteral(">>> xmlAspectRatio:"), text(layout.xmlAspectRatio()));
    fact(QStringLiteral(">>> aspectRatio:"), text(layout.aspectRatio()));
    fact(QStringLiteral(">>> deviceUid:"), text(Globals::deviceUid()));
    fact(QStringLiteral(">>> deviceType:"), text(Globals::deviceType()));
    fact(QStringLiteral(">>> isDebugger:"), text(Globals::isDebugger()));
    fact(QStringLiteral(">>> deviceLocale:"), text(Globals::deviceLocale()));
    fact(QStringLiteral(">>> hasNetwork:"), text(Globals::hasNetwork()));
    // The size label keeps its own padding: five blanks, a tab, three blanks.
    platform::Log::line(QStringLiteral(">>> size:     \t   ") + QLatin1Char(' ') + layout.size().toString());
    fact(QStringLiteral(">>> deviceSize:"), layout.deviceSize().toString());
    fact(QStringLiteral(">>> safeBounds:"), text(layout.safeBounds()));
    fact(QStringLiteral(">>> visibleBounds:"), text(layout.visibleBounds()));
    fact(QStringLiteral(">>> xmlRetina:"), text(layout.xmlHightDisplayResolution()));
}

void BrentolaTessavo::onStartupProcess(platform::Event &)
{
    if (!m_container || !m_container->ready())
        return;
    // The poll is removed before onStartupApp() is called, so that the start-up goes on once and
    // later frames no longer come here.
    if (auto *surface = stage())
        surface->removeEventListener(m_startupPoll);
    m_startupPoll = 0;
    onStartupApp();
}

void BrentolaTessavo::onStartupApp()
{
    platform::Log::line(QStringLiteral("onStartupApp"));
    AzurePushNotification *push = Globals::pushManager();
    // The listener is added before init(), so that a registration announced during that call is
    // still heard.
    push->addEventListener(AzureEventRegistration::PUSH_REGISTRATION_DONE, this,
                           &BrentolaTessavo::onPushRegistrationToken);
    push->init(Globals::GCM_PROJECT_NUMBER());
}

void BrentolaTessavo::onPushRegistrationToken(AzureEventRegistration &e)
{
    platform::Log::line(QStringLiteral("onPushRegistrationToken ") + e.devicePushToken());
    runSessionBranch();
}

// Reached after push registration and on each activation, so the service can be told about the
// device several times in one run. The session is looked up afresh each time, and the choice may
// differ between calls.
void BrentolaTessavo::runSessionBranch()
{
    const auto me = DataManager::that().me();
    ActionAbstract *action = nullptr;
    if (me->sessionReady()) {
        action = new ActionQSUserRemoteInfoUpdate(nullptr, me->info().get(), -1, this);
    } else {
        QuarnUserChannelInfo device(QJsonValue::Null, true);
        action = new ActionQSPushRegister(nullptr, &device, this);
    }
    action->execDetached(ActionAbstract::DLG_NO);
}

void BrentolaTessavo::onActivateApp(platform::Event &)
{
    platform::Log::line(QStringLiteral("onActivateApp"));
    runSessionBranch();
}

// Serves both DEACTIVATE and SUSPEND, so the line can appear twice when both events arrive.
void BrentolaTessavo::onDeactivateApp(platform::Event &)
{
    platform::Log::line(QStringLiteral("onDeactivateApp"));
}

void BrentolaTessavo::onInvokeApp(platform::Event &)
{
    platform::Log::line(QStringLiteral("onInvokeApp"));
}

void BrentolaTessavo::onSystemKeyDown(platform::KeyboardEvent &e)
{
    if (e.keyCode() != platform::Stage::BACK_KEY)
        return;
    e.preventDefault();
    platform::Log::line(QStringLiteral("back key: the application ends"));
    if (auto *p = platform::Platform::current())
        p->application().exit();
}
