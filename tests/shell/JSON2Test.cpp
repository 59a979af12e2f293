#include "JSON2.h"
#include "support/ProcessRun.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

using namespace Qt::Literals::StringLiterals;

TEST(JSON2Writer, IndentedFormOfTheDocumentedExample)
{
    const QJsonObject o{{"a", 1}, {"b", QJsonArray{true}}};
    EXPECT_EQ(JSON2::stringify(o), "{\n    \"a\": 1,\n    \"b\": [\n        true\n    ]\n}");
    EXPECT_EQ(JSON2::stringify(QJsonObject{{"a", 1}}, true), R"({"a":1})");
    EXPECT_EQ(JSON2::stringify(QJsonObject()), "{}");
    EXPECT_EQ(JSON2::stringify(QJsonArray()), "[]");
    EXPECT_EQ(JSON2::stringify(QJsonArray{QJsonObject(), QJsonArray()}, true), "[{},[]]");
    EXPECT_EQ(JSON2::stringify(QJsonValue(QJsonValue::Undefined)), "");
    EXPECT_EQ(JSON2::stringify(QJsonValue()), "null");
    EXPECT_EQ(JSON2::stringify(QJsonValue(std::nan(""))), "null");
    EXPECT_EQ(JSON2::stringify(QJsonValue(-INFINITY)), "null");
    EXPECT_EQ(JSON2::stringify(QJsonValue(u"\u0001/\u007F"_s)), "\"\\u0001/\u007F\"");
}

TEST(JSON2Reader, RejectsEveryFormOutsideStrictJson)
{
    const QString rejected[] = {
        "", " ", "[1,]", R"({"a":1,})", "// c\n1", "/* c */ 1", "'a'", "{'a':1}", "{a:1}", "NaN",
        "Infinity", "-Infinity", "undefined", "1 2", "[1] x", "{} {}", "\"a\tb\"", "\"a\nb\"",
        u"\"a\u0001\""_s, ".5", "1.", "01", "-01", "+1", "1e", "1e+", "-", "0x10", R"("\x")", R"("\u12")",
        R"("\U0041")", "\"abc", "[1 2]", R"({"a" 1})", R"({"a":})", "tru", "nul", "[", "]",
        u"\uFEFF1"_s,
    };
    for (const QString &text : rejected) {
        bool ok = true;
        const QJsonValue v = JSON2::parseUtf8(text.toUtf8(), &ok);
        EXPECT_FALSE(ok) << text.toStdString();
        EXPECT_TRUE(v.isNull()) << text.toStdString();
        EXPECT_TRUE(JSON2::parse(text).isNull()) << text.toStdString();
    }
    EXPECT_TRUE(JSON2::parse(QString()).isNull());
    bool ok = true;
    JSON2::parseUtf8("\"\xC3\"", &ok); // not UTF-8
    EXPECT_FALSE(ok);
}

TEST(JSON2Reader, AcceptsAnyTopLevelValueAndTheLastOfARepeatedKey)
{
    struct Case {
        QString text;
        QJsonValue expected;
    } cases[] = {
        {" \t\r\n1 \n", 1},
        {"-1.5e-3", -0.0015},
        {"1E+2", 100},
        {"12345678901234567890", 12345678901234567890.0},
        {"-9223372036854775809", -9223372036854775809.0},
        {R"("\"\\\/\b\f\n\r\t\u00e9\u00C9\ud83d\ude00")", u"\"\\/\b\f\n\r\t\u00E9\u00C9\U0001F600"_s},
        {"true", true},
        {"false", false},
        {"[]", QJsonArray()},
        {"{}", QJsonObject()},
        {R"({"a":1,"b":{"a":[1,{}]},"a":2})", QJsonObject{{"a", 2}, {"b", QJsonObject{{"a", QJsonArray{1, QJsonObject()}}}}}},
    };
    for (const auto &c : cases) {
        bool ok = false;
        EXPECT_EQ(JSON2::parseUtf8(c.text.toUtf8(), &ok), c.expected) << c.text.toStdString();
        EXPECT_TRUE(ok) << c.text.toStdString();
        EXPECT_EQ(JSON2::parse(c.text), c.expected);
    }
    bool ok = false;
    EXPECT_TRUE(JSON2::parseUtf8("null", &ok).isNull());
    EXPECT_TRUE(ok);
    EXPECT_EQ(JSON2::parse(u"\"\uFEFF\uFEFFa\""_s), u"\uFEFF\uFEFFa"_s); // not taken for byte-order marks
}

