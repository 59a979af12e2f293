/*
 * A TextField is checked in two ways: through the figures it reports (line count, scroll position,
 * text and field size) and by drawing it on white and looking for dark pixels. Expected values
 * avoid exact font metrics, so boxes are sized from the measured text height and pixel checks use
 * wide ranges. Most settings interact, which is why the order of setters matters in several tests.
 */
#include "platform/display/TextField.h"

#include <QFontInfo>
#include <QImage>

#include <gtest/gtest.h>

using namespace platform;

namespace {
// A multiline field whose box shows exactly `visibleLines` lines.
void sizeToLines(TextField &field, int visibleLines)
{
    // The probe is one short line per wanted line, for example "x\nx" for two, so its measured
    // height is the height the box must show.
    QString probe;
    for (int i = 0; i < visibleLines; ++i)
        probe += i ? QStringLiteral("\nx") : QStringLiteral("x");
    // textHeight measures the current text, so the real text is set aside and put back after
    // sizing. The font size and the multiline flag must be set before the helper is called, or the
    // measured height would not fit.
    const QString text = field.text();
    field.setText(probe);
    field.setFieldSize(200, field.textHeight() + 2 * TextField::GUTTER);
    field.setText(text);
}

// The horizontal extent of dark pixels in a picture on white.
std::pair<int, int> inkColumns(const QImage &image)
{
    // Both stay at -1 when no column holds ink, and callers test for a negative first to detect a
    // blank picture.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // Pale edge pixels from smoothing fall above the threshold and don't count.
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                // One dark pixel is enough for the column.
                break;
            }
        }
    }
    return {first, last};
}
} // namespace

TEST(TextField, DrawsWithTheNamedFontFamily)
{
    TextField field;
    EXPECT_EQ(field.fontFamily(), TextField::DEFAULT_FONT_FAMILY);
    QFont font(TextField::DEFAULT_FONT_FAMILY);
    // QFontInfo tells the font really used, whereas QFont would just repeat the requested name.
    EXPECT_EQ(QFontInfo(font).family(), TextField::DEFAULT_FONT_FAMILY); // installed, not substituted
    field.setText(QStringLiteral("Hello"));
    field.setFontSize(20);
    EXPECT_GT(field.textWidth(), 20);
    const QImage image = field.drawToImage(QSize(100, 100), {}, Qt::white);
    EXPECT_GE(inkColumns(image).first, 0);
}

TEST(TextField, ScrollFiguresFollowTheTopLine)
{
    TextField field;
    field.setMultiline(true);
    field.setText(QStringLiteral("1\n2\n3\n4\n5"));
    sizeToLines(field, 2);
    EXPECT_EQ(field.numLines(), 5);
    struct Case {
        int set;
        int scrollV;
        int bottomScrollV;
    };
    // With five lines and two visible, the last top line is 5 - 2 + 1 = 4. Lines count from 1, so
    // setting 9 is cut to 4 and setting 0 is raised to 1; the bottom line is the top line plus
    // one.
    for (const Case &c : {Case{1, 1, 2}, Case{3, 3, 4}, Case{4, 4, 5}, Case{9, 4, 5}, Case{0, 1, 2}}) {
        field.setScrollV(c.set);
        EXPECT_EQ(field.scrollV(), c.scrollV) << c.set;
        EXPECT_EQ(field.bottomScrollV(), c.bottomScrollV) << c.set;
        EXPECT_EQ(field.maxScrollV(), 4);
    }
    // Shorter text pulls the top line back.
    field.setText(QStringLiteral("1\n2\n3"));
    EXPECT_EQ(field.maxScrollV(), 2);
    EXPECT_EQ(field.scrollV(), 1);
    field.setText(QString());
    // Empty text still counts as one line, so the scroll figures never drop to 0 here.
    EXPECT_EQ(field.numLines(), 1);
    EXPECT_EQ(field.maxScrollV(), 1);
    EXPECT_EQ(field.bottomScrollV(), 1);
}

