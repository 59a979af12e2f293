/*
 * Checks the text form of a size: omitted sides print as 0, and fractions or huge values print
 * without padding or rounding noise.
 */
#include "Size.h"

#include <gtest/gtest.h>

TEST(SizeTest, TextFormUsesShortestNumbers)
{
    const struct {
        Size size;
        const char *text;
    } cases[] = {
        {Size(), "(w:0,h:0)"},
        {Size(1440), "(w:1440,h:0)"},
        {Size(1440, 1920), "(w:1440,h:1920)"},
        {Size(1.5, 0.1), "(w:1.5,h:0.1)"},
        {Size(-3, 1e21), "(w:-3,h:1e+21)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.size.toString(), QString::fromLatin1(c.text));
}
