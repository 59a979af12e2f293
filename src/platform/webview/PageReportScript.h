#pragma once

#include <QString>

namespace platform {

// The script a development run puts into every page at document creation.
// It wraps the page's console (log, info, warn, error, debug; dir, dirxml,
// table, group and assert as their lines; count, time, timeLog, timeEnd
// and trace with the texts a browser writes for them), listens for uncaught errors, unhandled promise
// rejections and files that failed to load, and reports each as one JSON
// text to the native object `pageReports` of the page's web channel:
//   {"kind":"console","level":L,"at":CALLER,"args":[A...]}: L one of log,
//     info, warn, error, debug; CALLER the stack line of the call; each A
//     the one-line preview of an argument (a string), or for an Error
//     {"name","message","stack"} (the engine's own console lines come as
//     {"kind":"console","level":L,"args":[TEXT],"url","line"});
//   {"kind":"error","message","url","line","column","stack"};
//   {"kind":"rejection","message","stack"};
//   {"kind":"resource","tag","url"}.
// `ready` names the page-side list of functions the channel's objects are
// handed to once the channel is connected.
class PageReportScript {
public:
    static QString source(const QString &ready);
};

} // namespace platform
