/*
 * Checks the shape of generated identifiers and the place of the millisecond clock inside them.
 * The clock is read before and after each generation, which bounds the value that the identifier
 * may carry.
 */
#include "Int21h.h"
#include "UIDUtil.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

TEST(UIDUtil, CreateUidHasTheGroupedFormWithTheClockAfterTheLastHyphen)
{
    const QRegularExpression form("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QString uid = UIDUtil::createUID();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(form.match(uid).hasMatch()) << uid.toStdString();
    // Four groups and four hyphens take 24 characters, so the clock's low 32 bits are the next
    // eight digits.
    const quint32 clock = uid.mid(24, 8).toUInt(nullptr, 16);
    EXPECT_GE(clock, quint32(before));
    EXPECT_LE(clock, quint32(after));
}

TEST(Int21h, NewGuidIs32HexDigitsAndCallsInOneMillisecondShareTheClockDigits)
{
    const QRegularExpression form("^[0-9A-F]{32}$");
    QSet<QString> seen;
    bool sameMillisecondSeen = false;
    for (int i = 0; i < 2000; ++i) {
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const QString a = Int21h::NewGuid();
        const QString b = Int21h::NewGuid();
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        ASSERT_TRUE(form.match(a).hasMatch()) << a.toStdString();
        // Only equal readings prove that both calls ran within one millisecond; otherwise the
        // clock may have ticked between them.
        if (before == after) {
            sameMillisecondSeen = true;
            // Position 20 is the same place as 24 in the hyphenated form, less the four hyphens.
            EXPECT_EQ(a.mid(20, 8), b.mid(20, 8));
        }
        seen.insert(a);
        seen.insert(b);
    }
    // Without this, a run that never met the condition would pass with the shared digits
    // unchecked.
    EXPECT_TRUE(sameMillisecondSeen);
    EXPECT_EQ(seen.size(), 4000); // 24 random digits: a repeat means the generator is broken
}