TEST(JSON2, NestingIsBoundedInBothDirections)
{
    const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    bool ok = false;
    const QJsonValue deepest = JSON2::parseUtf8(nested(JSON2::MaxDepth), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(JSON2::stringify(deepest, true).toUtf8(), nested(JSON2::MaxDepth));
    JSON2::parseUtf8(nested(JSON2::MaxDepth + 1), &ok);
    EXPECT_FALSE(ok);
    JSON2::parseUtf8(QByteArray(1000000, '{'), &ok);
    EXPECT_FALSE(ok);

    QJsonValue tooDeep = deepest;
    tooDeep = QJsonObject{{"a", tooDeep}};
    EXPECT_EQ(JSON2::stringify(tooDeep), "");
    EXPECT_FALSE(JSON2::stringify(tooDeep, true).isNull());
}

// The writer against Node's JSON.stringify(v, null, 4) and JSON.stringify(v).
// Each value is generated twice: as a QJsonValue for our writer, and as a
// description (numbers as their IEEE bit patterns, texts as code units) from
// which Node builds the same value without reading any of our JSON.
namespace {

class Generator {
public:
    struct Generated {
        QJsonValue value;
        QJsonValue description;
    };

    static Generated number(double d)
    {
        return {d, QJsonObject{{"n", QString("%1").arg(std::bit_cast<quint64>(d), 16, 16, QLatin1Char('0'))}}};
    }
    static Generated text(const QString &s)
    {
        QJsonArray units;
        for (QChar c : s)
            units.append(int(c.unicode()));
        return {s, QJsonObject{{"s", units}}};
    }
    static Generated array(const QList<Generated> &items)
    {
        QJsonArray value, description;
        for (const auto &g : items) {
            value.append(g.value);
            description.append(g.description);
        }
        return {value, QJsonObject{{"a", description}}};
    }
    // Keys never look like array indices: a script object lists those first.
    static Generated object(const QList<std::pair<QString, Generated>> &members)
    {
        QJsonObject value;
        QHash<QString, QJsonValue> descriptions;
        for (const auto &[key, g] : members) {
            value.insert(key, g.value);
            descriptions.insert(key, g.description);
        }
        QJsonArray description;
        for (auto it = value.begin(); it != value.end(); ++it)
            description.append(QJsonArray{text(it.key()).description, descriptions.value(it.key())});
        return {value, QJsonObject{{"o", description}}};
    }

    explicit Generator(unsigned seed) : m_rng(seed) {}

    double randomNumber()
    {
        switch (pick(5)) {
        case 0: // any finite bit pattern
            for (;;) {
                const double d = std::bit_cast<double>(quint64(m_rng()) << 32 | quint64(m_rng()));
                if (std::isfinite(d))
                    return d;
            }
        case 1: return double(qint64(m_rng() % 4000000000000ULL) - 2000000000000LL); // millisecond times
        case 2: return std::ldexp(double(m_rng()), int(pick(120)) - 60);
        case 3: return std::pow(10.0, int(pick(60)) - 30) * (pick(2) ? 1 : -1);
        default: return double(m_rng() % 1000) / 8;
        }
    }

    QString randomText()
    {
        static const char16_t pool[] = {u'a', u'Z', u'0', u' ', u'"', u'\\', u'/', u'\b', u'\f', u'\n', u'\r', u'\t',
                                        0x00, 0x01, 0x1F, 0x7F, 0xE9, 0x4E2D, 0x2028, 0x2029, 0xFEFF, 0xFFFF};
        QString s;
        const int length = int(pick(12));
        for (int i = 0; i < length; ++i) {
            if (pick(6) == 0)
                s += u"\U0001F600"_s; // a surrogate pair
            else
                s += QChar(pool[pick(std::size(pool))]);
        }
        return s;
    }

    Generated randomValue(int depth)
    {
        switch (pick(depth > 0 ? 7 : 5)) {
        case 0: return number(randomNumber());
        case 1: return text(randomText());
        case 2: return {true, QJsonObject{{"b", true}}};
        case 3: return {QJsonValue(), QJsonObject{{"z", 0}}};
        case 4: return {false, QJsonObject{{"b", false}}};
        case 5: {
            QList<Generated> items;
            for (int n = int(pick(5)); n > 0; --n)
                items.append(randomValue(depth - 1));
            return array(items);
        }
        default: {
            QList<std::pair<QString, Generated>> members;
            for (int n = int(pick(5)); n > 0; --n)
                members.append({"k" + randomText(), randomValue(depth - 1)});
            return object(members);
        }
        }
    }

private:
    unsigned pick(size_t n) { return unsigned(m_rng() % n); }
    std::mt19937_64 m_rng;
};

const char *kNodeScript = R"JS(
const cases = JSON.parse(require('fs').readFileSync(0, 'utf8'));
const text = (units) => units.map((u) => String.fromCharCode(u)).join('');
function build(d) {
  if ('n' in d) return Buffer.from(d.n, 'hex').readDoubleBE(0);
  if ('s' in d) return text(d.s);
  if ('b' in d) return d.b;
  if ('z' in d) return null;
  if ('a' in d) return d.a.map(build);
  const o = {};
  for (const [k, v] of d.o) o[text(k.s)] = build(v);
  return o;
}
const out = [];
for (const d of cases) {
  const v = build(d);
  out.push(Buffer.from(JSON.stringify(v, null, 4)).toString('base64'));
  out.push(Buffer.from(JSON.stringify(v)).toString('base64'));
}
process.stdout.write(out.join('\n'));
)JS";

} // namespace

