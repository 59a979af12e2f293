/*
 * Checks AnalyticsTracker against a local HTTP collector: the fields of an event hit, when no
 * tracker is given, and that a hit is posted once. Each test sets up a TestPlatform whose settings
 * name the collection address, and calls installFactory({}) after that and before asking for a
 * tracker. Hits arrive through the event loop, so the tests that send wait for the collector's
 * count before reading its requests.
 */
#include "platform/analytics/AnalyticsTracker.h"

#include "support/LoopHelpers.h"
#include "support/TestHttpServer.h"
#include "support/TestPlatform.h"

#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

using platform::AnalyticsTracker;
using testsupport::HttpAnswer;
using testsupport::TestHttpServer;
using testsupport::TestPlatform;
using testsupport::waitUntil;

namespace {

TestPlatform::Setup withCollector(const QString &url)
{
    TestPlatform::Setup setup;
    setup.settingsIni = QStringLiteral("analytics-url=%1\n").arg(url);
    return setup;
}

// The form body as name -> value, decoded.
QMap<QString, QString> formOf(const QByteArray &body)
{
    QMap<QString, QString> form;
    for (const QByteArray &pair : body.split('&')) {
        // The body is split before it is decoded, so an encoded "&" stays inside its value:
        // "ea=index%20%26%20co" is one pair and reads "index & co".
        const int eq = pair.indexOf('=');
        // QUrl::fromPercentEncoding leaves "+" as it is, so a space sent as "+" would fail the
        // comparisons below.
        form.insert(QUrl::fromPercentEncoding(pair.left(eq)), QUrl::fromPercentEncoding(pair.mid(eq + 1)));
    }
    return form;
}

// Declared first in each test, so its destructor runs last, once the platform and any collector of
// the test are gone.
struct ResetTrackers {
    ~ResetTrackers() { AnalyticsTracker::installFactory({}); }
};

} // namespace

TEST(AnalyticsTrackerTest, AnEventIsOnePostOfTheMeasurementProtocolWithTheParametersSet)
{
    ResetTrackers reset;
    TestHttpServer collector;
    collector.answer("/collect", HttpAnswer::body("", 200, "image/gif"));
    TestPlatform platform(withCollector(collector.url(QStringLiteral("/collect"))));
    AnalyticsTracker::installFactory({});

    AnalyticsTracker *tracker = AnalyticsTracker::forTrackingId(QStringLiteral("UA-1234-5"));
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(AnalyticsTracker::forTrackingId(QStringLiteral("UA-1234-5")), tracker);
    // The space and the "+" test the encoding: each has to come back as itself.
    tracker->set(QStringLiteral("&email"), QStringLiteral("anna rossi+1@example.it"));
    tracker->sendEvent(QStringLiteral("user"), QStringLiteral("index & co"));
    tracker->set(QStringLiteral("&email"), QString(""));
    tracker->sendEvent(QStringLiteral("scan"), QStringLiteral("done"), QStringLiteral("AB123456"), 3);
    ASSERT_TRUE(waitUntil([&] { return collector.requests().size() == 2; }));

    const auto &first = collector.requests().at(0);
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.header("Content-Type"), "application/x-www-form-urlencoded");
    // Checked on the raw body, since the map from formOf() does not keep the order of the fields.
    EXPECT_TRUE(first.body.startsWith("v=1&tid=UA-1234-5&cid=")) << first.body.constData();
    const auto form1 = formOf(first.body);
    EXPECT_EQ(form1.value("t"), "event");
    EXPECT_EQ(form1.value("ec"), "user");
    EXPECT_EQ(form1.value("ea"), "index & co");
    EXPECT_EQ(form1.value("email"), "anna rossi+1@example.it");
    // The first hit passed no label and no value, so both fields must be absent, not empty or
    // zero.
    EXPECT_FALSE(form1.contains("el"));
    EXPECT_FALSE(form1.contains("ev"));

    const auto form2 = formOf(collector.requests().at(1).body);
    EXPECT_EQ(form2.value("el"), "AB123456");
    EXPECT_EQ(form2.value("ev"), "3");
    EXPECT_FALSE(form2.contains("email")) << "an emptied parameter is not sent";
    EXPECT_EQ(form2.value("cid"), form1.value("cid"));
    // An unparsable text gives a null QUuid, so this checks the form of the client id.
    EXPECT_FALSE(QUuid::fromString(form1.value("cid")).isNull());

    // The client id stays with the installation, across runs.
    AnalyticsTracker::installFactory({});
    // Looking the tracker up again after the factory was reinstalled stands for a new run, over
    // the same platform.
    AnalyticsTracker::forTrackingId(QStringLiteral("UA-1234-5"))->sendEvent(QStringLiteral("user"), QStringLiteral("x"));
    ASSERT_TRUE(waitUntil([&] { return collector.requests().size() == 3; }));
    EXPECT_EQ(formOf(collector.requests().at(2).body).value("cid"), form1.value("cid"));
}

