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
    for (const auto &[input, expected] : std::initializer_list<TextCase>{
             {QString(), ""},
             {" \t\r\n\f\va b\u00A0\u2028", "a b"},
             {"\u3000x\u0085", "x"}}) {
        EXPECT_EQ(Vic20::trim(input), expected) << input.toStdString();
        EXPECT_FALSE(Vic20::trim(input).isNull());
    }

    for (const auto &[input, expected] : std::initializer_list<TextCase>{
             {QString(), ""},
             {"a<b>c</b>d", "acd"},
             {"<p\nclass=\"x\">hi</p>", "hi"},
             {"1 < 2", "1 < 2"},
             {"a <> b", "a <> b"},
             {"a < b > c", "a  c"},
             {"x</>y", "xy"}})
        EXPECT_EQ(Vic20::strip(input), expected) << input.toStdString();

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
