/*
 * Builds contexts and configuration managers from launch information and checks the addresses,
 * parameters and identifiers they give. A constructor starts loading the configuration, and the
 * result arrives later through the event loop, so the tests wait for IsReady or COMPLETED before
 * they read keys or let the object go. The documents come from a local test server, from the
 * application folder, or from an address that refuses the connection. Contexts share class-wide
 * state, the current context and the launch parameters, which lasts until the last of them is
 * gone.
 */
#include "AppContext.h"

#include "BufferLoader.h"
#include "ConfigManager.h"
#include "Int21h.h"
#include "social/QuarnServices.h"
#include "support/LogCapture.h"
#include "support/LoopHelpers.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"
#include "support/TestPlatform.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using testsupport::HttpAnswer;
using testsupport::TestHttpServer;
using testsupport::TestPlatform;
using testsupport::waitUntil;

namespace {
QByteArray configXml(const QString &keys)
{
    return ("<config>\n  <keys>\n" + keys + "\n  </keys>\n</config>\n").toUtf8();
}

// A context whose configuration, the given keys, came from the test server
// and is settled.
struct Configured {
    // The answer is set before the context exists, because its constructor already starts the
    // load. `settled` carries the outcome of the wait to the test, since ASSERT macros cannot be
    // used in a constructor.
    explicit Configured(const QString &keys, const QString &ownUrl = QString())
    {
        server.answer("/cfg/config.xml", HttpAnswer::body(configXml(keys), 200, "text/xml"));
        platform::LaunchInfo launch;
        launch.parameters = {{"ConfigUrl", server.url("/cfg/config.xml")}};
        launch.url = ownUrl;
        context = std::make_unique<AppContext>(launch);
        settled = waitUntil([&] { return context->IsReady(); });
    }
    // Declared before the context and so destroyed after it: the server is still there while the
    // context goes.
    TestHttpServer server;
    std::unique_ptr<AppContext> context;
    bool settled = false;
};
} // namespace

TEST(AppContext, WithoutCanvasNorLaunchInformationEveryLookUpGivesItsDefault)
{
    TestPlatform::Setup setup;
    // The platform knows these parameters, but no context is made from them, so the look-ups below
    // must not find them.
    setup.launchParameters = {{"zorsid", "COOKIE"}, {"ConfigUrl", "http://127.0.0.1:1/c.xml"}};
    TestPlatform p(setup);

    AppContext &ctx = AppContext::Ctx();
    EXPECT_EQ(&AppContext::Ctx(), &ctx);
    EXPECT_EQ(ctx.getLaunchParameter("zorsid"), "");
    EXPECT_EQ(ctx.getLaunchParameter("zorsid", "d"), "d");
    EXPECT_FALSE(ctx.getLaunchParameter("x", QString()).isNull());
    // Here the default comes back untouched. Once a ConfigManager answers, it is trimmed: " d "
    // gives "d".
    EXPECT_EQ(ctx.getConfigProperty("context.BaseUrl", " d "), " d ");
    EXPECT_FALSE(ctx.IsReady());
    EXPECT_EQ(ctx.BuffLoader(), nullptr);
    EXPECT_EQ(ctx.Canvas(), nullptr);
    EXPECT_EQ(ctx.MainContainer(), nullptr);
    EXPECT_EQ(ctx.BaseUrl(), "");
    EXPECT_EQ(ctx.CrossDomain(), "");
    EXPECT_EQ(ctx.MobileDeviceId(), "");
    // These two have nothing to return; the point is that they can be called with no canvas and no
    // container.
    ctx.ShowLoading(true);
    ctx.PostApplicationRestartEvent();
    EXPECT_EQ(QuarnServices::COOKIE_VALUE(), "");
}