TEST(TextField, ScrollingShowsTheLaterLines)
{
    TextField field;
    field.setMultiline(true);
    field.setFontSize(16);
    field.setText(QStringLiteral("\n\nWWW"));
    sizeToLines(field, 1);
    const QImage top = field.drawToImage(QSize(200, 40), {}, Qt::white);
    EXPECT_LT(inkColumns(top).first, 0); // the first line is empty
    field.setScrollV(3);
    const QImage scrolled = field.drawToImage(QSize(200, 40), {}, Qt::white);
    EXPECT_GE(inkColumns(scrolled).first, 0);
}

TEST(TextField, LineBreaksAndWordWrapDependOnMultiline)
{
    const QString words = QStringLiteral("alpha beta gamma delta epsilon zeta");
    struct Case {
        const char *name;
        QString text;
        bool multiline;
        bool wordWrap;
        int width;
        int lines;
    };
    // "\r\n" counts as a single break, so the first text has the four lines a, b, c and d when
    // multiline. At width 60 the six words wrap to one per line. Without multiline both breaks and
    // word wrap are ignored.
    const QList<Case> cases{
        {"breaks in a single-line field", "a\nb\r\nc\rd", false, false, 200, 1},
        {"breaks in a multiline field", "a\nb\r\nc\rd", true, false, 200, 4},
        {"narrow wrapped", words, true, true, 60, 6},
        {"wide wrapped", words, true, true, 1000, 1},
        {"narrow, no wrap", words, true, false, 60, 1},
        {"wrap needs multiline", words, false, true, 60, 1},
    };
    for (const Case &c : cases) {
        TextField field;
        field.setFieldSize(c.width, 100);
        field.setMultiline(c.multiline);
        field.setWordWrap(c.wordWrap);
        field.setText(c.text);
        EXPECT_EQ(field.numLines(), c.lines) << c.name;
    }
}

TEST(TextField, AlignmentPlacesTheTextInTheBox)
{
    struct Case {
        TextField::Align align;
        int minFirst;
        int maxLast;
    };
    // The limits are halves of the 200 wide box, or the middle stretch from 60 to 140, so they
    // hold for different widths of "WWW". The lower limit of 0 also fails a blank picture, whose
    // first column is -1.
    for (const Case &c : {Case{TextField::Align::Left, 0, 100}, Case{TextField::Align::Center, 60, 140},
                          Case{TextField::Align::Right, 100, 200}}) {
        TextField field;
        field.setFieldSize(200, 30);
        field.setFontSize(16);
        field.setText(QStringLiteral("WWW"));
        field.setAlign(c.align);
        const auto [first, last] = inkColumns(field.drawToImage(QSize(200, 30), {}, Qt::white));
        EXPECT_GE(first, c.minFirst) << int(c.align);
        EXPECT_LE(last, c.maxLast) << int(c.align);
        EXPECT_GT(last, first);
    }
}

TEST(TextField, AutoSizeFitsTheBoxToTheTextKeepingTheChosenEdge)
{
    TextField field;
    field.setFieldSize(200, 100);
    field.setX(50);
    field.setText(QStringLiteral("Hi"));
    // The box spans 50 to 250 before this call. Fitting to the right edge shrinks the width to w
    // and moves x to 250 - w.
    field.setAutoSize(TextField::AutoSize::Right);
    const qreal w = field.fieldWidth();
    EXPECT_LT(w, 200);
    EXPECT_GE(w, field.textWidth() + 2 * TextField::GUTTER);
    EXPECT_DOUBLE_EQ(field.x() + w, 250); // right edge kept
    EXPECT_DOUBLE_EQ(field.fieldHeight(), std::ceil(field.textHeight()) + 2 * TextField::GUTTER);
    // The bounds begin at 0,0 although x has moved, so they are in the field's own space.
    EXPECT_EQ(field.getBounds(nullptr), QRectF(0, 0, w, field.fieldHeight()));
}