TEST(AnalyticsTrackerTest, IsOffWithoutAValidTrackingIdOrCollectionAddress)
{
    ResetTrackers reset;
    {
        // The address is well-formed, so the ids alone decide here; no hit is sent.
        TestPlatform platform(withCollector(QStringLiteral("http://127.0.0.1:9/collect")));
        AnalyticsTracker::installFactory({});
        for (const QString &id : {QString(), QString(""), QStringLiteral("UA-1"), QStringLiteral("G-12345"),
                                  QStringLiteral("UA-1-2x"), QStringLiteral(" UA-1-2")})
            EXPECT_EQ(AnalyticsTracker::forTrackingId(id), nullptr) << id.toStdString();
        // Shows that the null results above came from the ids and not from the address.
        EXPECT_NE(AnalyticsTracker::forTrackingId(QStringLiteral("UA-1-2")), nullptr);
    }
    // Now the id is the one just accepted and the address varies: empty, a scheme other than HTTP,
    // and no address at all.
    for (const QString &url : {QString(""), QStringLiteral("file:///tmp/collect"), QStringLiteral("not an address")}) {
        TestPlatform platform(withCollector(url));
        AnalyticsTracker::installFactory({});
        EXPECT_EQ(AnalyticsTracker::forTrackingId(QStringLiteral("UA-1-2")), nullptr) << url.toStdString();
    }
}

TEST(AnalyticsTrackerTest, AHitIsPostedOnceWhenTheConnectionDrops)
{
    // The collector closes the connection after the hit arrived, on a fresh
    // connection and on one kept alive from the hit before.
    ResetTrackers reset;
    TestHttpServer collector;
    // One answer for each hit, in order: the first is dropped, the second is answered and can
    // leave its connection open, the third is dropped.
    collector.answer("/collect", HttpAnswer(200).drop());
    collector.answer("/collect", HttpAnswer::body("", 200, "image/gif"));
    collector.answer("/collect", HttpAnswer(200).drop());
    TestPlatform platform(withCollector(collector.url(QStringLiteral("/collect"))));
    AnalyticsTracker::installFactory({});
    AnalyticsTracker *tracker = AnalyticsTracker::forTrackingId(QStringLiteral("UA-1234-5"));
    ASSERT_NE(tracker, nullptr);
    for (int hit = 1; hit <= 3; ++hit) {
        tracker->sendEvent(QStringLiteral("user"), QStringLiteral("hit %1").arg(hit));
        // Tests for at least this many, so that a repeated post does not stall the wait; the exact
        // number is checked at the end.
        ASSERT_TRUE(waitUntil([&] { return collector.count("/collect") >= hit; }));
    }
    // A repeat could only come after the last drop, so the loop runs on a little to let it show in
    // the count.
    testsupport::spinFor(200);
    EXPECT_EQ(collector.count("/collect"), 3);
}
