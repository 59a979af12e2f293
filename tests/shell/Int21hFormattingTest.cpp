#include "Int21h.h"

#include <QDomDocument>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Int21hFormatting, NumberFormatGroupsRoundsAndPads)
{
    struct Case {
        double number;
        int maxDecimals;
        bool forceDecimals, siStyle;
        int forceLength;
        QString indentUnit, expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::initializer_list<Case> cases{
        {1234567.891, 2, false, true, 0, " ", "1.234.567,89"},
        {1234, 2, false, true, 0, " ", "1.234"},
        {-1000, 2, false, true, 0, " ", "-1.000"},
        {999, 2, false, true, 0, " ", "999"},
        {0.5, 2, false, true, 0, " ", "0,5"},
        {1234567.891, 2, false, false, 0, " ", "1,234,567.89"},
        {1234, 2, true, true, 0, " ", "1.234,00"},
        {1234.5, 2, true, true, 0, " ", "1.234,50"},
        {12, 2, false, true, 6, "_", "____12"},
        {-1234.5, 2, false, true, 8, "ab", "abab-1.234,5"},
        {1234567, 2, false, true, 3, "_", "1.234.567"},
        // Halves go upwards, as Math.round does; 1.005 is just below its half.
        {-2.5, 0, false, true, 0, " ", "-2"},
        {2.5, 0, false, true, 0, " ", "3"},
        {1.005, 2, false, true, 0, " ", "1"},
        {-0.001, 2, false, true, 0, " ", "0"},
        {1234, 0, true, true, 0, " ", "1.234"},
        {123456789012345680000.0, 2, false, true, 0, " ", "123.456.789.012.345.680.000"},
        // Large numbers still stop at the decimals asked, though their
        // scaled value has no fraction left.
        {45035996273705.125, 2, false, true, 0, " ", "45.035.996.273.705,12"},
        {4503599627370.0625, 3, true, false, 0, " ", "4,503,599,627,370.063"},
        // Exponent forms keep ECMAScript's text, with the decimal mark.
        {1e21, 2, false, true, 0, " ", "1e+21"},
        {1.5e21, 2, true, true, 0, " ", "1,5e+21"},
        {-1.5e21, 2, false, false, 4, " ", "  -1.5e+21"},
        {1.5e-7, 8, true, true, 0, " ", "1,5e-7"},
        {1e307, 2, false, true, 0, " ", "1e+307"},
        {nan, 2, true, true, 6, "_", "NaN"},
        {-inf, 2, false, true, 0, " ", "-Infinity"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Int21h::numberFormat(c.number, c.maxDecimals, c.forceDecimals, c.siStyle, c.forceLength, c.indentUnit),
                  c.expected)
            << c.number << " " << c.maxDecimals;
    }
    EXPECT_EQ(Int21h::numberFormat(1234567.891), "1.234.567,89");
}

TEST(Int21hFormatting, FormatDecimalsPadsOnlyATextWithAFullStop)
{
    const std::initializer_list<std::tuple<double, int, QString>> cases{
        {5, 2, "5"},           {5.1, 2, "5.10"},         {0.125, 2, "0.13"},    {-0.125, 2, "-0.12"},
        {1.005, 2, "1"},       {3.14159, 4, "3.1416"},   {2.5, 0, "3"},         {1.5e21, 2, "1.5e+21"},
        {1.5e-7, 8, "1.5e-7"}, {1e-7, 9, "1e-7"},        {-7.1, 3, "-7.100"},
        {45035996273705.125, 2, "45035996273705.12"},      {4503599627370.0625, 3, "4503599627370.063"},
    };
    const Int21h helpers;
    for (const auto &[num, digits, expected] : cases)
        EXPECT_EQ(helpers.formatDecimals(num, digits), expected) << num << " " << digits;
}

TEST(Int21hFormatting, ShuffleAndSwapsWorkInPlace)
{
    QJsonArray empty, one{7};
    EXPECT_EQ(&Int21h::shuffle(empty), &empty);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(Int21h::shuffle(one), QJsonArray{7});

    // Every order of three elements turns up, and only those elements.
    QSet<QString> orders;
    for (int i = 0; i < 300; ++i) {
        QJsonArray a{1, 2, 3};
        Int21h::shuffle(a);
        orders.insert(Int21h::jsonEncode(a, true));
    }
    EXPECT_EQ(orders, (QSet<QString>{"[1,2,3]", "[1,3,2]", "[2,1,3]", "[2,3,1]", "[3,1,2]", "[3,2,1]"}));

    QJsonArray m{QJsonArray{1, 2, 3}, QJsonArray{4, 5, 6}, QJsonArray{7}, "x"};
    EXPECT_EQ(&Int21h::MatriceSwapRows(m, 0, 1), &m);
    EXPECT_EQ(Int21h::jsonEncode(m, true), R"([[4,5,6],[1,2,3],[7],"x"])");
    Int21h::MatriceSwapRows(m, 0, 9); // outside: unchanged
    Int21h::MatriceSwapCols(m, 0, 2); // rows without both columns stay
    EXPECT_EQ(Int21h::jsonEncode(m, true), R"([[6,5,4],[3,2,1],[7],"x"])");
    Int21h::MatriceSwapCols(m, -1, 0);
    EXPECT_EQ(Int21h::jsonEncode(m, true), R"([[6,5,4],[3,2,1],[7],"x"])");
}

TEST(Int21hFormatting, MacrosAndPluralSelectors)
{
    const QJsonObject name{{"name", "X"}};
    EXPECT_EQ(Int21h::MacroReplaces("{{name}} and {name}", name), "X and X");
    EXPECT_EQ(Int21h::MacroReplaces(QString(), name), "");
    EXPECT_EQ(Int21h::MacroReplaces("  {n} {missing}\n", {{"n", 3}, {"z", QJsonValue()}}), "3 {missing}");
    // Macros go in key order, so an earlier one's text is searched by later ones.
    EXPECT_EQ(Int21h::MacroReplaces("{a}", {{"a", "{b}"}, {"b", "B"}}), "B");

    const QString sel = "[[{n};{n} figurine; una figurina ;nessuna figurina]]";
    const std::initializer_list<std::pair<QJsonValue, QString>> counts{
        {0, "nessuna figurina"}, {1, "una figurina"}, {5, "5 figurine"}, {-1, ""}, {"abc", "nessuna figurina"}};
    for (const auto &[n, expected] : counts)
        EXPECT_EQ(Int21h::MacroReplacesEx("Hai " + sel + "!", {{"n", n}}), "Hai " + expected + "!")
            << Int21h::textOf(n).toStdString();

    const std::initializer_list<std::pair<QString, QString>> texts{
        {"[[0;molti;uno]]", ""},                      // too few texts
        {"[[2;a;b;c]] e [[2;a;b;c]], [[1;x;y]]", "a e a, y"},
        {"a [[1;x;y", "a [[1;x;y"},                  // no "]]": the expansion stops
        {"[[1;x;y]] [[0;a", "y [[0;a"},
        {"[[[1;x;y]]]]", "y]]"},
        {"[[0]]x[[[0]][1;p;q]]", "xq"},            // a selector made by a replacement is expanded too
    };
    for (const auto &[text, expected] : texts)
        EXPECT_EQ(Int21h::MacroReplacesEx(text, {}), expected) << text.toStdString();
}

TEST(Int21hFormatting, RemoveNameSpaceFromXml)
{
    EXPECT_TRUE(Int21h::removeNameSpaceFromXml(QDomDocument()).isNull());

    QDomDocument xml;
    ASSERT_TRUE(xml.setContent(QStringLiteral(
        R"(<root xmlns="urn:a" XMLNS:x="urn:b" id="1"><x:item x:k="v">t</x:item><plain xmlns=""/></root>)")));
    const QDomDocument out = Int21h::removeNameSpaceFromXml(xml);
    ASSERT_FALSE(out.isNull());
    EXPECT_EQ(out.toString(-1), R"(<root id="1"><x:item x:k="v">t</x:item><plain/></root>)");
    EXPECT_EQ(out.documentElement().attribute("id"), "1");
}
