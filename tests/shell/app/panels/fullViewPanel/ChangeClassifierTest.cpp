/*
 * Runs a table of changed-file paths through the classifier and checks which of three answers each
 * one gets: swap the style, reload the page or do nothing.
 */
#include "app/panels/fullViewPanel/ChangeClassifier.h"

#include <gtest/gtest.h>

TEST(ChangeClassifier, StylesheetsSwapEditorsAndToolsFilesChangeNothingTheRestReloads)
{
    using Kind = ChangeClassifier::Kind;
    // Near misses mark the borders: js/4913.js reloads while 4913 and js/4913 are ignored, so that
    // name counts only as a whole, and css/app.css.map reloads although it contains .css.
    const struct {
        const char *path;
        Kind kind;
    } table[] = {
        {"css/app.css", Kind::Style},
        {"APP.CSS", Kind::Style},
        {"js/app.js", Kind::Reload},
        {"index.html", Kind::Reload},
        {"img/logo.png", Kind::Reload},
        {"css/app.css.map", Kind::Reload},
        {"js/4913.js", Kind::Reload},
        {".eslintrc", Kind::Ignored},
        {".git/index", Kind::Ignored},
        {"css/.app.css.swp", Kind::Ignored},
        {"node_modules/lib/index.js", Kind::Ignored},
        {"js/node_modules/x.css", Kind::Ignored},
        {"js/app.js~", Kind::Ignored},
        {"js/app.js.swp", Kind::Ignored},
        {"js/app.js.swx", Kind::Ignored},
        {"css/app.css.tmp", Kind::Ignored},
        {"js/#app.js#", Kind::Ignored},
        {"4913", Kind::Ignored},
        {"js/4913", Kind::Ignored},
    };
    for (const auto &row : table)
        EXPECT_EQ(ChangeClassifier::classify(QString::fromUtf8(row.path)), row.kind) << row.path;
}
