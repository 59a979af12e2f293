// The helpers that follow ECMAScript (number texts and Math.round in the
// number formatting, isNumeric's pattern, regular-expression replacement)
// against Node on generated inputs. Node runs the same algorithms on its own
// Number, Math.round, RegExp and String.prototype.replace.
#include "Int21h.h"
#include "JSON2.h"
#include "Vic20.h"

#include "support/ProcessRun.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Reads one JSON object from standard input and writes one with the same four keys, where entry i
// answers input i. For 1234567.891 with two decimals and si false, rounded gives "1234567.89"; the
// loop peels ",567" and then ",234" off the integer part while more than three digits remain, so
// the result is "1,234,567.89" and "123" gets no leading comma. Padding to len counts the sign and
// separators but not the decimals. A pattern that RegExp rejects leaves the subject unchanged, and
// the C++ side must do the same.
const char *kNodeScript = R"JS(
const input = JSON.parse(require('fs').readFileSync(0, 'utf8'));
const rounded = (n, d) => String(Math.round(Math.pow(10, d) * n) / Math.pow(10, d));
function numberFormat(n, maxD, force, si, len, unit) {
  const t = rounded(n, maxD);
  let p = t.indexOf('.');
  if (p < 0) p = t.length;
  let dec = t.substring(p + 1);
  if (force) while (dec.length < maxD) dec += '0';
  dec = dec.length ? (si ? ',' : '.') + dec : '';
  const neg = t[0] === '-';
  const ip = t.substring(neg ? 1 : 0, p);
  let k = 0, built = '';
  while (k + 3 < ip.length) {
    built = (si ? '.' : ',') + ip.substring(ip.length - k - 3, ip.length - k) + built;
    k += 3;
  }
  const intPart = (neg ? '-' : '') + ip.substring(0, ip.length - k) + built;
  return (len ? unit.repeat(Math.max(0, len - intPart.length)) : '') + intPart + dec;
}
function formatDecimals(n, d) {
  let t = rounded(n, d);
  if (t.includes('.')) while (t.length - t.indexOf('.') - 1 < d) t += '0';
  return t;
}
function replace(s, p, r) {
  let re;
  try { re = new RegExp(p, 'g'); } catch (e) { return s; }
  return s.replace(re, r);
}
const numeric = /^[-+]?\d*\.?\d+([eE][-+]?\d+)?$/;
process.stdout.write(JSON.stringify({
  numberFormat: input.numberFormat.map((a) => numberFormat(...a)),
  formatDecimals: input.formatDecimals.map((a) => formatDecimals(...a)),
  isNumeric: input.isNumeric.map((s) => numeric.test(s)),
  replace: input.replace.map((a) => replace(...a)),
}));
)JS";

// Draws the test inputs from a seeded generator, so a failing row comes back in the next run of
// the same build. Adding or moving a draw changes the values that follow it.
class Inputs {
public:
    explicit Inputs(unsigned seed) : m_rng(seed) {}

    // Picks one of five kinds of value, each meant for another part of the rounding. All stay
    // below 1e21, where JavaScript's Number texts change to exponent form.
    double number()
    {
        const double sign = pick(2) ? 1 : -1;
        switch (pick(5)) {
        case 0: // a half at some decimal, where the rounding direction shows
            // With 1234 and an exponent of 2 this is 1234.5 / 100 = 12.345, a tie when formatted
            // to two decimals.
            return sign * (double(pick(2000000)) + 0.5) / std::pow(10.0, int(pick(5)));
        // Integers below 2^53 convert to double exactly, so the full mantissa is in use before
        // ldexp moves the binary point 0 to 59 places down.
        case 1: return sign * std::ldexp(double(m_rng() % (1ULL << 53)), -int(pick(60)));
        case 2: return sign * double(pick(2000000000)) * std::pow(10.0, int(pick(6)));
        // from 2^33 to 2^68, with fractions down to 2^-20: past 2^52 / 10^d,
        // where the scaled value has no fraction left, yet below 1e21
        case 3: return sign * std::ldexp(double(m_rng() % (1ULL << 53)), int(pick(36)) - 20);
        default: return sign * double(pick(100000)) / 1000;
        }
    }

