/*
 * Checks that options split at their first equals sign, that a repeated name keeps its last value,
 * and that one malformed option rejects the whole list.
 */
#include "platform/app/LaunchInfo.h"

#include <gtest/gtest.h>

using platform::LaunchInfo;

TEST(LaunchInfo, ParsesNameValueOptions)
{
    const auto parsed = LaunchInfo::parseParameters({"a=1", "b=x=y", "c=", "a=2"});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, (QMap<QString, QString>{{"a", "2"}, {"b", "x=y"}, {"c", ""}}));
    for (const QString &bad : {QStringLiteral("=v"), QStringLiteral("name")})
        EXPECT_FALSE(LaunchInfo::parseParameters({"ok=1", bad})) << bad.toStdString();
}
