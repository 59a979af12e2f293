#include "xml/DataLoader.h"

#include "xml/DataLoaderEvent.h"
#include "xml/JSONLoader.h"
#include "xml/XMLLoader.h"
#include "support/LoopHelpers.h"
#include "support/TestHttpServer.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

#include <gtest/gtest.h>

using testsupport::HttpAnswer;
using testsupport::TestHttpServer;
using testsupport::waitUntil;

namespace {
// Counts the loader's LOAD_COMPLETED events.
struct Ends {
    // The listener captures this, so an Ends must stay at its address while its loader can still
    // complete.
    explicit Ends(DataLoader &loader)
    {
        loader.addEventListener(DataLoaderEvent::LOAD_COMPLETED, &loader, [this](platform::Event &e) {
            ++count;
            last = static_cast<DataLoaderEvent &>(e).getDataLoader();
        });
    }
    int count = 0;
    DataLoader *last = nullptr;
};
} // namespace

TEST(DataLoader, QueryVariablesJoinWithQuestionMarkOrAmpersand)
{
    TestHttpServer server;
    server.answer("/d", HttpAnswer::body("ok"));
    struct Case {
        QString address;
        QJsonObject variables;
        QByteArray target;
    };
    // An address that already has a query gets "&", so "/d?x=0" with a=1 becomes "/d?x=0&a=1". In
    // the last case the space, "&" and "/" are percent-encoded, é becomes its two UTF-8 bytes, and
    // a null value keeps its key with nothing after "=".
    const Case cases[] = {
        {"/d", {}, "/d"},
        {"/d", {{"a", 1}}, "/d?a=1"},
        {"/d?x=0", {{"a", 1}}, "/d?x=0&a=1"},
        {"/d", {{"a", "x y&z/\u00e9"}, {"b", QJsonValue::Null}}, "/d?a=x%20y%26z%2F%C3%A9&b="},
    };
    for (const Case &c : cases) {
        DataLoader loader;
        Ends ends(loader);
        loader.load(server.url(c.address), c.variables);
        ASSERT_TRUE(waitUntil([&] { return ends.count == 1; }));
        EXPECT_TRUE(loader.isSuccess());
        EXPECT_EQ(server.requests().last().method, "GET");
        EXPECT_EQ(server.requests().last().target, c.target);
    }
}

TEST(DataLoader, EachKindSendsItsBodyAndContentTypeAndReadsItsAnswer)
{
    TestHttpServer server;
    server.answer("/xml", HttpAnswer::body("<r>\n  <k>v</k>\n</r>", 200, "text/xml"));
    server.answer("/json", HttpAnswer::body(R"({"a":[1,true]})", 200, "application/json"));
    // The explicit length of 3 matters: without it the QByteArray would end at the leading zero
    // byte and be empty.
    server.answer("/raw", HttpAnswer::body(QByteArray("\x00\x01\xff", 3), 200, "application/octet-stream"));

    DataLoader raw;
    XMLLoader xml;
    JSONLoader json;
    Ends rawEnds(raw), xmlEnds(xml), jsonEnds(json);
    raw.load(server.url("/raw"), {}, QByteArray("b\x00y", 3));
    xml.loadXML(server.url("/xml"), {}, "<q>\u00e8</q>");
    json.loadJSON(server.url("/json"), {}, QJsonObject{{"n", 1}});
    ASSERT_TRUE(waitUntil([&] { return rawEnds.count + xmlEnds.count + jsonEnds.count == 3; }));

    // Looks up by path because the three loads overlap and may arrive in any order. The search
    // result is dereferenced unchecked, so ask only for a path that was requested.
    auto request = [&](const QByteArray &path) {
        return *std::find_if(server.requests().begin(), server.requests().end(),
                             [&](const auto &r) { return r.path == path; });
    };
    // Raw bytes go out unchanged, XML gains a declaration and UTF-8 encoding, and JSON is sent
    // indented as text/plain.
    const struct {
        QByteArray path, contentType, body;
    } sent[] = {
        {"/raw", "application/octet-stream", QByteArray("b\x00y", 3)},
        {"/xml", "text/xml;charset=utf-8", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<q>\xc3\xa8</q>"},
        {"/json", "text/plain;charset=utf-8", "{\n    \"n\": 1\n}"},
    };
    for (const auto &s : sent) {
        const auto r = request(s.path);
        EXPECT_EQ(r.method, "POST") << s.path.toStdString();
        EXPECT_EQ(r.header("Content-Type"), s.contentType);
        EXPECT_EQ(r.body, s.body);
    }

    EXPECT_EQ(raw.getData(), QByteArray("\x00\x01\xff", 3));
    // White-space-only text nodes are left out.
    EXPECT_EQ(xml.getXML().documentElement().childNodes().size(), 1);
    EXPECT_EQ(xml.getXML().documentElement().firstChildElement("k").text(), "v");
    EXPECT_EQ(json.getJSON(), QJsonValue(QJsonObject{{"a", QJsonArray{{1, true}}}}));
    EXPECT_EQ(xmlEnds.last, &xml);
}

TEST(DataLoader, AFailedLoadStillEndsOnceAndReadsAsNull)
{
    XMLLoader xml;
    JSONLoader json;
    Ends xmlEnds(xml), jsonEnds(json);
    xml.loadXML("http://127.0.0.1:1/x");
    json.loadJSON("http://127.0.0.1:1/x");
    ASSERT_TRUE(waitUntil([&] { return xmlEnds.count == 1 && jsonEnds.count == 1; }));
    // The wait above ends at the first completion, so a repeated event could only show up during
    // this extra time.
    testsupport::spinFor(50);
    EXPECT_EQ(xmlEnds.count, 1);
    EXPECT_FALSE(xml.isSuccess());
    // isNull is stricter than isEmpty: it tells a failed load from one that succeeded with an
    // empty reply.
    EXPECT_TRUE(xml.getData().isNull());
    EXPECT_TRUE(xml.getText().isNull());
    EXPECT_TRUE(xml.getXML().isNull());
    EXPECT_TRUE(json.getJSON().isNull());
}

TEST(DataLoader, EventReadersGiveTheLoaderAsItsKind)
{
    XMLLoader xml;
    DataLoaderEvent e(DataLoaderEvent::LOAD_COMPLETED, &xml);
    EXPECT_EQ(e.getDataLoader(), &xml);
    EXPECT_EQ(e.getXmlLoader(), &xml);
    EXPECT_EQ(e.getJSONLoader(), nullptr);
    JSONLoader json;
    DataLoaderEvent j(DataLoaderEvent::LOAD_COMPLETED, &json);
    EXPECT_EQ(j.getDataLoader(), &json);
    EXPECT_EQ(j.getXmlLoader(), nullptr);
    EXPECT_EQ(j.getJSONLoader(), &json);
}

TEST(DataLoader, ANewLoadDropsTheOneInFlight)
{
    TestHttpServer server;
    server.answer("/slow", HttpAnswer(200).stall());
    server.answer("/fast", HttpAnswer::body("second"));
    DataLoader loader;
    Ends ends(loader);
    loader.load(server.url("/slow"));
    // Makes sure the first request has reached the server, so the second load really replaces one
    // in flight.
    ASSERT_TRUE(waitUntil([&] { return server.count("/slow") == 1; }));
    loader.load(server.url("/fast"));
    ASSERT_TRUE(waitUntil([&] { return ends.count == 1; }));
    // Leaves time for a late completion of the dropped load, which would raise the count to 2.
    testsupport::spinFor(50);
    EXPECT_EQ(ends.count, 1);
    EXPECT_EQ(loader.getText(), "second");
}
