/*
 * Checks how script addresses and stack traces from a page turn into short places, such as
 * js/src/a.ts:1:1, with the help of source maps. Both tests build a content folder in a temporary
 * directory and give it to a locator. The first covers the ways a map is found, how positions are
 * looked up, and the cache that forget() empties. The second covers files that must not be opened,
 * where the place falls back to the script's own.
 */
#include "app/panels/fullViewPanel/ScriptLocator.h"

#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// Line 1: column 1 from a.ts 1:1, column 41 on from lib/b.ts 100:21 (numbers
// of more than one digit); line 2: column 4 on from lib/b.ts 101:3 (a
// negative step).
const QByteArray MAP = R"({"version":3,"sourceRoot":"../src","sources":["a.ts","lib/b.ts"],"mappings":"AAAA,wCCmGoB;GAClB"})";

} // namespace

TEST(ScriptLocator, PlacesArePathsOfTheContentFolderMappedWhereTheScriptHasAMap)
{
    QTemporaryDir dir;
    const QString www = dir.filePath("www");
    ASSERT_TRUE(testsupport::writeFile(www + "/js/mapped.js", "x();\n//# sourceMappingURL=maps/mapped.js.map\n"));
    ASSERT_TRUE(testsupport::writeFile(www + "/js/maps/mapped.js.map", MAP));
    // An inline map counts as lying in the script's folder, js, so its sourceRoot ../src becomes
    // src, not js/src as with the map in js/maps.
    ASSERT_TRUE(testsupport::writeFile(www + "/js/inline.js",
                                       "x();\n//# sourceMappingURL=data:application/json;charset=utf-8;base64," + MAP.toBase64() + "\n"));
    // Names no map in a comment; the map is found as the script's own name plus .map.
    ASSERT_TRUE(testsupport::writeFile(www + "/js/beside.js", "x();\n"));
    ASSERT_TRUE(testsupport::writeFile(www + "/js/beside.js.map", MAP));
    ASSERT_TRUE(testsupport::writeFile(www + "/js/plain.js", "x();\n"));
    ASSERT_TRUE(testsupport::writeFile(www + "/js/broken.js", "x();\n"));
    // The "!" is no Base64 digit, so the map cannot be decoded and the script's own place is used.
    ASSERT_TRUE(testsupport::writeFile(www + "/js/broken.js.map", R"({"version":3,"sources":["a.ts"],"mappings":"A!"})"));
    ScriptLocator locator(www);
    auto url = [&](const char *path) { return QUrl::fromLocalFile(www + "/" + path).toString(); };

    const struct {
        const char *script;
        int line, column;
        // The last segment at or before the column decides: column 40 still belongs to the one
        // from column 1, 41 begins the next, and 90 stays in it. A column of 0 is left out of the
        // place, and a line of 0 drops both numbers.
        const char *place;
    } table[] = {
        // The map's folder is js/maps, its sourceRoot ../src: js/src.
        {"js/mapped.js", 1, 1, "js/src/a.ts:1:1"},
        {"js/mapped.js", 1, 40, "js/src/a.ts:1:1"},
        {"js/mapped.js", 1, 41, "js/src/lib/b.ts:100:21"},
        {"js/mapped.js", 1, 90, "js/src/lib/b.ts:100:21"},
        {"js/mapped.js", 2, 4, "js/src/lib/b.ts:101:3"},
        // Before the line's first segment, and past the map's lines.
        {"js/mapped.js", 2, 2, "js/mapped.js:2:2"},
        {"js/mapped.js", 9, 1, "js/mapped.js:9:1"},
        {"js/inline.js", 1, 41, "src/lib/b.ts:100:21"},
        {"js/beside.js", 2, 4, "src/lib/b.ts:101:3"},
        {"js/plain.js", 6, 13, "js/plain.js:6:13"},
        {"js/broken.js", 1, 1, "js/broken.js:1:1"},
        {"js/plain.js", 6, 0, "js/plain.js:6"},
        {"js/plain.js", 0, 0, "js/plain.js"},
    };
    for (const auto &row : table)
        EXPECT_EQ(locator.place(url(row.script), row.line, row.column).toStdString(), row.place) << row.script << " " << row.line << ":" << row.column;
    // An address that is not a local file keeps its full form and only gains the numbers.
    EXPECT_EQ(locator.place("http://127.0.0.1:9889/x.js", 3, 4), "http://127.0.0.1:9889/x.js:3:4");
    EXPECT_EQ(locator.relative(QUrl::fromLocalFile(dir.filePath("elsewhere.js")).toString()), dir.filePath("elsewhere.js"));

    // A stack's frames, with and without a function name.
    const QString stack = "TypeError: x is not a function\n    at run (" + url("js/mapped.js") + ":1:45)\n    at " + url("js/plain.js") + ":3:7\n    at <anonymous>";
    // Column 45 lies in the segment from column 41, and the place is that segment's start, 100:21,
    // without the 4 columns added. A frame without an address stays as it is.
    EXPECT_EQ(locator.stack(stack), "TypeError: x is not a function\n    at run (js/src/lib/b.ts:100:21)\n    at js/plain.js:3:7\n    at <anonymous>");
    EXPECT_EQ(locator.firstPlace(stack), "js/src/lib/b.ts:100:21");
    EXPECT_EQ(locator.firstPlace("Error: no frames"), "");

    // Maps are read once until forgotten.
    ASSERT_TRUE(testsupport::writeFile(www + "/js/beside.js.map", R"({"version":3,"sources":["c.ts"],"mappings":"AAAA"})"));
    EXPECT_EQ(locator.place(url("js/beside.js"), 1, 1), "src/a.ts:1:1");
    locator.forget();
    // The new map has no sourceRoot, so c.ts is taken to lie beside the map in js.
    EXPECT_EQ(locator.place(url("js/beside.js"), 1, 1), "js/c.ts:1:1");
}