    // The length is drawn from 0 to maxLength inclusive, so empty texts occur as well. The
    // alphabet must not be empty, because pick divides by its size.
    QString text(const QString &alphabet, int maxLength)
    {
        QString s;
        for (int n = int(pick(maxLength + 1)); n > 0; --n)
            s += alphabet.at(pick(alphabet.size()));
        return s;
    }

    // Gives 0 to n - 1; n must not be 0.
    unsigned pick(size_t n) { return unsigned(m_rng() % n); }

private:
    std::mt19937_64 m_rng;
};

} // namespace

TEST(ScriptSemantics, FormattingMatchesNodeOnGeneratedInputs)
{
    const QString node = "/usr/bin/node";
    // Without Node there is nothing to compare with, so the test counts as skipped, not failed.
    if (!QFileInfo(node).isExecutable())
        GTEST_SKIP() << "node is not installed";

    Inputs gen(20261223);
    const QStringList units{" ", "_", "ab"};
    QJsonArray numberFormats, formatDecimals, numerics, replaces;
    // Values where the scaling itself matters: 1.005 * 100 is 100.49999999999999 in doubles, so it
    // rounds to "1" and not "1.01". 1e20 + 16384 is the next double above 1e20.
    for (double fixed : {0.5, -0.5, 1.5, -2.5, 0.49999999999999994, 1.005, 2.675, 1234567.891, -1000.0, 1e15, 4503599627370495.5,
                         45035996273705.125, 4503599627370.0625, 1e20 + 16384})
        numberFormats.append(QJsonArray{fixed, 2, false, true, 0, " "});
    for (int i = 0; i < 600; ++i) {
        // The order is that of the script's parameters: value, decimals 0 to 6, force, si, len,
        // unit. About a third of the rows draw a len from 0 to 15; the rest have 0, which turns
        // padding off.
        numberFormats.append(QJsonArray{gen.number(), int(gen.pick(7)), bool(gen.pick(2)), bool(gen.pick(2)),
                                        int(gen.pick(3)) == 0 ? int(gen.pick(16)) : 0, units.at(gen.pick(3))});
    }
    for (int i = 0; i < 300; ++i)
        formatDecimals.append(QJsonArray{gen.number(), int(gen.pick(7))});
    // Edge cases of the pattern: ".5" passes because the digits before the dot are optional, "1."
    // fails because one must follow it. "1\n" fails since $ without the m flag matches only at the
    // very end, and the Arabic digit U+0661 is not in JavaScript's \d.
    for (const char *fixed : {"", "-", "1e", ".5", "1.", "+3", "1e5", "1 ", " 1", "1\n", "\u0661", "1e+", "0.0e-0"})
        numerics.append(QString::fromUtf8(fixed));
    for (int i = 0; i < 600; ++i)
        numerics.append(gen.text(QStringLiteral("0123456789+-.eE x\n\u0661"), 6));

    // Mixes ordinary patterns, forms that JavaScript without the u flag reads as literal text
    // ("a{", "]", "\\Qa"), and forms it rejects, such as "(", "a**" and "[z-a]".
    const QStringList patterns{
        "a", "a|b", "[abc]+", "[^abc]", "\\d+", "\\D", "\\w+", "\\W", "\\s+", "\\S+", "\\bfoo\\b", "\\B", ".",
        ".+", "^a", "a$", "$", "^", "x*", "a*?", "(a)(b)?", "(?:ab)+", "a(?=b)", "a(?!b)", "(?<=a)b", "(?<!a)b",
        "(?<w>\\w)\\k<w>", "(a)\\1", "\\1(a)", "(a)|\\1b", "a{2}", "a{1,}", "a{1,2}?", "a{", "{", "}", "]",
        "a{,2}", "[]", "[^]", "[\\s\\d]", "[\\d-z]", "[\\s-z]", "[a-]", "\\x41", "\\u00e9", "\\t", "\\v", "\\0",
        "\\cJ", "\\c", "\\e", "\\/", "\\-", "[\\b]", "\\101", "\\8", "[\\1]", "\\x4", "\\u12", "(", "a**",
        "[z-a]", "(?i)a", "a++", "\\", "(?<1a>x)", "[[:alpha:]]", "(?<n>a)|b", "\\k", "[\\cJ]", "a\\Z", "\\Qa"};
    // The text with the NUL gets its length of 3 explicitly, since a terminator search would stop
    // before that character.
    const QStringList subjects{"", "abc", "aab ab ba", "foo bar foobar", "A1 b2\tc3\n", "x\ny\r\nz",
                               "\u00e9\u00a0\u2028\u3000end", "\\/-{}[]Z", QString::fromUtf16(u"\b\u000b\u0000", 3),
                               "aAbB", ":[a]:"};
    // "$10" means group 1 followed by "0" when the pattern has fewer than ten groups but at least
    // one, and "$0" is plain text.
    const QStringList replacements{"[$&]", "<$1|$2>", "$`|$'", "$$x$", "$<w>$<n>$10$01$0$", "-"};
    for (const QString &p : patterns)
        for (const QString &s : subjects)
            for (const QString &r : replacements)
                replaces.append(QJsonArray{s, p, r});

    const QJsonObject input{{"numberFormat", numberFormats}, {"formatDecimals", formatDecimals},
                            {"isNumeric", numerics}, {"replace", replaces}};
    const testsupport::ProcessRun run =
        testsupport::runProgram(node, {"-e", kNodeScript}, JSON2::stringify(input, true).toUtf8(), 60000);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject expected = JSON2::parseUtf8(run.out).toObject();
    // The sizes are checked before the values because an entry past the end reads as an empty text
    // or false, which could agree with a wrong result.
    ASSERT_EQ(expected["numberFormat"].toArray().size(), numberFormats.size());
    ASSERT_EQ(expected["formatDecimals"].toArray().size(), formatDecimals.size());
    ASSERT_EQ(expected["isNumeric"].toArray().size(), numerics.size());
    ASSERT_EQ(expected["replace"].toArray().size(), replaces.size());

    const Int21h helpers;
    for (qsizetype i = 0; i < numberFormats.size(); ++i) {
        const QJsonArray a = numberFormats.at(i).toArray();
        EXPECT_EQ(Int21h::numberFormat(a[0].toDouble(), a[1].toInt(), a[2].toBool(), a[3].toBool(), a[4].toInt(),
                                       a[5].toString()),
                  expected["numberFormat"][i].toString())
            << Int21h::jsonEncode(a, true).toStdString();
    }
    for (qsizetype i = 0; i < formatDecimals.size(); ++i) {
        const QJsonArray a = formatDecimals.at(i).toArray();
        EXPECT_EQ(helpers.formatDecimals(a[0].toDouble(), a[1].toInt()), expected["formatDecimals"][i].toString())
            << Int21h::jsonEncode(a, true).toStdString();
    }
    for (qsizetype i = 0; i < numerics.size(); ++i) {
        EXPECT_EQ(Vic20::isNumeric(numerics.at(i).toString()), expected["isNumeric"][i].toBool())
            << Int21h::jsonEncode(numerics.at(i), true).toStdString();
    }
    for (qsizetype i = 0; i < replaces.size(); ++i) {
        const QJsonArray a = replaces.at(i).toArray();
        EXPECT_EQ(Vic20::replace(a[0].toString(), a[1].toString(), a[2].toString()), expected["replace"][i].toString())
            << Int21h::jsonEncode(a, true).toStdString();
    }
}