TEST(AppContext, LaunchParametersAndTheConfigurationAddress)
{
    struct Case {
        QMap<QString, QString> parameters;
        QString defaultPath;
        QString configUrl;
    };
    // The default path is trimmed and holds only while the launch has no ConfigUrl. A ConfigUrl
    // that is present but empty still wins, and means that there is no configuration to load.
    const Case cases[] = {
        {{}, "xml/config.xml", "xml/config.xml"},
        {{}, "  other/c.xml \t", "other/c.xml"},
        {{{"ConfigUrl", "http://h.example/c.xml"}}, "xml/config.xml", "http://h.example/c.xml"},
        {{{"ConfigUrl", ""}}, "xml/config.xml", ""},
    };
    for (const Case &c : cases) {
        platform::LaunchInfo launch;
        launch.parameters = c.parameters;
        launch.parameters.insert("name", "value");
        AppContext ctx(launch, c.defaultPath);
        EXPECT_EQ(ctx.ConfigUrl(), c.configUrl) << c.defaultPath.toStdString();
        EXPECT_EQ(ctx.getLaunchParameter("name"), "value");
        EXPECT_NE(ctx.BuffLoader(), nullptr);
        // Without a configuration address the context is ready at once.
        EXPECT_EQ(ctx.IsReady(), c.configUrl.isEmpty());
        // The load ends (it cannot succeed here) before the context goes, so
        // that no transfer is left in flight.
        EXPECT_TRUE(waitUntil([&] { return ctx.IsReady(); }));
    }
    // The class-wide parameters went with the last context.
    EXPECT_EQ(AppContext::Ctx().getLaunchParameter("name"), "");
}

TEST(AppContext, TheClassWideStateStaysWhileAnyContextLives)
{
    // The empty ConfigUrl makes each context ready at once, with no transfer to wait for, so the
    // test may destroy them in whatever order it likes.
    auto made = [](const QString &name) {
        platform::LaunchInfo launch;
        launch.parameters = {{"ConfigUrl", ""}, {name, "1"}};
        return std::make_unique<AppContext>(launch);
    };
    auto first = made("a");
    auto second = made("b");
    EXPECT_EQ(&AppContext::Ctx(), second.get());
    second.reset();
    // The other context is current again and still reads every parameter.
    EXPECT_EQ(&AppContext::Ctx(), first.get());
    EXPECT_EQ(first->getLaunchParameter("a"), "1");
    EXPECT_EQ(first->getLaunchParameter("b"), "1");
    auto third = made("c");
    first.reset(); // not the current one
    EXPECT_EQ(&AppContext::Ctx(), third.get());
    // The parameter came from `first`, which is already gone: parameters of all contexts gather in
    // one place and are dropped only with the last context.
    EXPECT_EQ(third->getLaunchParameter("a"), "1");
    third.reset();
    EXPECT_EQ(AppContext::Ctx().getLaunchParameter("a"), "");
}

TEST(AppContext, AddressesFromTheConfiguration)
{
    struct Case {
        QString keys;
        QString ownUrl;
        QString baseUrl, homeUrl, crossDomain, social, webService;
    };
    const Case cases[] = {
        {R"(<key name="context.BaseUrl">https://svc.example/app/v1/</key>)", "",
         "https://svc.example/app/v1/", "https://svc.example/", "https://svc.example/app/v1/crossdomain.xml",
         "https://svc.example/app/v1/social/", ""},
        // Blank keys read as their default; names are trimmed.
        {R"(<key name="context.BaseUrl">   </key><key name=" context.BaseUrlSocial ">https://s.example/</key>
            <key name="context.VirtualBaseUrl"> https://v.example/ </key>)",
         "http://own.example:8080/a/b/main", "http://own.example:8080/", "http://own.example:8080/",
         "http://own.example:8080/crossdomain.xml", "https://s.example/", "https://v.example/xml/WebService.ashx"},
        // No base address at all: everything built on it is empty.
        {"", "", "", "", "", "social/", ""},
    };
    for (const Case &c : cases) {
        Configured configured(c.keys, c.ownUrl);
        ASSERT_TRUE(configured.settled);
        const AppContext &ctx = *configured.context;
        EXPECT_EQ(ctx.BaseUrl(), c.baseUrl) << c.keys.toStdString();
        EXPECT_EQ(ctx.HomeUrl(), c.homeUrl);
        EXPECT_EQ(ctx.CrossDomain(), c.crossDomain);
        EXPECT_EQ(ctx.BaseUrlSocial(), c.social);
        EXPECT_EQ(ctx.WebServiceUrl(), c.webService);
        // Stays empty even in the row that sets BaseUrlSocial.
        EXPECT_EQ(ctx.WebServiceUrlSocial(), "");
    }
}

