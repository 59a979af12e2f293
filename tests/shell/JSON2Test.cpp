/*
 * Checks a JSON reader and writer that work on Qt's JSON values, first against results written by
 * hand and then against Node where it is installed. The hand-written tests cover refused and
 * accepted texts, repeated keys, objects compared with ones built by insertion, and the nesting
 * limit. For the Node tests, values and texts travel as bit patterns and code units, so that
 * neither side relies on the other's number or escape handling. Node's answers come back as lines
 * in the order sent and are matched to the inputs by index.
 */
#include "JSON2.h"
#include "support/ProcessRun.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>

using namespace Qt::Literals::StringLiterals;

// An undefined value gives no text at all, while null, NaN and infinities give null, because JSON
// has no form for a number that is not finite. In strings U+0001 has to be escaped, but the slash
// and U+007F are written as they are.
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
    // The texts holding a NUL are built with an explicit length, since fromLatin1() without one
    // stops at the NUL. The text with "garbage" is 3 + 1 + 7 = 11 characters; cut at the NUL it
    // would be [1], which is valid.
    const QString rejected[] = {
        "", " ", "[1,]", R"({"a":1,})", "// c\n1", "/* c */ 1", "'a'", "{'a':1}", "{a:1}", "NaN",
        "Infinity", "-Infinity", "undefined", "1 2", "[1] x", "{} {}", "\"a\tb\"", "\"a\nb\"",
        u"\"a\u0001\""_s, ".5", "1.", "01", "-01", "+1", "1e", "1e+", "-", "0x10", R"("\x")", R"("\u12")",
        R"("\U0041")", "\"abc", "[1 2]", R"({"a" 1})", R"({"a":})", "tru", "nul", "[", "]",
        u"\uFEFF1"_s, QString::fromLatin1("[1]\0garbage", 11), QString::fromLatin1("1\0", 2), QString::fromLatin1("[1\0]", 4), QString::fromLatin1("\0", 1),
        QString::fromLatin1("\"a\0\"", 4),
    };
    for (const QString &text : rejected) {
        bool ok = true;
        const QJsonValue v = JSON2::parseUtf8(text.toUtf8(), &ok);
        EXPECT_FALSE(ok) << text.toStdString();
        // Null alone does not prove a failure, since the valid text null reads as null too; the
        // flag is what tells them apart.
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
    // Integers beyond signed 64 bits are read as doubles: 12345678901234567890 is over the limit
    // of 9223372036854775807, and -9223372036854775809 is one below the lowest value. In the last
    // case the outer a ends as 2, while the a inside b is a key of its own.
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
        // Reset, or the second reader would pass on the flag left by the first.
        ok = false;
        EXPECT_EQ(JSON2::parse(c.text, &ok), c.expected);
        EXPECT_TRUE(ok);
    }
    bool ok = false;
    EXPECT_TRUE(JSON2::parseUtf8("null", &ok).isNull());
    EXPECT_TRUE(ok);
    EXPECT_EQ(JSON2::parse(u"\"\uFEFF\uFEFFa\""_s), u"\uFEFF\uFEFFa"_s); // not taken for byte-order marks
}

