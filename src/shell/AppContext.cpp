/*
 * Answers look-ups of launch parameters and configuration values, and builds service addresses and
 * mobile device facts from them. The parameters and the configuration manager sit in one
 * ClassState shared by all contexts, while readiness is kept per context. A constructor registers
 * its context as current, merges its launch parameters into the shared ones, and only then looks
 * up the configuration address and installs a manager. The address and mobile getters compute
 * their result anew on each call, so a replaced manager takes effect at once.
 */
#include "AppContext.h"

#include "BufferLoader.h"
#include "ConfigManager.h"
#include "Int21h.h"
#include "ui/IAppCanvas.h"

#include <QList>
#include <QMap>

namespace {
struct DeleteLater {
    // A manager may be replaced from its own COMPLETED listener.
    void operator()(QObject *o) const { o->deleteLater(); }
};

// The class-wide state, kept while any context lives.
struct ClassState {
    QMap<QString, QString> launchParameters;
    std::unique_ptr<ConfigManager, DeleteLater> configManager;
    AppContext *current = nullptr;
    QList<AppContext *> live; // in order of construction
};

ClassState &state()
{
    static ClassState s;
    return s;
}

// The context Ctx() made. Made after state(), so it goes first at exit.
std::unique_ptr<AppContext> &madeContext()
{
    static std::unique_ptr<AppContext> made;
    return made;
}

const QString SEPARATORS = QStringLiteral("/\\");
const QString WEB_SERVICE = QStringLiteral("xml/WebService.ashx");

// Qt tells a null string from an empty one; this turns a null default into an empty, non-null
// text.
QString orEmpty(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}
} // namespace

AppContext::AppContext(const std::optional<platform::LaunchInfo> &launchInfo, const QString &defaultConfigPath,
                       QObject *parent)
    : QObject(parent), m_defaultConfigPath(defaultConfigPath)
{
    // Registered before the launch information is checked, so a context without any still becomes
    // current and counts as alive.
    state().current = this;
    state().live.append(this);

    std::optional<platform::LaunchInfo> info = launchInfo;
    if (!info && Canvas())
        info = Canvas()->launchInfo();
    if (!info)
        return;
    // A parameter given again overwrites the earlier value; names set only by earlier contexts
    // stay.
    for (auto it = info->parameters.begin(); it != info->parameters.end(); ++it)
        state().launchParameters.insert(it.key(), it.value());

    m_buffLoader = std::make_unique<BufferLoader>();

    // Must follow the loop above, since the address may come from the parameters just merged. When
    // it is empty the context is ready at once, and a manager installed earlier stays in place.
    const QString configUrl = ConfigUrl();
    if (configUrl.isEmpty()) {
        m_readyBits |= READY_CONFIG;
        return;
    }
    auto *manager = new ConfigManager(configUrl, info);
    // Only this context's ready bit is set on completion, though the manager then serves every
    // context.
    manager->addEventListener(ConfigManager::COMPLETED, this, [this](platform::Event &) { onConfigCompleted(); });
    setConfigManager(manager);
}

AppContext::~AppContext()
{
    ClassState &s = state();
    // Removed first, so that the last entry below cannot be this context. With A, B and C alive
    // and C current, destroying C makes B current, while destroying A leaves C current.
    s.live.removeOne(this);
    // The latest context still alive becomes the current one; the
    // class-wide state goes with the last.
    if (s.current == this)
        s.current = s.live.isEmpty() ? nullptr : s.live.last();
    if (!s.live.isEmpty())
        return;
    s.configManager.reset();
    s.launchParameters.clear();
}

AppContext &AppContext::Ctx()
{
    // The constructor sets `current` itself, so the return below has a context to refer to. The
    // one made here is held until exit, and while it lives `current` is not null.
    if (!state().current)
        madeContext() = std::make_unique<AppContext>();
    return *state().current;
}

IAppCanvas *AppContext::Canvas() const
{
    return IAppCanvas::current();
}

platform::DisplayContainer *AppContext::MainContainer() const
{
    return Canvas() ? Canvas()->MainContainer() : nullptr;
}

void AppContext::PostApplicationRestartEvent() const
{
    if (IAppCanvas *canvas = Canvas())
        canvas->PostApplicationRestartEvent();
}

QString AppContext::getLaunchParameter(const QString &name, const QString &def) const
{
    // A parameter that is present but empty is returned as it is; the default is only for a
    // missing name.
    const auto &parameters = state().launchParameters;
    const auto it = parameters.find(name);
    return it != parameters.end() ? it.value() : orEmpty(def);
}

