/*
 * Checks how ByteRanges writes the value of a range request and cuts an answer into parts, each
 * with its first position and its bytes. A single answer takes its range from the Content-Range
 * passed in, a multipart one from the headers inside the body. An answer that is refused gives no
 * result and fills in the error.
 */
#include "platform/net/ByteRanges.h"

#include <gtest/gtest.h>

using platform::ByteRanges;

TEST(ByteRangesTest, SingleAndMultipartAnswersGiveTheirParts)
{
    EXPECT_EQ(ByteRanges::header({{0, 9}, {100, 199}}), "bytes=0-9,100-199");
    qint64 total = 0;
    QString error;
    auto single = ByteRanges::parts("application/zip", "bytes 10-13/50", "abcd", &total, &error);
    ASSERT_TRUE(single) << error.toStdString();
    ASSERT_EQ(single->size(), 1u);
    EXPECT_EQ((*single)[0].first, 10);
    EXPECT_EQ(total, 50);

    // The second part has a lower-case header name and no content type. Its range 15-19 promises
    // five bytes, exactly "--XB-", so the length must decide where the part ends; searching for
    // the boundary would cut it short.
    const QByteArray body = "\r\n--XB\r\nContent-Type: application/zip\r\nContent-Range: bytes 0-2/20\r\n\r\nabc"
                            "\r\n--XB\r\ncontent-range: bytes 15-19/20\r\n\r\n--XB-"
                            "\r\n--XB--\r\n";
    auto multi = ByteRanges::parts("multipart/byteranges; boundary=\"XB\"", {}, body, &total, &error);
    ASSERT_TRUE(multi) << error.toStdString();
    ASSERT_EQ(multi->size(), 2u);
    EXPECT_EQ((*multi)[0].bytes, "abc");
    EXPECT_EQ((*multi)[1].first, 15);
    EXPECT_EQ((*multi)[1].bytes, "--XB-") << "a part may hold the boundary's bytes";
    EXPECT_EQ(total, 20);
}

TEST(ByteRangesTest, AnswersThatDoNotAddUpAreRefused)
{
    struct Case {
        const char *name;
        QByteArray contentType, contentRange, body;
    } cases[] = {
        {"no Content-Range", "application/zip", {}, "abcd"},
        {"range past the total", "application/zip", "bytes 10-60/50", "abcd"},
        {"short body", "application/zip", "bytes 0-9/50", "abcd"},
        {"different totals", "multipart/byteranges; boundary=B", {},
         "--B\r\nContent-Range: bytes 0-0/9\r\n\r\na\r\n--B\r\nContent-Range: bytes 1-1/8\r\n\r\nb\r\n--B--\r\n"},
        {"cut part", "multipart/byteranges; boundary=B", {}, "--B\r\nContent-Range: bytes 0-9/20\r\n\r\nabc"},
        {"no closing boundary", "multipart/byteranges; boundary=B", {}, "--B\r\nContent-Range: bytes 0-0/9\r\n\r\na\r\n"},
    };
    // Each case breaks one rule a parser might skip: for example, 0-9 promises ten bytes but the
    // short body holds four.
    for (const Case &c : cases) {
        qint64 total = 0;
        QString error;
        EXPECT_FALSE(ByteRanges::parts(c.contentType, c.contentRange, c.body, &total, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}
