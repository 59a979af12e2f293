#include "Int21h.h"
#include "support/ProcessRun.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {
// Texts mixing ASCII, accented letters, CJK and characters outside the BMP.
QString generatedText(QRandomGenerator &rng, int length)
{
    static const char16_t pool[] = u"aZ09 -_+/=&%\"\\\n\tàèìòùé€ß漢字😀\U0001F600";
    const int n = int(std::size(pool)) - 1;
    QString s(QLatin1String(""));
    for (int i = 0; i < length; ++i)
        s.append(QChar(pool[rng.bounded(n)]));
    // Surrogate halves picked alone would not survive UTF-8; keep pairs whole.
    return QString::fromUtf8(s.toUtf8()) + QLatin1String("");
}

const QRegularExpression kSimpleForm(QStringLiteral("^[0-9A-F]{4}[A-Za-z0-9_-]*[0-9a-f]{4}$"));
} // namespace

TEST(ScrambledText, WorkedValuesOfTheSimpleForm)
{
    const QString abc = Int21h::ZorSimpleCrypt("abc", {}, true);
    EXPECT_TRUE(abc.startsWith("0126")) << abc.toStdString();
    EXPECT_TRUE(kSimpleForm.match(abc).hasMatch());

    const QString empty = Int21h::ZorSimpleCrypt("", {}, true);
    ASSERT_EQ(empty.size(), 8);
    EXPECT_TRUE(empty.startsWith("0000"));
    const QString back = Int21h::ZorSimpleDeCrypt(empty, {}, true);
    EXPECT_FALSE(back.isNull());
    EXPECT_TRUE(back.isEmpty());

    EXPECT_TRUE(Int21h::ZorSimpleCrypt(QString(), {}, true).isNull());
    EXPECT_TRUE(Int21h::ZorSimpleDeCrypt(QString(), {}, true).isNull());
    EXPECT_TRUE(Int21h::ZorSimpleDeCrypt("01", {}, true).isNull());
}

TEST(ScrambledText, FixedKeyGivesTheExactWireText)
{
    // Key "k" (107): mask 0x6B. "abc" masked is 0A 09 08 -> "CgkI"; no key appended.
    EXPECT_EQ(Int21h::ZorSimpleCrypt("abc", "k", true), "0126CgkI");
    EXPECT_EQ(Int21h::ZorSimpleCrypt("abc", "k", false), "CgkI");
    EXPECT_EQ(Int21h::ZorSimpleDeCrypt("0126CgkI", "k", true), "abc");
    // A key whose byte sum is a multiple of 256 leaves the bytes unmasked.
    const QString zeroMaskKey = QStringLiteral("@@@@"); // 4 x 64 = 256
    ASSERT_EQ(Int21h::ZorSimpleCrypt("a?>", zeroMaskKey, false), Int21h::base64UrlEncode("a?>"));
    // Keyed form: upper-case MD5, then the body.
    EXPECT_EQ(Int21h::ZorCrypt("abc", "k", true), Int21h::MD5("abc") + "CgkI");
    EXPECT_EQ(Int21h::ZorDeCrypt(Int21h::MD5("abc") + "CgkI", "k", true), "abc");
    EXPECT_TRUE(Int21h::ZorDeCrypt(Int21h::MD5("abd") + "CgkI", "k", true).isNull());
    EXPECT_TRUE(Int21h::ZorCrypt("abc", QString(), true).isNull());
    EXPECT_EQ(Int21h::ZorCrypt("abc", "", false), Int21h::base64UrlEncode("abc"));
}

TEST(ScrambledText, DamageIsDetected)
{
    const QString good = Int21h::ZorSimpleCrypt("Ciao mondo", {}, true);
    ASSERT_EQ(Int21h::ZorSimpleDeCrypt(good, {}, true), "Ciao mondo");

    QString lowerChecksum = good;
    // The checksum of "Ciao mondo" (0x03B9) holds a letter; lower case never matches.
    ASSERT_EQ(good.left(4), "03B9");
    lowerChecksum.replace(0, 4, "03b9");
    EXPECT_TRUE(Int21h::ZorSimpleDeCrypt(lowerChecksum, {}, true).isNull());

    QString oneByteChanged = good;
    oneByteChanged[5] = oneByteChanged[5] == QChar('A') ? QChar('B') : QChar('A');
    EXPECT_TRUE(Int21h::ZorSimpleDeCrypt(oneByteChanged, {}, true).isNull());

    QString notBase64 = good;
    notBase64[6] = QChar('*');
    EXPECT_TRUE(Int21h::ZorSimpleDeCrypt(notBase64, {}, true).isNull());
}

