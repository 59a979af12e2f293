#include "wv/WvAbstractBridge.h"

#include "wv/IWv.h"
#include "wv/WvServiceDefault.h"
#include "wv/webserver/WebServer.h"
#include "wv/webserver/WebServerEvent.h"

#include "CustomEvent.h"
#include "Int21h.h"

#include "platform/Log.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewEvent.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTimer>

#include <cctype>

namespace {
const QString START_SERVICE = QStringLiteral("#zorBridgeManager");
const QString START_ACTION = QStringLiteral("start");
const QString START_CALLBACK = QStringLiteral("zorBridgeManager._onStarCallBack");
const QString LOCAL_CALL = QStringLiteral("zorBridgeManager._localSinchCall");
constexpr int STARTED_DELAY_MS = 200;

// Null-aware equality: a null text equals only a null text.
bool sameAddress(const QString &a, const QString &b)
{
    // QString's == treats null and empty as equal, so the null test is what tells "no page" from a
    // page whose address is empty.
    return a.isNull() == b.isNull() && a == b;
}
} // namespace

WvAbstractBridge::WvAbstractBridge(IWv *wv, QObject *parent)
    : IWvBridge(parent), _wv(wv), _name(Int21h::NewGuid())
{
}

WvAbstractBridge::~WvAbstractBridge() = default;

void WvAbstractBridge::init()
{
    // On a repeated init() the previous view may still be alive; without this it would go on
    // calling this bridge.
    if (m_view)
        m_view->removeEventListenersOf(this);
    m_view = _wv ? _wv->webView() : nullptr;
    if (!m_view)
        return;
    m_view->addEventListener(platform::WebView::LOCATION_CHANGE, this, &WvAbstractBridge::onLocationChange,
                             CHANNEL_PRIORITY);
    subscribe(*m_view);
}

void WvAbstractBridge::dispose(bool full)
{
    // Only a full disposal withdraws the services from the web server. Otherwise they stay
    // registered under the same id and go on serving the next view.
    if (full) {
        for (auto it = _services.cbegin(); it != _services.cend(); ++it)
            WebServer::that().removeEventListener(WebServerEvent::serviceKey(_name, it.key()), this,
                                                  &WvAbstractBridge::onServiceRequest);
    }
    if (m_view)
        m_view->removeEventListenersOf(this);
    m_view = nullptr;
}

QString WvAbstractBridge::functionCallScript(const QString &fName, const QJsonValue &obj)
{
    // The value becomes the single argument: name "f" and an object with a = 1 give f({"a":1}),
    // and an array arrives as one array, not as several arguments.
    return fName + QLatin1Char('(') + Int21h::jsonEncode(obj) + QLatin1Char(')');
}

// Without a channel no script can run, and remoteCallSynch() then answers its caller at once with
// null.
bool WvAbstractBridge::runScript(const QString &)
{
    return false;
}

void WvAbstractBridge::callJavascriptFunction(const QString &fName, const QJsonValue &obj)
{
    runScript(functionCallScript(fName, obj));
}

void WvAbstractBridge::remoteCallSynch(const QString &uri, const QJsonValue &args, CallBack callBack)
{
    const QStringList pieces = Int21h::strTokens(uri, QStringLiteral("/"));
    const QString callid = Int21h::NewGuid();
    QJsonObject call{
        {QStringLiteral("uri"), uri},
        {QStringLiteral("service"), pieces.value(0)},
        {QStringLiteral("action"), pieces.value(1)},
        {QStringLiteral("callid"), callid},
        {QStringLiteral("rq"), args},
    };
    // A missing piece is sent as JSON null; the null QString from value() would become an empty
    // string instead. A uri of "files" thus has service "files" and action null.
    if (pieces.size() < 1)
        call.insert(QStringLiteral("service"), QJsonValue());
    if (pieces.size() < 2)
        call.insert(QStringLiteral("action"), QJsonValue());
    // Filed before the script runs, since a channel may deliver the response before runScript()
    // returns.
    if (callBack)
        _callsBack.insert(callid, callBack);
    if (!runScript(functionCallScript(LOCAL_CALL, call))) {
        // The entry is removed first, so the callback gets this null and no second answer under
        // the same id.
        _callsBack.remove(callid);
        if (callBack)
            callBack(QJsonValue());
    }
}

void WvAbstractBridge::handleResponse(const QJsonValue &response)
{
    if (!response.isObject())
        return;
    const QString callid = response.toObject().value(QStringLiteral("callid")).toString();
    const auto it = _callsBack.find(callid);
    if (callid.isEmpty() || it == _callsBack.end())
        return;
    // The callback is copied and its entry erased before the call, because it may start another
    // remote call and so change the hash under the iterator. A repeated response with the same id
    // then finds nothing and is ignored.
    const CallBack callBack = it.value();
    _callsBack.erase(it);
    callBack(response.toObject().value(QStringLiteral("rs")));
}