QString AppContext::getConfigProperty(const QString &key, const QString &def) const
{
    const ConfigManager *manager = state().configManager.get();
    return manager ? manager->getConfigProperty(key, def) : orEmpty(def);
}

void AppContext::setConfigManager(ConfigManager *manager)
{
    state().configManager.reset(manager);
}

QString AppContext::ConfigUrl() const
{
    // Only the default path goes through Int21h::safe; a launch parameter is used as given, and an
    // empty one means no configuration is loaded.
    return getLaunchParameter(QStringLiteral("ConfigUrl"), Int21h::safe(m_defaultConfigPath));
}

QString AppContext::BaseUrl() const
{
    const ConfigManager *manager = state().configManager.get();
    return manager ? manager->BaseUrl() : QStringLiteral("");
}

QString AppContext::CrossDomain() const
{
    const QString base = BaseUrl();
    return base.isEmpty() ? QStringLiteral("") : base + QStringLiteral("crossdomain.xml");
}

QString AppContext::HomeUrl() const
{
    // With scheme http, host h and folder app, the tokens are "http:", "h" and "app"; the first
    // two are joined again with the slashes that the split removed.
    const QStringList tokens = Int21h::strTokens(BaseUrl(), SEPARATORS);
    if (tokens.size() < 2)
        return QStringLiteral("");
    return tokens.at(0) + QStringLiteral("//") + tokens.at(1) + QLatin1Char('/');
}

QString AppContext::BaseUrlSocial() const
{
    const QString social = getConfigProperty(QStringLiteral("context.BaseUrlSocial"));
    // Without a configured value or a base address this gives the relative "social/".
    return social.isEmpty() ? BaseUrl() + QStringLiteral("social/") : social;
}

QString AppContext::VirtualBaseUrl() const
{
    return getConfigProperty(QStringLiteral("context.VirtualBaseUrl"));
}

QString AppContext::VirtualBaseUrlSocial() const
{
    return getConfigProperty(QStringLiteral("context.VirtualBaseUrlSocial"));
}

QString AppContext::WebServiceUrl() const
{
    const QString base = VirtualBaseUrl();
    // No separator is added, so the configured address has to end with a slash.
    return base.isEmpty() ? QStringLiteral("") : base + WEB_SERVICE;
}

QString AppContext::WebServiceUrlSocial() const
{
    const QString base = VirtualBaseUrlSocial();
    return base.isEmpty() ? QStringLiteral("") : base + WEB_SERVICE;
}

bool AppContext::IsMobileApp() const
{
    // The prefix alone decides, so a "mapp-" value can be mobile without being Android or iOS by
    // the exact comparisons below.
    return getConfigProperty(QStringLiteral("context.CurrentApplication")).startsWith(QLatin1String("mapp-"));
}

bool AppContext::IsMobileDeviceAndroid() const
{
    return getConfigProperty(QStringLiteral("context.CurrentApplication")) == QLatin1String("mapp-android");
}

bool AppContext::IsMobileDeviceIOS() const
{
    const QString application = getConfigProperty(QStringLiteral("context.CurrentApplication"));
    return application == QLatin1String("mapp-iphone") || application == QLatin1String("mapp-ipad");
}

QString AppContext::MobileDeviceId() const
{
    if (!IsMobileApp())
        return QStringLiteral("");
    // "mapp-iphone" gives "iphone". value(1) yields an empty text instead of failing when nothing
    // follows the dash.
    const QString platformWord =
        Int21h::strTokens(getConfigProperty(QStringLiteral("context.CurrentApplication")), QStringLiteral("-")).value(1);
    const QString store = getConfigProperty(QStringLiteral("context.ApplicationUID"));
    const QString key = QStringLiteral("login_device");
    QString id = Int21h::getSharedObject(store, key);
    // Only the first call for a store makes an identifier; later calls find the saved one, so it
    // stays the same as long as the store keeps it.
    if (id.isEmpty())
        id = platformWord + QLatin1Char('/') + Int21h::NewGuid();
    Int21h::setSharedObject(store, key, id);
    return id;
}

void AppContext::ShowLoading(bool show, bool showAnimation, const QString &text) const
{
    if (IAppCanvas *canvas = Canvas())
        canvas->LoadingShow(show, showAnimation, text);
}

void AppContext::onConfigCompleted()
{
    m_readyBits |= READY_CONFIG;
}