TEST(ScrambledText, LastFourCharactersAreTheKeyWhateverTheyAre)
{
    const QString withKey = Int21h::ZorSimpleCrypt("chiave", "zz!?", true);
    EXPECT_EQ(Int21h::ZorSimpleDeCrypt(withKey + "zz!?", {}, true), "chiave");
}

TEST(ScrambledText, GeneratedTextsRoundTripWithKeyAndChecksumInRange)
{
    QRandomGenerator rng(20261223);
    for (int i = 0; i < 300; ++i) {
        const QString plain = generatedText(rng, rng.bounded(0, 60));
        const QString c = Int21h::ZorSimpleCrypt(plain, {}, true);
        ASSERT_TRUE(kSimpleForm.match(c).hasMatch()) << "[" << c.toStdString() << "] " << plain.size();
        bool ok = false;
        const uint key = c.right(4).toUInt(&ok, 16);
        ASSERT_TRUE(ok);
        EXPECT_GE(key, 999u);
        EXPECT_LE(key, 65535u);
        ASSERT_EQ(Int21h::ZorSimpleDeCrypt(c, {}, true), plain) << c.toStdString();
        ASSERT_EQ(Int21h::ZorDeCrypt(Int21h::ZorCrypt(plain, "chiave", true), "chiave", true), plain);
        ASSERT_EQ(Int21h::base64UrlDecode(Int21h::base64UrlEncode(plain)), plain);
    }
}

TEST(ScrambledText, UrlSafeBase64EdgeCases)
{
    EXPECT_EQ(Int21h::base64UrlEncode(QString()), "");
    EXPECT_FALSE(Int21h::base64UrlEncode(QString()).isNull());
    EXPECT_EQ(Int21h::base64UrlDecode(QString()), "");
    EXPECT_FALSE(Int21h::base64UrlDecode(QString()).isNull());
    EXPECT_EQ(Int21h::base64UrlDecode("not base64!"), "");
    // "??>" gives "Pz8-" in the url-safe alphabet; "?" pads to "Pw".
    EXPECT_EQ(Int21h::base64UrlEncode("?\?>"), "Pz8-");
    EXPECT_EQ(Int21h::base64UrlEncode("???"), "Pz8_");
    EXPECT_EQ(Int21h::base64UrlEncode("?"), "Pw");
    EXPECT_EQ(Int21h::base64UrlDecode("Pw"), "?");
}

TEST(ScrambledText, UrlSafeBase64MatchesNode)
{
    const QString node = QStringLiteral("/usr/bin/node");
    if (!QFileInfo::exists(node))
        GTEST_SKIP() << "node is not installed";
    QRandomGenerator rng(7);
    QStringList texts{"", "a", "ab", "abc", "?\?>", "àèìòù", "漢字😀"};
    for (int i = 0; i < 40; ++i)
        texts.append(generatedText(rng, rng.bounded(1, 40)));

    // Node reads one Base64 (standard) line per text so that the texts travel unchanged.
    QByteArray input;
    for (const QString &t : texts)
        input += t.toUtf8().toBase64() + '\n';
    const testsupport::ProcessRun run = testsupport::runProgram(
        node,
        {"-e", "const l=require('fs').readFileSync(0,'utf8').split('\\n');l.pop();"
               "for(const s of l)console.log(Buffer.from(Buffer.from(s,'base64').toString('utf8')).toString('base64url'));"},
        input, 20000);
    ASSERT_NE(run.exitCode, -1);
    const QStringList lines = QString::fromUtf8(run.out).split('\n');
    ASSERT_GE(lines.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(Int21h::base64UrlEncode(texts[i]), lines[i]) << texts[i].toStdString();
}