TEST(AppContext, MobileApplicationKindsAndDeviceIdentifier)
{
    // One platform serves the whole test, so that the context made at the end finds what an
    // earlier one stored.
    TestPlatform p;
    struct Case {
        QString application;
        bool mobile, android, ios;
        QString idPrefix;
    };
    const Case cases[] = {
        {"mapp-android", true, true, false, "android/"},
        {"mapp-ipad", true, false, true, "ipad/"},
        {"mapp-iphone", true, false, true, "iphone/"},
        {"desk", false, false, false, ""},
    };
    for (const Case &c : cases) {
        // Each application gets an ApplicationUID of its own, and with it a separate place in the
        // store. Sharing one would hand the identifier of the first kind, prefix included, to the
        // next.
        Configured configured(R"(<key name="context.CurrentApplication">)" + c.application
                              + R"(</key><key name="context.ApplicationUID">uid.)" + c.application + "</key>");
        ASSERT_TRUE(configured.settled);
        const AppContext &ctx = *configured.context;
        EXPECT_EQ(ctx.IsMobileApp(), c.mobile) << c.application.toStdString();
        EXPECT_EQ(ctx.IsMobileDeviceAndroid(), c.android);
        EXPECT_EQ(ctx.IsMobileDeviceIOS(), c.ios);
        const QString id = ctx.MobileDeviceId();
        if (!c.mobile) {
            EXPECT_EQ(id, "");
            continue;
        }
        EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(c.idPrefix) + "[0-9A-F]{32}$").match(id).hasMatch())
            << id.toStdString();
        EXPECT_EQ(ctx.MobileDeviceId(), id);
    }
    // Stored in the named local store: a later context reads the same one.
    Configured again(R"(<key name="context.CurrentApplication">mapp-android</key>
                        <key name="context.ApplicationUID">uid.mapp-android</key>)");
    ASSERT_TRUE(again.settled);
    // The store is read directly, under the ApplicationUID and the item "login_device". The stored
    // text is the whole identifier with its prefix.
    EXPECT_EQ(again.context->MobileDeviceId(), Int21h::getSharedObject("uid.mapp-android", "login_device"));
}

TEST(AppContext, TheProgramsOwnAddressIsTheApplicationFolder)
{
    TestPlatform::Setup setup;
    setup.launchParameters = {{"zorsid", "C7"}};
    TestPlatform p(setup);
    // With no ConfigUrl among the launch parameters the context reads xml/config.xml in the
    // application folder, so the file must be there before the context is made.
    ASSERT_TRUE(testsupport::writeFile(p.path("app/xml/config.xml"),
                                  configXml(R"(<key name="context.VirtualBaseUrl">https://v.example/</key>)")));

    const platform::LaunchInfo launch = p.platform().launchInfo();
    EXPECT_EQ(launch.url, QUrl::fromLocalFile(p.path("app") + "/").toString());
    AppContext ctx(launch);
    ASSERT_TRUE(waitUntil([&] { return ctx.IsReady(); }));
    // No base address is configured, so the launch address takes its place. It ends in a slash, so
    // no part of the folder is cut off.
    EXPECT_EQ(ctx.BaseUrl(), launch.url);
    EXPECT_EQ(ctx.WebServiceUrl(), "https://v.example/xml/WebService.ashx");
    EXPECT_EQ(QuarnServices::COOKIE_VALUE(), "C7");
}

