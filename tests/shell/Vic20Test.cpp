/*
 * Pins the text helpers with tables of input and expected output, where most of the rows are edge
 * cases: null and empty texts, counts out of range, broken markup and characters outside ASCII.
 * Null input is mostly expected to act as empty text. Some expectations differ on purpose from the
 * QString method of the same name, so a helper cannot simply be swapped for it.
 */
#include "Vic20.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    QString input;
    QString expected;
};

} // namespace

TEST(Vic20, TrimStripAndProperCaseTakeNullAsEmpty)
{
    // U+0085 is trimmed too, although ECMAScript's own trim keeps it.
    for (const auto &[input, expected] : std::initializer_list<TextCase>{
             {QString(), ""},
             {" \t\r\n\f\va b\u00A0\u2028", "a b"},
             {"\u3000x\u0085", "x"}}) {
        EXPECT_EQ(Vic20::trim(input), expected) << input.toStdString();
        // QString compares null and empty as equal, so the comparison above cannot tell them
        // apart.
        EXPECT_FALSE(Vic20::trim(input).isNull());
    }

    // A tag is anything between "<" and the next ">", even with spaces or a newline inside, but it
    // needs at least one character: "<>" and an unclosed "<" stay.
    for (const auto &[input, expected] : std::initializer_list<TextCase>{
             {QString(), ""},
             {"a<b>c</b>d", "acd"},
             {"<p\nclass=\"x\">hi</p>", "hi"},
             {"1 < 2", "1 < 2"},
             {"a <> b", "a <> b"},
             {"a < b > c", "a  c"},
             {"x</>y", "xy"}})
        EXPECT_EQ(Vic20::strip(input), expected) << input.toStdString();

    // Leading spaces and punctuation are passed over to find the first letter. A full stop does
    // not start a new capital: "WORLD. SECOND" becomes "world. second".
    for (const auto &[input, expected] : std::initializer_list<TextCase>{
             {QString(), ""},
             {"HELLO WORLD. SECOND ONE", "Hello world. second one"},
             {"  (what) i think; i do", "  (What) I think; i do"},
             {"i", "I"},
             {"è PERCHÉ", "È perché"},
             {"..!? x", "..!? X"},
             {"hi. it is it", "Hi. it is it"}})
        EXPECT_EQ(Vic20::properCase(input), expected) << input.toStdString();
}

TEST(Vic20, NumericAndEmailTests)
{
    // A digit must follow the point, so ".5" passes and "1." does not.
    const std::initializer_list<std::pair<QString, bool>> numeric{
        {QString(), false}, {"", false}, {"-", false}, {"1e", false}, {"1.", false}, {"1 ", false},
        {"1\n", false}, {"١", false}, {"+", false}, {".", false}, {"1e5.", false}, {"--1", false},
        {".5", true}, {"+3", true}, {"1e5", true}, {"-0.25E-3", true}, {"007", true}, {"1E+9", true}};
    for (const auto &[text, expected] : numeric)
        EXPECT_EQ(Vic20::isNumeric(text), expected) << text.toStdString();

    const std::initializer_list<std::pair<QString, bool>> emails{
        {QString(), false}, {"", false}, {"a@b.it", false}, {"a@bc.i", false}, {"@bc.it", false},
        {"mario.rossi@example.com", true}, {"M_R%1-x@EX-AMPLE.IT", true},
        {"write to <x@yy.info> today", true}, {"x@yy.museum", true}, {"x@y y.com", false}};
    for (const auto &[text, expected] : emails)
        EXPECT_EQ(Vic20::isValidEmail(text), expected) << text.toStdString();
}

