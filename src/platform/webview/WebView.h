#pragma once

#include "platform/events/EventDispatcher.h"

#include <QImage>
#include <QJsonValue>
#include <QRect>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace platform {

// The two kinds of web view the shell can host: the native component, which
// offers a script-message channel, and the simpler built-in view, which the
// page reaches only through navigations.
enum class WebViewKind { Native, Builtin };

// The levels of the page's console messages.
enum class ConsoleLevel { Info, Warning, Error };

// A platform web view: a native widget placed by a rectangle in root-surface
// coordinates over everything the display tree paints. Events (WebViewEvent):
// "locationChanging" (cancelable, before every navigation), "locationChange",
// "complete", "error", for the native kind "scriptMessage" with the text
// the page posted, and "renderProcessTerminated" when the process that runs
// the page has died (crashed or killed; data: "crashed", "killed" or
// "abnormal", code: its exit code): the view then shows nothing until it
// loads again. A cancelled navigation is not reported as an error.
// The page's console messages go to the diagnostic log, one line each,
// except in a development run, which reports them as "pageReport".
class WebView : public EventDispatcher {
    Q_OBJECT
public:
    static inline const QString LOCATION_CHANGING = QStringLiteral("locationChanging");
    static inline const QString LOCATION_CHANGE = QStringLiteral("locationChange");
    static inline const QString COMPLETE = QStringLiteral("complete");
    static inline const QString ERROR = QStringLiteral("error");
    static inline const QString SCRIPT_MESSAGE = QStringLiteral("scriptMessage");
    static inline const QString RENDER_PROCESS_TERMINATED = QStringLiteral("renderProcessTerminated");
    // A development run's report of the page, its JSON text as the data
    // (PageReportScript gives the forms); see WebViewFactory::enablePageReports.
    static inline const QString PAGE_REPORT = QStringLiteral("pageReport");

    // Receives a script's result as a JSON value (null for undefined or
    // when the script failed).
    using ResultCallback = std::function<void(const QJsonValue &result)>;

    ~WebView() override;

    WebViewKind kind() const { return m_kind; }

    // Where the view shows, in stage pixels.
    virtual QRect viewPort() const = 0;
    virtual void setViewPort(const QRect &rect) = 0;

    // Loads an address; a "javascript:" address evaluates its script in the
    // page instead.
    virtual void loadUrl(const QString &url) = 0;
    // Shows `text` as a page of the given type.
    virtual void loadString(const QString &text, const QString &mimeType = QStringLiteral("text/html")) = 0;
    virtual void evaluateJavaScript(const QString &script, ResultCallback result = {}) = 0;

    // Draws what the view shows into `image`, scaled to fill it.
    virtual void drawViewPortToImage(QImage &image) = 0;
    // The current address; empty before the first load.
    virtual QString location() const = 0;

    // Removes the view from the screen and frees it; no event follows.
    virtual void dispose() = 0;

    // The log line of a console message: "page <level> <file>:<line>: <text>",
    // the file being the last piece of the script's address; line breaks of
    // the text are written as "\n", so that a message stays one line.
    static QString consoleLine(ConsoleLevel level, const QString &source, int line, const QString &text);
    // A text as one log line: each line break written as "\n".
    static QString oneLine(const QString &text);

protected:
    explicit WebView(WebViewKind kind, QObject *parent = nullptr);
    // Backends hand every console message of the page here.
    void logConsoleMessage(ConsoleLevel level, const QString &source, int line, const QString &text);

private:
    WebViewKind m_kind;
};

} // namespace platform