TEST(ScriptLocator, OnlyRegularFilesOfTheContentFolderAreRead)
{
    // The page names the paths (its stacks and comments are its own), so a
    // script or map outside the folder, a device, a pipe or a link out of
    // the folder is never read: the place stays the script's own.
    QTemporaryDir dir;
    const QString www = dir.filePath("www");
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("outside.js"), "x();\n"));
    // A valid map that places column 1 in a.ts: if it were read by any route, a.ts would show up
    // in the place, which the loop below rules out.
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("outside.js.map"), MAP));
    ASSERT_TRUE(testsupport::writeFile(www + "/up.js", "x();\n//# sourceMappingURL=../outside.js.map\n"));
    // This device never ends, so reading it to the end would not return.
    ASSERT_TRUE(testsupport::writeFile(www + "/zero.js", "x();\n//# sourceMappingURL=/dev/zero\n"));
    ASSERT_TRUE(QFile::link(dir.filePath("outside.js"), www + "/linked.js"));
    ASSERT_TRUE(QFile::link(dir.filePath("outside.js.map"), www + "/linked.js.map"));
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so an
    // attempt could hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(www + "/pipe.js").constData(), 0600), 0);
    ScriptLocator locator(www);
    const struct {
        QString url;
        const char *place;
    } table[] = {
        {QUrl::fromLocalFile(dir.filePath("outside.js")).toString(), "outside.js:1:1"},
        {QUrl::fromLocalFile(www + "/up.js").toString(), "up.js:1:1"},
        {QUrl::fromLocalFile(www + "/zero.js").toString(), "zero.js:1:1"},
        {QUrl::fromLocalFile(www + "/linked.js").toString(), "linked.js:1:1"},
        {QUrl::fromLocalFile(www + "/pipe.js").toString(), "pipe.js:1:1"},
        {"file:///dev/zero", "/dev/zero:1:1"},
    };
    for (const auto &row : table) {
        const QString place = locator.place(row.url, 1, 1);
        // Only the end is compared, because a file outside the content folder keeps its full path
        // and the temporary directory's name changes from run to run.
        EXPECT_TRUE(place.endsWith(row.place)) << place.toStdString();
        EXPECT_FALSE(place.contains("a.ts")) << place.toStdString();
    }
}