TEST(Vic20, CountingPaddingAndSubstrings)
{
    // A null text contains nothing, not even the empty string, which any other text here does
    // contain.
    EXPECT_FALSE(Vic20::contains(QString(), ""));
    EXPECT_TRUE(Vic20::contains("abc", ""));
    EXPECT_TRUE(Vic20::contains("abc", "bc"));
    // Matches do not overlap: "aaaa" holds "aa" twice, not three times. An empty search text
    // counts as 0.
    const std::initializer_list<std::tuple<QString, QString, bool, int>> counts{
        {QString(), "a", true, 0}, {"abc", "x", true, 0}, {"aaaa", "aa", true, 2},
        {"aAaA", "aa", false, 2}, {"aAaA", "aa", true, 0}, {"abc", "", true, 0}};
    for (const auto &[s, c, caseSensitive, expected] : counts)
        EXPECT_EQ(Vic20::count(s, c, caseSensitive), expected) << s.toStdString() << "/" << c.toStdString();
    EXPECT_TRUE(Vic20::isEmpty(QString()));
    EXPECT_TRUE(Vic20::isEmpty(""));
    EXPECT_FALSE(Vic20::isEmpty(" "));

    EXPECT_EQ(Vic20::padLeft("7", 3, "0"), "007");
    // "ab7" is still shorter than 4, so a second "ab" is added and the result exceeds the width.
    EXPECT_EQ(Vic20::padLeft("7", 4, "ab"), "abab7"); // the pad goes in whole
    EXPECT_EQ(Vic20::padRight(QString(), 2), "  ");
    EXPECT_EQ(Vic20::padRight("long", 2, "-"), "long");
    // An empty pad can never reach the width, so the text comes back as it is.
    EXPECT_EQ(Vic20::padLeft("x", 5, ""), "x");

    // For a negative count QString's left and right return the whole text; here the result is
    // empty.
    const std::initializer_list<std::tuple<QString, int, QString, QString>> ends{
        {"abc", 2, "ab", "bc"}, {"abc", 5, "abc", "abc"}, {"abc", 0, "", ""}, {"abc", -1, "", ""}, {QString(), 2, "", ""}};
    for (const auto &[s, n, left, right] : ends) {
        EXPECT_EQ(Vic20::left(s, n), left) << n;
        EXPECT_EQ(Vic20::right(s, n), right) << n;
        EXPECT_FALSE(Vic20::right(s, n).isNull());
    }
    EXPECT_EQ(Vic20::mid("abcdef", 2), "cdef");
    EXPECT_EQ(Vic20::mid("abcdef", 2, 3), "cde");
    // A negative start is taken as 0 with the length kept, and a negative length gives an empty
    // text, where QString::mid would run to the end.
    EXPECT_EQ(Vic20::mid("abcdef", -2, 2), "ab");
    EXPECT_EQ(Vic20::mid("abcdef", 9, 2), "");
    EXPECT_EQ(Vic20::mid("abcdef", 1, -1), "");
    // The dot is literal here; as a pattern in replace it would match each character.
    EXPECT_EQ(Vic20::replace2("a.b.c", ".", "!!"), "a!!b!!c");
}

TEST(Vic20, NumericReferencesAndCdataSections)
{
    EXPECT_EQ(Vic20::utf8Encode(QString()), "");
    // Codes up to 127 stay, except control characters such as newline and tab. The rest is written
    // by UTF-16 unit, so the emoji becomes two references, 55357 (0xD83D) and 56832 (0xDE00).
    EXPECT_EQ(Vic20::utf8Encode("a ~\x7F\n\t\xC3\xA8\xF0\x9F\x98\x80"), "a ~\x7F&#10;&#9;&#232;&#55357;&#56832;");

    // Encoding applies only inside sections. Any keyword between "<![" and "[" opens one and is
    // written back as CDATA, while an opening marker inside an open section is ordinary content.
    const std::initializer_list<TextCase> cases{
        {QString(), ""},
        {"no sections: \xC3\xA8", "no sections: \xC3\xA8"},
        {"<a><![CDATA[\xC3\xA8\n]]></a>", "<a><![CDATA[&#232;&#10;]]></a>"},
        {"<![CDATA[\xC3\xA8]]>\xC3\xA8<![CDATA[\xC3\xA9]]>", "<![CDATA[&#232;]]>\xC3\xA8<![CDATA[&#233;]]>"},
        {"<![CDATA[a]]>\xC3\xA8]]>", "<![CDATA[a]]>\xC3\xA8]]>"},        // only the first ]]> closes
        {"<a><![CDATA[\xC3\xA8 to the end", "<a><![CDATA[&#232; to the end"}, // unclosed: encoded, left open
        {"<![CDATA[\xC3\xA8<![CDATA[\xC3\xA9]]>", "<![CDATA[&#232;<![CDATA[&#233;]]>"},
        {"<![x \xC3\xA8", "<![x \xC3\xA8"},                               // no "[": no section
        {"<![IGNORE[\xC3\xA8]]>", "<![CDATA[&#232;]]>"},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(Vic20::encodeStringXml(input), expected) << input.toStdString();
}

TEST(Vic20, ReplaceKeepsTheTextOnAnInvalidPatternOrAnUnmatchableText)
{
    EXPECT_EQ(Vic20::replace("a(b", "(", "x"), "a(b");
    EXPECT_EQ(Vic20::replace("aa", "a**", "x"), "aa");
    EXPECT_EQ(Vic20::replace(QString(), "a", "x"), "");
    EXPECT_EQ(Vic20::replace("abc", "b", QString()), "ac");
    // The literal is split because a hex escape takes every hex digit after it, and "b" is one.
    EXPECT_EQ(Vic20::replace("a\xF0\x9F\x98\x80" "b", ".", "-"), "---"); // by code point
    EXPECT_EQ(Vic20::replace("ab", "\\uD83D", "-"), "ab");              // a lone surrogate escape is refused
    // An unpaired surrogate makes the whole text unmatchable, so even the valid "a" and "b" stay
    // unreplaced.
    const QString lone = QString(u'a') + QChar(0xD800) + QString(u'b');
    EXPECT_EQ(Vic20::replace(lone, ".", "-"), lone);
}