TEST(ConfigManager, HomeAddressFromTheLaunchAddress)
{
    // For http and https the home address is scheme, host and port, with a closing slash added if
    // need be. For file it is everything up to the last separator, slash or backslash. An address
    // without a host, or with another scheme such as ftp, gives nothing.
    const std::pair<QString, QString> cases[] = {
        {"http://host.example:8080/a/b/main.bin", "http://host.example:8080/"},
        {"https://host.example", "https://host.example/"},
        {"file:///opt/app/main.bin", "file:///opt/app/"},
        {"file:C:\\app\\main.bin", "file:C:\\app\\"},
        {"http:", ""},
        {"ftp://host.example/x", ""},
        {"", ""},
    };
    for (const auto &[own, home] : cases) {
        platform::LaunchInfo launch;
        launch.url = own;
        ConfigManager manager("http://127.0.0.1:1/none.xml", launch);
        // Read before the load has ended: the home address depends on the launch address alone.
        EXPECT_EQ(manager.homeUrl(), home) << own.toStdString();
        // The refused load ends before the manager goes.
        bool completed = false;
        // The listener is added after the constructor has started the load. This works only
        // because completion is reported later, from the event loop.
        manager.addEventListener(ConfigManager::COMPLETED, &manager, [&](platform::Event &) { completed = true; });
        EXPECT_TRUE(waitUntil([&] { return completed; })) << own.toStdString();
    }
}

TEST(ConfigManager, CompletesWithDefaultsWhenTheDocumentFailsOrIsNoXml)
{
    TestHttpServer server;
    server.answer("/broken.xml", HttpAnswer::body("<config><keys>", 200, "text/xml"));
    // Three ways to fail: a path the server was given no answer for, a document that arrives with
    // status 200 but breaks off, and a refused connection. All of them must still end in
    // COMPLETED, or whoever waits for the configuration would wait for ever.
    for (const QString &url : {server.url("/missing.xml"), server.url("/broken.xml"), QStringLiteral("http://127.0.0.1:1/x")}) {
        ConfigManager manager(url);
        int completed = 0;
        manager.addEventListener(ConfigManager::COMPLETED, &manager, [&](platform::Event &) { ++completed; });
        ASSERT_TRUE(waitUntil([&] { return completed == 1; })) << url.toStdString();
        EXPECT_EQ(manager.getConfigProperty("context.BaseUrl", " d "), "d");
        EXPECT_EQ(manager.getConfigProperty("context.BaseUrl", QString()), "");
    }
}

TEST(ConfigManager, PassesEachCrossDomainEntryToTheRuntimeOnce)
{
    TestHttpServer server;
    // Tab, line break and repeated or outer spaces all separate entries, and none of them may
    // yield an empty entry.
    server.answer("/c.xml", HttpAnswer::body(configXml(
                                                 "<key name=\"context.CrossDomainPolicyFiles\">http://a.example/crossdomain.xml\t"
                                                 "\r\nhttp://b.example/p.xml</key>"
                                                 "<key name=\"context.CrossDomainAllow\"> a.example  b.example </key>"
                                                 "<key name=\"context.CrossDomainAllowInsecure\">c.example</key>"),
                                             200, "text/xml"));
    testsupport::LogCapture log;
    ConfigManager manager(server.url("/c.xml"));
    bool completed = false;
    manager.addEventListener(ConfigManager::COMPLETED, &manager, [&](platform::Event &) { completed = true; });
    ASSERT_TRUE(waitUntil([&] { return completed; }));
    const QStringList expected{
        "cross-domain policy file not needed on the desktop: http://a.example/crossdomain.xml",
        "cross-domain policy file not needed on the desktop: http://b.example/p.xml",
        "cross-domain access needs no allowing on the desktop: a.example",
        "cross-domain access needs no allowing on the desktop: b.example",
        "insecure cross-domain access needs no allowing on the desktop: c.example",
    };
    QStringList crossDomain;
    for (const QString &line : log.lines) {
        if (line.contains("cross-domain"))
            crossDomain << line;
    }
    // Comparing whole lists checks the order and the count as well: an entry passed twice would
    // add a line.
    EXPECT_EQ(crossDomain, expected);
}