// Objects with the same keys in the same order (the records of a list) are
// read from a shape kept for the text: each still reads as the members of
// its own text, whatever order, repeats and escapes its keys come in, and
// past the number of shapes kept.
TEST(JSON2Reader, ObjectsOfARepeatedShapeHoldTheirOwnMembers)
{
    // Builds 25 key lists: seven picked by hand, 17 of the form id, kN, v with N from 0 to 16, and
    // a wide one. The 17 differ only in their middle key, so a shape matched on its first key
    // alone would give wrong names.
    const QList<QStringList> shapes = [] {
        QList<QStringList> all{{"b", "a"}, {"a", "b"}, {"b", "b"}, {"b", "a", "a"}, {u"\u00e9"_s, "e", "a"},
                               {"\u0061", "a", "z"}, {"x"}};
        for (int s = 0; all.size() < 24; ++s)
            all.append({"id", "k" + QString::number(s), "v"});
        QStringList wide;
        // 70 keys from 66 names: k = 66 to 69 give w0 to w3 again, far from their first use.
        for (int k = 0; k < 70; ++k)
            wide.append("w" + QString::number(k % 66));
        all.append(wide);
        return all;
    }();
    QString text = "[";
    QJsonArray expected;
    for (int i = 0; i < 300; ++i) {
        // 7 and 25 have no common factor, so any 25 records in a row use each list once: i = 0, 1,
        // 2, 3, 4 take lists 0, 7, 14, 21, 3. Over 300 records each list comes back 12 times, with
        // others in between.
        const QStringList &keys = shapes[(i * 7) % shapes.size()];
        QJsonObject object;
        text += i ? ",{" : "{";
        for (int k = 0; k < keys.size(); ++k) {
            QJsonValue value = i * 100 + k;
            QString valueText = QString::number(i * 100 + k);
            // 25 is not a multiple of 3, so a list with a second key meets both cases as it comes
            // back: the same key holds a number in one record and an object in another.
            if (k == 1 && i % 3 == 0) { // a nested object of the first shape
                value = QJsonObject{{"a", i}, {"b", k}};
                valueText = QString(R"({"b":%1,"a":%2})").arg(k).arg(i);
            }
            text += QString(k ? ",\"%1\":%2" : "\"%1\":%2").arg(keys[k], valueText);
            // insert() overwrites, which gives the rule expected of the reader, that the last of a
            // repeated key counts. Record 11 uses list 77 % 25 = 2, so its text is
            // {"b":1100,"b":1101} and the expected object holds only b = 1101.
            object.insert(QString(keys[k]).replace("\\u00e9", u"\u00e9"_s).replace("\\u0061", "a"), value);
        }
        text += "}";
        expected.append(object);
    }
    text += "]";
    bool ok = false;
    const QJsonValue read = JSON2::parse(text, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(read.toArray().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(read.toArray().at(i), expected.at(i)) << i;
    EXPECT_EQ(JSON2::parseUtf8(text.toUtf8()), QJsonValue(expected));
}

// The reader builds Qt's containers itself: what it gives must behave as an
// object built by insertion, in key order (ASCII, accented, above U+E000 and
// beyond the BMP, empty), lookups, later changes and the release of
// replaced or abandoned members (which the sanitizer build checks).
TEST(JSON2Reader, ReadObjectsBehaveAsObjectsBuiltByInsertion)
{
    // Sorting by code unit and by code point disagree on two of these: 😀 starts with the surrogate
    // 0xD83D and so comes before Ａ (0xFF21) by code unit, but as U+1F600 after it by code point.
    const QString keys[] = {u"Ａ"_s, "b", u"😀"_s, "", u"é"_s, "a", "B", u"été"_s, "ab"};
    QString text = "{";
    QJsonObject expected;
    for (int i = 0; i < 2; ++i) { // every key twice: the second counts
        for (qsizetype k = 0; k < qsizetype(std::size(keys)); ++k) {
            // The first round stores an array holding an object and the second a plain number, so
            // each replacement has to release nested containers.
            const QJsonValue value = i == 0 ? QJsonValue(QJsonArray{QJsonObject{{"lost", k}}}) : QJsonValue(k);
            text += QString(text.size() > 1 ? ",%1:%2" : "%1:%2")
                        .arg(JSON2::stringify(keys[k]), i == 0 ? QString(R"([{"lost":%1}])").arg(k) : QString::number(k));
            expected.insert(keys[k], value);
        }
    }
    text += "}";
    bool ok = false;
    QJsonObject read = JSON2::parse(text, &ok).toObject();
    ASSERT_TRUE(ok);
    EXPECT_EQ(read.keys(), expected.keys());
    for (qsizetype k = 0; k < qsizetype(std::size(keys)); ++k) {
        EXPECT_EQ(read.value(keys[k]), QJsonValue(k)) << k;
        EXPECT_TRUE(read.contains(keys[k])) << k;
        EXPECT_EQ(read.constFind(keys[k]).value(), QJsonValue(k)) << k;
    }
    EXPECT_FALSE(read.contains("c"));
    for (QJsonObject *o : {&read, &expected}) {
        o->insert("c", QJsonArray{1, "x"});
        o->insert(u"é"_s, "changed");
        o->remove("b");
    }
    EXPECT_EQ(read, expected);
    EXPECT_EQ(JSON2::stringify(read), JSON2::stringify(expected));

    // Texts that fail after containers were begun leave nothing behind.
    for (const char *broken : {R"({"a":[{"b":[1,{"c":"d"}]}],"e":})", R"([[{"a":1},{"a":1,"a":[2]}],[)"}) {
        // Receives the reader's success flag, so it starts true and has to come back false. In the
        // first text the value of e is missing after a finished nested array; the second ends
        // inside an array opened after two finished objects.
        bool failed = true;
        EXPECT_TRUE(JSON2::parseUtf8(broken, &failed).isNull());
        EXPECT_FALSE(failed);
    }
}

TEST(JSON2, StringifyAndParseGoThroughTheNativeEngine)
{
    EXPECT_EQ(JSON2::stringify(QJsonArray{1}, true), "[1]");
    ASSERT_NE(JSON2::JsonInstance(), nullptr);
    EXPECT_EQ(JSON2::JsonType(), "native");
    EXPECT_EQ(JSON2::JsonInstance()->stringify(QJsonArray{1}, true), "[1]");
    EXPECT_EQ(JSON2::JsonInstance()->parse("[1]", nullptr), QJsonValue(QJsonArray{1}));
}

TEST(JSON2, NestingIsBoundedInBothDirections)
{
    const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    bool ok = false;
    // Both sides of the limit are checked: MaxDepth levels are read and written back unchanged,
    // one more is refused.
    const QJsonValue deepest = JSON2::parseUtf8(nested(JSON2::MaxDepth), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(JSON2::stringify(deepest, true).toUtf8(), nested(JSON2::MaxDepth));
    JSON2::parseUtf8(nested(JSON2::MaxDepth + 1), &ok);
    EXPECT_FALSE(ok);
    JSON2::parseUtf8(QByteArray(1000000, '{'), &ok);
    EXPECT_FALSE(ok);

    // deepest already holds MaxDepth arrays, so the object around it makes one level too many, and
    // the writer has to give an empty text, not a partial one.
    QJsonValue tooDeep = deepest;
    tooDeep = QJsonObject{{"a", tooDeep}};
    EXPECT_EQ(JSON2::stringify(tooDeep), "");
    // A null QString also equals "", so the check above cannot tell null from empty; this one does
    // so for the compact form.
    EXPECT_FALSE(JSON2::stringify(tooDeep, true).isNull());
}

// The writer against Node's JSON.stringify(v, null, 4) and JSON.stringify(v).
// Each value is generated twice: as a QJsonValue for our writer, and as a
// description (numbers as their IEEE bit patterns, texts as code units) from
// which Node builds the same value without reading any of our JSON.
namespace {

// The static methods build a value and its description side by side, and the random ones compose
// them, so the two forms agree at every level. What the random methods give depends on the seed
// and on the order of the calls.
class Generator {
public:
    struct Generated {
        QJsonValue value;
        QJsonValue description;
    };

    static Generated number(double d)
    {
        // Sixteen hex digits with leading zeros are the eight bytes that Node reads as a
        // big-endian double: 1.0 becomes 3ff0000000000000 and 5e-324 becomes 0000000000000001.
        // Without the padding the second would be a single digit.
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
        // Follows the value's own order, not that of members. Node adds the keys in the order
        // listed here and JSON.stringify writes them in the order added, so the texts match only
        // if our writer goes through the same order.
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
        // Made signed before the subtraction, so that a draw of 0 gives -2000000000000 and does
        // not wrap round.
        case 1: return double(qint64(m_rng() % 4000000000000ULL) - 2000000000000LL); // millisecond times
        case 2: return std::ldexp(double(m_rng()), int(pick(120)) - 60);
        // Exponents from -30 to 29 lie on both sides of the points where a script turns to
        // exponent form, below 1e-6 and from 1e21. The cast to int matters: pick() is unsigned,
        // and 0 - 30 would wrap to a huge exponent.
        case 3: return std::pow(10.0, int(pick(60)) - 30) * (pick(2) ? 1 : -1);
        default: return double(m_rng() % 1000) / 8;
        }
    }

    QString randomText()
    {
        // Mixes characters with a short escape, controls that need the four-digit form, and others
        // such as U+007F and U+2028 that are written as they are. Surrogates are left out, so one
        // enters a random text only as part of a whole pair.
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
        // At depth 0 only the five leaf kinds can be drawn, which ends the recursion;
        // randomValue(4) thus nests at most four containers, each with 0 to 4 entries.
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

// Reads the descriptions from standard input and writes two lines for each: the indented text,
// then the compact one. Both are in base64 because the indented text has line breaks of its own,
// which would upset the splitting into lines.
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

// Reads each text (code units) with JSON.parse and writes the description of
// the value as above, or "error".
const char *kNodeParseScript = R"JS(
const texts = JSON.parse(require('fs').readFileSync(0, 'utf8'));
const units = (s) => Array.from({length: s.length}, (_, i) => s.charCodeAt(i));
function describe(v) {
  if (typeof v === 'number') { const b = Buffer.alloc(8); b.writeDoubleBE(v); return {n: b.toString('hex')}; }
  if (typeof v === 'string') return {s: units(v)};
  if (typeof v === 'boolean') return {b: v};
  if (v === null) return {z: 0};
  if (Array.isArray(v)) return {a: v.map(describe)};
  return {o: Object.keys(v).sort().map((k) => [{s: units(k)}, describe(v[k])])};
}
const out = texts.map((t) => {
  try { return JSON.stringify(describe(JSON.parse(String.fromCharCode(...t)))); } catch (e) { return 'error'; }
});
process.stdout.write(out.join('\n'));
)JS";

// Our side of the same description; object keys in code-unit order.
QJsonValue describe(const QJsonValue &v)
{
    // Each object made here has a single key, so comparing its compact text with Node's cannot
    // fail over the order of keys.
    switch (v.type()) {
    case QJsonValue::Double: return Generator::number(v.toDouble()).description;
    case QJsonValue::String: return Generator::text(v.toString()).description;
    case QJsonValue::Bool: return QJsonObject{{"b", v.toBool()}};
    case QJsonValue::Array: {
        QJsonArray items;
        for (const QJsonValue &e : v.toArray())
            items.append(describe(e));
        return QJsonObject{{"a", items}};
    }
    case QJsonValue::Object: {
        const QJsonObject o = v.toObject();
        QStringList keys = o.keys();
        // Compares code units, as sort() without arguments does in the Node script, so both sides
        // list members alike.
        std::sort(keys.begin(), keys.end());
        QJsonArray members;
        for (const QString &k : keys)
            members.append(QJsonArray{Generator::text(k).description, describe(o.value(k))});
        return QJsonObject{{"o", members}};
    }
    default: return QJsonObject{{"z", 0}};
    }
}

} // namespace

TEST(JSON2Reader, ReadsAsTheScriptLanguagesParse)
{
    const QString node = "/usr/bin/node";
    if (!QFileInfo(node).isExecutable())
        GTEST_SKIP() << "node is not installed";

    // Some numbers sit on either side of a rounding step: 1.7976931348623157e308 is the largest
    // finite double and 1.7976931348623159e308 becomes infinity, while 2.4703282292062327e-324
    // falls to 0 and 2.4703282292062328e-324 rises to 5e-324.
    const QString texts[] = {
        // Escapes give code units as they are, paired or not.
        R"("\ud800")", R"("\udc00")", R"("a\uDBFFb")", R"("\ude00\ud83d")", R"(["\ud83d\ude00", "\ud83d"])",
        u"\"\xD800\""_s, u"\"\xDC00x\""_s,
        // Numbers past the range of a real (a negative zero left out: a
        // QJsonValue holds none).
        "1e400", "-1e400", "1E309", "1e-400", "0.0000001e400", "100000e-330", "1e99999999999999999999",
        "0.000e-99999999999999999999", "[1e400, -1e400, 1e-400]", "1.7976931348623157e308", "1.7976931348623159e308",
        "2.4703282292062327e-324", "2.4703282292062328e-324", "5e-324", "12345678901234567890", "0.1",
        R"({"a": 1e400, "b": "\udfff", "a": 2})",
        // Failures, a NUL after the value or inside a string among them.
        QString::fromLatin1("[1]\0garbage", 11), QString::fromLatin1("\"\0\"", 3), "[1,]", "01", "1.", "", " ", R"("\x")", R"("\ud80")",
        "1e", "Infinity",
    };
    // Each text goes over as a bare array of code units, so NULs, lone surrogates and invalid JSON
    // reach Node unchanged.
    QJsonArray input;
    for (const QString &t : texts)
        input.append(Generator::text(t).description.toObject().value("s"));

    const testsupport::ProcessRun run =
        testsupport::runProgram(node, {"-e", kNodeParseScript}, JSON2::stringify(input, true).toUtf8(), 60000);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QByteArray> lines = run.out.split('\n');
    ASSERT_EQ(lines.size(), qsizetype(std::size(texts)));

    for (size_t i = 0; i < std::size(texts); ++i) {
        bool ok = false;
        const QJsonValue value = JSON2::parse(texts[i], &ok);
        const QByteArray ours = ok ? JSON2::stringify(describe(value), true).toUtf8() : QByteArray("error");
        EXPECT_EQ(ours, lines[qsizetype(i)]) << texts[i].toStdString();
    }
}

TEST(JSON2Writer, MatchesTheScriptLanguagesStringifyOnGeneratedValues)
{
    const QString node = "/usr/bin/node";
    if (!QFileInfo(node).isExecutable())
        GTEST_SKIP() << "node is not installed";

    using G = Generator;
    QList<G::Generated> cases;
    QList<G::Generated> numbers;
    // The neighbours around the limits of plain notation count here: 1e20 is written out in full
    // and 1e21 as 1e+21, 1e-6 as 0.000001 and 1e-7 as 1e-7.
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
    // Lone surrogates are written as escapes, pairs as they are.
    cases.append(G::text(u"\xD800 a\xDC00 \xDE00\xD83D \xD83D\xDE00 \xDBFF"_s));
    cases.append(G::object({{u"k\xDFFF"_s, G::text(u"\xD83D"_s)}}));
    cases.append(G::object({}));
    cases.append(G::array({}));
    cases.append(G::object({{"empty", G::object({})}, {"list", G::array({G::array({}), G::object({})})}}));

    // A fixed seed gives the same values on each run, so a case number in a failure can be looked
    // up again.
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
        // Node writes lone surrogates as escapes, so its text is valid UTF-8 and decoding loses
        // nothing. The re-read value is compared through its compact text, because a NaN is
        // written as null and would not equal the value it came from.
        const QString indented = QString::fromUtf8(QByteArray::fromBase64(lines[2 * i]));
        const QString compact = QString::fromUtf8(QByteArray::fromBase64(lines[2 * i + 1]));
        EXPECT_EQ(JSON2::stringify(cases[i].value), indented) << "case " << i;
        EXPECT_EQ(JSON2::stringify(cases[i].value, true), compact) << "case " << i;
        EXPECT_EQ(JSON2::stringifyUtf8(cases[i].value), indented.toUtf8()) << "case " << i;
        EXPECT_EQ(JSON2::stringifyUtf8(cases[i].value, true), compact.toUtf8()) << "case " << i;
        // What we write reads back as the same value.
        EXPECT_EQ(JSON2::stringify(JSON2::parse(indented), true), compact) << "case " << i;
    }
}