void WvAbstractBridge::handleMessage(const QJsonValue &message)
{
    if (!message.isObject())
        return;
    QJsonObject record = message.toObject();
    const QStringList pieces = Int21h::strTokens(record.value(QStringLiteral("uri")).toString(), QStringLiteral("/"));
    record.insert(QStringLiteral("service"), pieces.value(0));
    record.insert(QStringLiteral("action"), pieces.value(1));
    if (pieces.value(0) != START_SERVICE || pieces.value(1) != START_ACTION)
        return;
    if (!_wv || !m_view)
        return;
    // The startup data holds the user's session: only the app's own pages,
    // which are local files, get it, never a remote page shown in the view.
    const QString location = m_view->location();
    if (!location.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        platform::Log::line(QStringLiteral("start message ignored from ") + platform::Log::address(location));
        return;
    }
    onStarted(record.value(QStringLiteral("rq")), location);
}

void WvAbstractBridge::onStarted(const QJsonValue &data, const QString &currPage)
{
    const int port = WebServer::that().port();
    // Recorded before the script runs, so that started() can already match when the page reacts to
    // the callback.
    _lastStartedPage = removeFragment(currPage.isNull() ? QString("") : currPage);
    _jData = data;
    // Without a default service the page gets null as its startup data.
    _aData = _defaultService ? _defaultService->getStartupData(data) : QJsonValue();
    const QString baseUrl = QStringLiteral("http://127.0.0.1:%1/%2/").arg(port).arg(_name);
    callJavascriptFunction(START_CALLBACK, QJsonArray{_aData, baseUrl});
    // STARTED follows 200 ms after the script is handed over. The bridge is the timer's context
    // object, so the event is dropped if the bridge is destroyed first.
    QTimer::singleShot(STARTED_DELAY_MS, this, [this, data] {
        CustomEvent e(STARTED, QVariant::fromValue(data));
        dispatchEvent(e);
    });
}

void WvAbstractBridge::onLocationChange(platform::WebViewEvent &e)
{
    _lastLoadedPage = removeFragment(e.location().isNull() ? QString("") : e.location());
    _lastStartedPage = QString();
}

bool WvAbstractBridge::started() const
{
    return sameAddress(_lastStartedPage, _lastLoadedPage);
}

// Services are keyed by name, so one with a name already in use takes the earlier one's place in
// the map.
void WvAbstractBridge::addService(const std::shared_ptr<WvService> &srv)
{
    if (!srv)
        return;
    srv->setBridge(this);
    _services.insert(srv->serviceName(), srv);
    WebServer::that().addEventListener(WebServerEvent::serviceKey(_name, srv->serviceName()), this,
                                       &WvAbstractBridge::onServiceRequest);
}

void WvAbstractBridge::removeService(const std::shared_ptr<WvService> &srv)
{
    if (!srv)
        return;
    srv->setBridge(nullptr);
    WebServer::that().removeEventListener(WebServerEvent::serviceKey(_name, srv->serviceName()), this,
                                          &WvAbstractBridge::onServiceRequest);
    if (_services.value(srv->serviceName()) == srv)
        _services.remove(srv->serviceName());
}

void WvAbstractBridge::setDefaultService(const std::shared_ptr<WvServiceDefault> &srv)
{
    // The old service leaves first: if both have the same name, removing it afterwards would take
    // away the listener just added for the new one.
    if (_defaultService)
        removeService(_defaultService);
    _defaultService = srv;
    if (srv)
        addService(srv);
}

void WvAbstractBridge::onServiceRequest(WebServerEvent &e)
{
    const std::shared_ptr<WvService> srv = _services.value(e.service());
    if (!srv || !srv->hasOperation(e.action())) {
        e.SendResponseError();
        return;
    }
    // The operation may answer after this handler has returned, when the dispatched event may be
    // gone, so the callback holds its own copy to respond through.
    const WebServerEvent request = e;
    const bool ok = srv->callOperation(e.action(), e.request(), [request](const QJsonValue &response) {
        request.SendResponse(response);
    });
    if (!ok)
        e.SendResponseError();
}

QString WvAbstractBridge::removeFragment(const QString &url)
{
    const qsizetype hash = url.lastIndexOf(QLatin1Char('#'));
    return hash < 0 ? url : url.left(hash);
}

QJsonValue WvAbstractBridge::decodeJson(const QString &encoded)
{
    const std::optional<QString> decoded = decodeURIComponent(encoded);
    return decoded ? Int21h::jsonDecode(*decoded) : QJsonValue();
}

// Escapes are checked beforehand because fromPercentEncoding() does not report bad ones. "%41"
// gives "A", "%4" fails the check for two hex digits, and "%FF" passes it but is rejected as
// invalid UTF-8. A "+" stays a plus sign.
std::optional<QString> WvAbstractBridge::decodeURIComponent(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // Every "%" must begin an escape of two hex digits.
    for (qsizetype i = utf8.indexOf('%'); i >= 0; i = utf8.indexOf('%', i + 3)) {
        // The length is tested first, so the two reads stay inside the array. The casts are needed
        // because isxdigit() is undefined for negative char values.
        if (i + 2 >= utf8.size() || !std::isxdigit(static_cast<unsigned char>(utf8[i + 1]))
            || !std::isxdigit(static_cast<unsigned char>(utf8[i + 2])))
            return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString decoded = decoder(QByteArray::fromPercentEncoding(utf8));
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}