TEST(JSON2Writer, MatchesTheScriptLanguagesStringifyOnGeneratedValues)
{
    const QString node = "/usr/bin/node";
    if (!QFileInfo(node).isExecutable())
        GTEST_SKIP() << "node is not installed";

    using G = Generator;
    QList<G::Generated> cases;
    QList<G::Generated> numbers;
    for (double d : {0.0, -0.0, 1.0, -1.0, 1e21, 1e20, 123456789012345680000.0, 1e-6, 1e-7, 1.5e-7, 0.1, 1.0 / 3,
                     5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, -1.7976931348623157e308,
                     9007199254740992.0, 9007199254740994.0, 1766487378123.0, 4294967295.0, 1e300, 100.0,
                     std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        numbers.append(G::number(d));
    cases.append(G::array(numbers));
    QString controls;
    for (char16_t u = 0; u < 0x20; ++u)
        controls += QChar(u);
    cases.append(G::text(controls + u"\"\\/\u007F\u00E9\u4E2D\u2028\U0001F600\U0010FFFF\uFFFF"_s));
    cases.append(G::object({}));
    cases.append(G::array({}));
    cases.append(G::object({{"empty", G::object({})}, {"list", G::array({G::array({}), G::object({})})}}));

    Generator gen(20261223);
    QList<G::Generated> manyNumbers;
    for (int i = 0; i < 3000; ++i)
        manyNumbers.append(G::number(gen.randomNumber()));
    cases.append(G::array(manyNumbers));
    for (int i = 0; i < 300; ++i)
        cases.append(gen.randomValue(4));

    QJsonArray descriptions;
    for (const auto &c : cases)
        descriptions.append(c.description);

    const testsupport::ProcessRun run =
        testsupport::runProgram(node, {"-e", kNodeScript}, JSON2::stringify(descriptions, true).toUtf8(), 60000);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QByteArray> lines = run.out.split('\n');
    ASSERT_EQ(lines.size(), cases.size() * 2);

    for (qsizetype i = 0; i < cases.size(); ++i) {
        const QString indented = QString::fromUtf8(QByteArray::fromBase64(lines[2 * i]));
        const QString compact = QString::fromUtf8(QByteArray::fromBase64(lines[2 * i + 1]));
        EXPECT_EQ(JSON2::stringify(cases[i].value), indented) << "case " << i;
        EXPECT_EQ(JSON2::stringify(cases[i].value, true), compact) << "case " << i;
        // What we write reads back as the same value.
        EXPECT_EQ(JSON2::stringify(JSON2::parse(indented), true), compact) << "case " << i;
    }
}
