#include "Int21h.h"
#include "Common.h"
#include "actions/qs/ActionQSPushRegister.h"
#include "actions/qs/ActionQSUserRemoteInfoUpdate.h"
#include "wv/webserver/WebServer.h"

#include "platform/events/EventDispatcher.h"
#include "platform/storage/KeyValueStore.h"
#include "support/LoopHelpers.h"
#include "support/TestPlatform.h"

#include <QDesktopServices>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString kNull;
} // namespace

TEST(Int21h, StrTokensDropsEmptyPieces)
{
    struct Case {
        QString str, delimiters;
        QStringList tokens;
    } cases[] = {
        {"/a//b/", "/", {"a", "b"}},
        {"a b\tc", " \t", {"a", "b", "c"}},
        {"abc", "/", {"abc"}},
        {"", "/", {}},
        {"a/b", "", {}},
        {kNull, "/", {}},
        {"a/b", kNull, {}},
        {"///", "/", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Int21h::strTokens(c.str, c.delimiters), c.tokens) << c.str.toStdString();
}

TEST(Int21h, SafeGivesEmptyNotNullAndKeepsInnerAndOtherSpace)
{
    EXPECT_FALSE(Int21h::safe(kNull).isNull());
    EXPECT_EQ(Int21h::safe(kNull), "");
    EXPECT_EQ(Int21h::safe(QJsonValue()), "");
    EXPECT_EQ(Int21h::safe(QJsonValue(QJsonValue::Undefined)), "");
    EXPECT_EQ(Int21h::safe(QString(" \r\n\t\f  ")), "");
    EXPECT_EQ(Int21h::safe(" a b\n"), "a b");
    EXPECT_EQ(Int21h::safe(QString(u"\u00A0x\u000B"_s)), QString(u"\u00A0x\u000B"_s));
    EXPECT_EQ(Int21h::safe(QJsonValue(42)), "42");
    EXPECT_EQ(Int21h::safe(QJsonValue(-1.5)), "-1.5");
    EXPECT_EQ(Int21h::safe(QJsonValue(1e21)), "1e+21");
    EXPECT_EQ(Int21h::safe(QJsonValue(true)), "true");
    EXPECT_EQ(Int21h::trim(kNull), "null");
    EXPECT_EQ(Int21h::trim(" a\t\r\n"), "a");
}

TEST(Int21h, SafeHtmlTextReplacesOnlyTheTypographicReferences)
{
    EXPECT_EQ(Int21h::safeHtmlText(QString("")), " ");
    EXPECT_EQ(Int21h::safeHtmlText(QJsonValue()), " ");
    EXPECT_EQ(Int21h::safeHtmlText(QString("  \n")), " ");
    EXPECT_EQ(Int21h::safeHtmlText(QString("&ldquo;Hi&rdquo;")), "\"Hi\"");
    EXPECT_EQ(Int21h::safeHtmlText(QString(" &lsquo;a&rsquo;&quot;&hellip;&ndash;&mdash; ")), "'a'\"...--");
    EXPECT_EQ(Int21h::safeHtmlText(QString("&amp; &lt; &LDQUO;")), "&amp; &lt; &LDQUO;");
}

TEST(Int21h, SqlQuoteReplaceAllAndEmptiness)
{
    EXPECT_EQ(Int21h::sqlQuote(kNull), "''");
    EXPECT_EQ(Int21h::sqlQuote(""), "''");
    EXPECT_EQ(Int21h::sqlQuote("it's"), "'it''s'");
    EXPECT_EQ(Int21h::sqlQuote("'; DROP TABLE x; --"), "'''; DROP TABLE x; --'");

    EXPECT_EQ(Int21h::replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(Int21h::replaceAll("abc", "b", "bb"), "abbc");
    EXPECT_EQ(Int21h::replaceAll("x", "", "y"), "x");

    EXPECT_TRUE(Int21h::isNullOrEmpty(kNull));
    EXPECT_TRUE(Int21h::isNullOrEmpty(""));
    EXPECT_FALSE(Int21h::isNullOrEmpty(" "));

    EXPECT_TRUE(Int21h::endsWith("abcbc", "bc"));
    EXPECT_TRUE(Int21h::endsWith("abc", ""));
    EXPECT_FALSE(Int21h::endsWith("abc", "ab"));
    EXPECT_FALSE(Int21h::endsWith("bc", "abc"));
}

TEST(Int21h, CompareSafeTextsByCodeUnits)
{
    struct Case {
        QString a, b;
        bool ignoreCase;
        int expected;
    } cases[] = {
        {" b", "B", true, 0},  {kNull, "", false, 0}, {"a", "ab", false, -1}, {"ab", "a", false, 1},
        {"b", "a", false, 1},  {"B", "a", false, -1}, {"B", "a", true, 1},    {u"\u00C9"_s, u"\u00E9"_s, true, 0},
        {"a\n", "a", false, 0}, {u"\uFFFF"_s, u"\U0001F600"_s, false, 1}, // code units, not code points
    };
    for (const auto &c : cases)
        EXPECT_EQ(Int21h::Compare(c.a, c.b, c.ignoreCase), c.expected) << c.a.toStdString() << " / " << c.b.toStdString();
}

TEST(Int21h, GetClassNameGivesQualifiedNamesWithFullStops)
{
    QObject plain;
    platform::EventDispatcher dispatcher;
    ActionQSPushRegister action;
    EXPECT_EQ(Int21h::getClassName(&plain), "QObject");
    EXPECT_EQ(Int21h::getClassName(&dispatcher), "platform.EventDispatcher");
    // The system's classes by their package; an action's type is its class name.
    EXPECT_EQ(Int21h::getClassName(&action), "org.quarn.actions.qs.ActionQSPushRegister");
    EXPECT_EQ(action.ActionType(), Int21h::getClassName(&action));
    EXPECT_EQ(Int21h::getClassName(ActionQSUserRemoteInfoUpdate::staticMetaObject),
              "org.quarn.actions.qs.ActionQSUserRemoteInfoUpdate");
    EXPECT_EQ(Int21h::getClassName(WebServer::staticMetaObject), "org.quarn.wv.webserver.WebServer");
    EXPECT_EQ(Int21h::getClassName(Common::staticMetaObject), "Common"); // the root folder: no package
    EXPECT_EQ(Int21h::getClassName(static_cast<const QObject *>(nullptr)), "null");
    EXPECT_EQ(Int21h::getClassName(QJsonValue()), "null");
    EXPECT_EQ(Int21h::getClassName(QJsonValue(1)), "Number");
    EXPECT_EQ(Int21h::getClassName(QJsonValue("x")), "String");
    EXPECT_EQ(Int21h::getClassName(QJsonValue(QJsonObject())), "Object");
}

// Expected values are those of ECMAScript's parseInt followed by ToInt32.
TEST(Int21h, AtoiParsesLikeTheScriptLanguageAndWraps)
{
    struct Case {
        QString str;
        qint32 defValue, expected;
    } cases[] = {
        {"abc", 5, 5},
        {"12abc", 0, 12},
        {" -7", 0, -7},
        {"+5", 0, 5},
        {"- 7", 4, 4},
        {u"\u00A0\u2028\u3000 8"_s, 0, 8},
        {"1e3", 0, 1},
        {"3.9", 0, 3},
        {"0x1F", 0, 31},
        {"-0X10", 0, -16},
        {"0x", 3, 3},
        {"0xg", 3, 3},
        {"0x7FFFFFFF", 0, 2147483647},
        {"0xFFFFFFFF", 0, -1},
        {"4294967297", 0, 1},
        {"2147483648", 0, -2147483647 - 1},
        {"-2147483649", 0, 2147483647},
        {"18446744073709551617", 0, 0}, // read as the real 2^64 first
        {"0x100000000000000000001", 0, 0},
        {QString(400, '9'), 0, 0}, // infinite
        {kNull, 9, 9},
        {"", 9, 9},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Int21h::atoi(c.str, c.defValue), c.expected) << c.str.left(30).toStdString();
}

// Expected values are those of ECMAScript's parseFloat.
TEST(Int21h, AtolReadsTheLeadingDecimalNumber)
{
    struct Case {
        QString str;
        qint32 defValue;
        double expected;
    } cases[] = {
        {"x", 2, 2},
        {"", 2, 2},
        {kNull, 3, 3},
        {".", 7, 7},
        {"-", 7, 7},
        {"3.5kg", 0, 3.5},
        {" -1.5e3x", 0, -1500},
        {"1e-5x", 0, 0.00001},
        {".5", 0, 0.5},
        {"-.5", 0, -0.5},
        {"1.", 0, 1},
        {"1e", 0, 1},
        {"1e+", 0, 1},
        {"+2", 0, 2},
        {"0x10", 0, 0},
        {u"\u30005"_s, 0, 5},
        {"Infinity", 0, INFINITY},
        {"-Infinityx", 0, -INFINITY},
        {"1e400", 0, INFINITY},
        {"1" + QString(400, '0'), 0, INFINITY},
        {"1e-400", 0, 0},
        {"0." + QString(399, '0') + "1e400", 0, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Int21h::atol(c.str, c.defValue), c.expected) << c.str.left(30).toStdString();
}

TEST(Int21h, HexadecimalFormsOfCodeUnits)
{
    EXPECT_EQ(Int21h::strEncode16("Az"), "0041007A");
    EXPECT_EQ(Int21h::strEncode16(u"\U0001F600"_s), "D83DDE00");
    EXPECT_EQ(Int21h::strDecode16("41"), QString(QChar(0x4100))); // padded at the end
    EXPECT_EQ(Int21h::strDecode16("004a0042"), "JB");
    EXPECT_EQ(Int21h::strDecode16("zz000041"), QString(QChar(QChar::ReplacementCharacter)) + "A");
    for (const QString &empty : QStringList{kNull, QString("")}) {
        EXPECT_TRUE(Int21h::strEncode16(empty).isEmpty() && !Int21h::strEncode16(empty).isNull());
        EXPECT_TRUE(Int21h::strDecode16(empty).isEmpty() && !Int21h::strDecode16(empty).isNull());
    }
    const QString text = QString(u"h\u00E9llo \U0001F600 \uFFFF"_s) + QChar(0) + "!";
    EXPECT_EQ(Int21h::strDecode16(Int21h::strEncode16(text)), text);
}

TEST(Int21h, Base64OfUtf8Bytes)
{
    struct Case {
        QString text, encoded;
    } cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {u"\u00E9"_s, "w6k="}, {u"\u00FF\u00FE?>"_s, "w7/Dvj8+"}, {u"\uFEFFx"_s, "77u/eA=="},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Int21h::base64Encode(c.text), c.encoded);
        EXPECT_EQ(Int21h::base64Decode(c.encoded), c.text);
    }
    EXPECT_EQ(Int21h::base64Decode("Zg"), "f");
    for (const QString &bad : QStringList{"Zg=!", "Zm9v\n", "Zm-9", QString(u"Zm9v\u00C0"_s), "Z==="})
        EXPECT_EQ(Int21h::base64Decode(bad), std::nullopt) << bad.toStdString();
}

TEST(Int21h, Md5OfUtf8BytesInUpperCase)
{
    EXPECT_EQ(Int21h::MD5(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(Int21h::MD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Int21h::MD5(u"\u00E9"_s), "66DDCD97CFDEABB2F6FB8A999B4BC76F");
    EXPECT_TRUE(Int21h::MD5(kNull).isNull());
}

TEST(Int21h, FormatReplacesPlaceholdersStepByStep)
{
    EXPECT_EQ(Int21h::Format("{0}-{1}", QString("a"), QJsonValue()), "a-");
    EXPECT_EQ(Int21h::Format("{0}{1}", QString("{1}"), QString("x")), "xx");
    EXPECT_EQ(Int21h::Format("{1}{0}", QString("{0}"), QString("x")), "x{0}"); // an earlier index is not revisited
    EXPECT_EQ(Int21h::Format("{0}"), "{0}");
    EXPECT_EQ(Int21h::Format("{0}{0}{2}", 7, 1.5, true), "77true");
    EXPECT_EQ(Int21h::Format("[{0}]", QString(" a ")), "[ a ]");
    EXPECT_EQ(Int21h::Format("{10}{1}", 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, "ten"), "ten1");
}

TEST(Int21h, RandomNumbersStayInTheirRanges)
{
    for (int i = 0; i < 20000; ++i) {
        const qint32 n = Int21h::RndInt(999, 65535);
        ASSERT_GE(n, 999);
        ASSERT_LE(n, 65535);
        const double r = Int21h::rnd(10);
        ASSERT_EQ(r, std::floor(r));
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 10);
        ASSERT_EQ(Int21h::RndInt(5, 5), 5);
    }
    EXPECT_EQ(Int21h::RndInt(1, 0), 0); // a remainder by zero
}

TEST(Int21h, LPadPutsWholePadsInFrontAndNeverCuts)
{
    EXPECT_EQ(Int21h::lPad(7, "0", 4), "0007");
    EXPECT_EQ(Int21h::lPad(QString(" 12345 "), "0", 4), "12345");
    EXPECT_EQ(Int21h::lPad(QString("1"), "ab", 4), "abab1");
    EXPECT_EQ(Int21h::lPad(QJsonValue(), "0", 2), "00");
    EXPECT_EQ(Int21h::lPad(QString("x"), "", 5), "x");
}

TEST(Int21h, VectorToArrayKeepsOrder)
{
    EXPECT_EQ(Int21h::VectorToArray(std::vector<int>{3, 1, 2}), (QJsonArray{3, 1, 2}));
    EXPECT_EQ(Int21h::VectorToArray(QStringList{"b", "a"}), (QJsonArray{"b", "a"}));
    EXPECT_TRUE(Int21h::VectorToArray(std::vector<double>{}).isEmpty());
}

TEST(Int21h, SharedObjectsPersistPerStoreName)
{
    testsupport::TestPlatform platform;
    const QString storage = platform.platform().folders().storageDirectory();
    Int21h::setSharedObject("app.one", "login_device", "D1");
    Int21h::setSharedObject("app.two", "login_device", "D2");
    EXPECT_EQ(Int21h::getSharedObject("app.one", "login_device"), "D1");
    EXPECT_EQ(Int21h::getSharedObject("app.two", "login_device"), "D2");
    EXPECT_TRUE(Int21h::getSharedObject("app.one", "other").isNull());
    EXPECT_TRUE(Int21h::getSharedObject("", "login_device").isNull());

    platform::KeyValueStore::setFolder(QString());
    EXPECT_TRUE(Int21h::getSharedObject("app.one", "login_device").isNull());
    Int21h::setSharedObject("app.one", "login_device", "lost"); // cannot be opened: nothing happens
    platform::KeyValueStore::setFolder(storage);
    EXPECT_EQ(Int21h::getSharedObject("app.one", "login_device"), "D1");
}

namespace {
class UrlReceiver : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};
} // namespace

TEST(Int21h, NavigateUrlHandsTheAddressToTheSystemAndIgnoresBadOnes)
{
    UrlReceiver receiver;
    QDesktopServices::setUrlHandler("brentola-test", &receiver, "open");
    Int21h::navigateUrl("brentola-test://host/page?x=1", "_blank");
    Int21h::navigateUrl("no scheme at all");
    Int21h::navigateUrl(kNull);
    QDesktopServices::unsetUrlHandler("brentola-test");
    EXPECT_EQ(receiver.opened, (QList<QUrl>{QUrl("brentola-test://host/page?x=1")}));
}

#include "Int21hTest.moc"
