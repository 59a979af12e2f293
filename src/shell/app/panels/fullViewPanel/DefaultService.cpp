/*
 * Answers the page's requests to the service "default": startup data, session changes, opening an
 * address outside the app, and a scan. The constructor binds the operation names to their
 * handlers; a handler replies through `callBack` and returns true, or refuses by returning false
 * without a reply. The scan outlives its request: ocr replies at once, and onScannerDone later
 * calls the page function named in the request. In between, m_scanner marks the scan as running
 * and the page stays frozen.
 */
#include "app/panels/fullViewPanel/DefaultService.h"

#include "app/data/DataManager.h"
#include "app/data/MeSessionInfo.h"
#include "social/QuarnSession.h"
#include "social/data/QuarnSocialUser.h"

#include "wv/IWv.h"
#include "wv/IWvBridge.h"

#include "CustomEvent.h"
#include "Globals.h"
#include "Int21h.h"
#include "OcrDetect.h"

#include "platform/Log.h"
#include "platform/analytics/AnalyticsTracker.h"
#include "platform/display/DisplayContainer.h"

#include <QJsonObject>
#include <QUrl>

namespace {
const QJsonObject SUCCESS{{QStringLiteral("Success"), true}};
} // namespace

DefaultService::DefaultService(QObject *parent) : WvServiceDefault(QStringLiteral("default"), parent)
{
    declareOperation(QStringLiteral("sessionUpdate"), this, &DefaultService::sessionUpdate);
    declareOperation(QStringLiteral("openExternalUrl"), this, &DefaultService::openExternalUrl);
    declareOperation(QStringLiteral("ocr"), this, &DefaultService::ocr);
}

DefaultService::~DefaultService() = default;

QJsonValue DefaultService::getStartupData(const QJsonValue &jData)
{
    sendStartEvent(jData);
    // Before the conversion, so the page gets the session and network state of this start and not
    // those of the last one.
    m_aData.refresh();
    return m_aData.toJsonObject();
}

void DefaultService::sendStartEvent(const QJsonValue &jData)
{
    platform::AnalyticsTracker *tracker = platform::AnalyticsTracker::forTrackingId(Globals::GA_TRACKING_ID());
    if (!tracker)
        return;
    const std::shared_ptr<MeSessionInfo> me = DataManager::that().me();
    // Set before the event is sent, so that the event goes out with it. The user is read only when
    // the session is ready; otherwise an empty text takes the place of an address set earlier.
    tracker->set(QStringLiteral("&email"), me->sessionReady() ? me->user()->Email() : QString(""));
    tracker->sendEvent(QStringLiteral("user"), jData.toObject().value(QLatin1String("page")).toString());
}

bool DefaultService::sessionUpdate(const QJsonValue &args, const Reply &callBack)
{
    platform::Log::line(QStringLiteral("HERE: sessionUpdate"));
    std::shared_ptr<QuarnSession> session;
    // Null or missing arguments mean that the session has ended: `session` stays null, and so does
    // what setMe gets below.
    if (!args.isNull() && !args.isUndefined())
        session = std::make_shared<QuarnSession>(args);
    const std::shared_ptr<MeSessionInfo> me = DataManager::that().me();
    me->setSession(session);
    DataManager::that().setMe(session ? me : nullptr);
    callBack(SUCCESS);
    return true;
}

bool DefaultService::openExternalUrl(const QJsonValue &args, const Reply &callBack)
{
    platform::Log::line(QStringLiteral("HERE: openExternalUrl"));
    const QJsonValue named = args.toObject().value(QLatin1String("url"));
    // A request without an address opens nothing and still succeeds. An address that is not a
    // string becomes an empty text, has no scheme and is refused below.
    if (!named.isNull() && !named.isUndefined()) {
        const QString url = named.toString();
        // Only web and mail addresses leave the app: a page must not make the
        // system open local files or hand addresses to other handlers. A
        // refused address fails the request, so the page is not told it opened.
        const QString scheme = QUrl(url).scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")) {
            platform::Log::line(QStringLiteral("openExternalUrl: refused an address that is not http, https or mailto"));
            return false;
        }
        Int21h::navigateUrl(url);
    }
    callBack(SUCCESS);
    return true;
}

bool DefaultService::ocr(const QJsonValue &args, const Reply &callBack)
{
    const QJsonValue ret = args.toObject().value(QLatin1String("ret"));
    // `ret` names the page function that receives the result; without it a scan could not be
    // answered, so none is opened.
    if (!ret.isString() || ret.toString().isEmpty())
        return false;
    platform::Log::line(QStringLiteral("HERE: ocr"));
    if (m_scanner) {
        platform::Log::line(QStringLiteral("ocr: a scanner is already open"));
        return false;
    }
    IWvBridge *bridge = this->bridge();
    platform::DisplayContainer *layer = m_scannerPlace.layer ? m_scannerPlace.layer() : nullptr;
    // Tested before the freeze, so a refused request leaves the page usable.
    if (!bridge || !bridge->view() || !layer) {
        platform::Log::line(QStringLiteral("ocr: no page or no layer to show the scanner on"));
        return false;
    }
    bridge->view()->setFreeze(true);
    auto *scanner = new OcrDetect;
    m_scanner = scanner;
    if (m_scannerPlace.spinner)
        scanner->setSpinner(m_scannerPlace.spinner);
    layer->addChild(scanner);
    scanner->init();
    const QString fName = ret.toString();
    // The listener holds a guarded pointer, which turns null if the scanner is destroyed before
    // the call; the function name is captured by value because it must outlive this method.
    const QPointer<OcrDetect> guard(scanner);
    scanner->addEventListener(OcrDetect::DONE, this, [this, guard, fName](platform::Event &e) {
        onScannerDone(guard, fName, static_cast<CustomEvent &>(e).args().value<QJsonValue>());
    });
    // The reply only confirms the request by echoing the function name; the result comes through
    // onScannerDone.
    callBack(fName);
    return true;
}

void DefaultService::onScannerDone(const QPointer<OcrDetect> &scanner, const QString &ret, const QJsonValue &result)
{
    if (!scanner)
        return;
    scanner->removeEventListenersOf(this); // a later DONE is ignored
    // Lets the next ocr request through; a different scanner noted there by now is left alone.
    if (m_scanner == scanner)
        m_scanner = nullptr;
    // The page may have gone while the scanner was open; the scanner is still taken down, and only
    // the unfreeze and the call to the page are left out.
    IWvBridge *bridge = this->bridge();
    if (bridge && bridge->view())
        bridge->view()->setFreeze(false);
    scanner->dispose();
    if (platform::DisplayContainer *layer = scanner->displayParent())
        layer->removeChild(scanner);
    // This runs inside the scanner's own DONE event, so deleting it at once would destroy the
    // object whose call is still on the stack.
    scanner->deleteLater();
    // Comes last, so the page is unfrozen and m_scanner is free if the called function asks for
    // another scan.
    if (bridge)
        bridge->callJavascriptFunction(ret, result);
}
