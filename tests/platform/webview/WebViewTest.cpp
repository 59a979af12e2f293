/*
 * Checks how a page's console message becomes one log line: level word, bare file name without
 * folders or query, line number, then the text with its line breaks spelled out.
 */
#include "platform/webview/WebView.h"

#include <gtest/gtest.h>

using platform::ConsoleLevel;
using platform::WebView;

TEST(WebView, ConsoleLinesNameLevelFileAndLineOnOneLine)
{
    struct Case {
        ConsoleLevel level;
        QString source;
        int line;
        QString text;
        QString expected;
    };
    // The %1, %3 and %(2) must come through untouched, so the pieces cannot be filled in by
    // chained QString::arg calls.
    const Case cases[] = {
        {ConsoleLevel::Warning, "file:///work/www/app.js", 42, "text", "page warning app.js:42: text"},
        {ConsoleLevel::Info, "file:///work/www/index.html?start", 3, "a\nb\r\nc", "page info index.html:3: a\\nb\\nc"},
        {ConsoleLevel::Error, "", 0, "Uncaught %1", "page error :0: Uncaught %1"},
        {ConsoleLevel::Info, "file:///w/%25(2).js", 7, "%3 done", "page info %(2).js:7: %3 done"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WebView::consoleLine(c.level, c.source, c.line, c.text), c.expected) << c.source.toStdString();
}
