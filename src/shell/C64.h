#pragma once

#include "TraceLog.h"
#include "ValueText.h"
#include "clips/ButtonMaker.h"
#include "clips/ConsoleWindows.h"
#include "data/BlackBoard.h"

#include "platform/events/EventDispatcher.h"

#include <QDomDocument>
#include <QDomElement>
#include <QJsonArray>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>

namespace platform {
class DisplayContainer;
class DisplayObject;
class KeyboardEvent;
class Stage;
} // namespace platform

class ActionLine;
class BasicWindowsManager;
class ContentLoader;
class Loading;
class SingleAction;
class XmlManager;
class Scrollbar;
class Scroller;
class TextScrollerHorizontal;
class TextScrollerVertical;
class ClipScrollerHorizontal;
class ClipScrollerVertical;
class WindowFps;
class WindowMem;

// The debug console and UI kit hub, class-wide only. After init with the
// root surface it watches the characters typed (key words open the memory
// and frame-rate windows, reclaim memory, switch the XML debug mode), opens
// trace windows in a container above everything else, writes plain lines
// to the diagnostic log and offers small display, drawing, text and
// scrolling helpers to the kit. The windows (ConsoleWindows), the log
// lines (TraceLog), the text forms (ValueText), the buttons (ButtonMaker)
// and the scrollers (ScrollerBuilder) are classes of their own, which the
// kit's lower parts use directly; the hub's members forward to them.
class C64 {
public:
    // A callable value; cstring gives "function" for it.
    using Function = ValueText::Function;

    static inline const QString KEY_XML_ON = QStringLiteral("_dbgxmlon");
    static inline const QString KEY_XML_OFF = QStringLiteral("_nodebugxml");
    static inline const QString KEY_MEM = QStringLiteral("_ramwin");
    static inline const QString KEY_FPS = QStringLiteral("_tik");
    static inline const QString KEY_PURGE = QStringLiteral("_purge");
    static inline const QString &NOT_INITIALISED = ConsoleWindows::NOT_INITIALISED;

    // ---- console

    // Keeps the surface. The first time (or once the last container is
    // gone) it also makes the debug container on top of the surface, its
    // window manager, and starts watching key releases with an empty
    // buffer. Every call takes
    // the device kind afresh.
    static void init(platform::Stage *stage);
    static platform::DisplayContainer *container();
    static platform::Stage *context();
    static BasicWindowsManager *wm();
    static bool lMobile() { return ButtonMaker::lMobile(); }
    static QString cheat_string() { return s_cheat; }
    static bool global_xml_debug() { return s_globalXmlDebug; }
    static void setGlobalXmlDebug(bool on) { s_globalXmlDebug = on; }

    // A new trace window with cstring of the value, and the same text as a
    // log line.
    static void trace(const QVariant &value);
    // One log line: the values' text forms joined by commas.
    template <class... T>
    static void trace1(const T &...values)
    {
        TraceLog::write(values...);
    }
    static void traceLine(const QVariantList &values);
    static void traceError(const QString &text);
    static void traceWarning(const QString &text);
    // Opens the memory (frame-rate) window, or gives the open one; null
    // before init.
    static WindowMem *mem();
    static WindowFps *fps();
    static void closeAllTrace();
    // Closes every window of every kind.
    static void closeMem();
    // Gives freed memory back to the system and asks the browser engine to
    // drop its caches; failures are ignored.
    static void sweep();

    // The text of a value for a trace window: texts as they are, functions
    // as "function", numbers in decimal, lists as "(Array)" and their
    // elements, XML as its text; anything else between arrows followed by
    // one line per key. A record met again inside itself shows CIRCULAR.
    static QString cstring(const QVariant &value);
    static inline const QString &CIRCULAR = ValueText::CIRCULAR;
    // The plain text form of a value: texts, numbers, "true"/"false",
    // "null", lists joined by commas, "[object Object]" for maps and
    // "[object Class]" for records.
    static QString textForm(const QVariant &value);

    // ---- stacking and containment

    // Moves the child to the top (bottom) of its container; the container
    // is the child's parent when null.
    static void bringToTop(platform::DisplayObject *xDo, platform::DisplayContainer *xContainerDo = nullptr);
    static void bringToBottom(platform::DisplayObject *xDo, platform::DisplayContainer *xContainerDo = nullptr);
    // Whether dc holds disp at any depth.
    static bool safeContains(const platform::DisplayObject *disp, const platform::DisplayContainer *dc);
    // Removes disp when it is a direct child of dc; says whether it did.
    static bool safeRemove(platform::DisplayObject *disp, platform::DisplayContainer *dc);

    // ---- buttons

    // Off the phone: the hand cursor, children without pointer input. A
    // clip with frames stops at its first frame and, on a phone unless
    // lForceMobile, shows "_down" while pressed and "_up" otherwise.
    static void makeButton(platform::DisplayObject *sp, bool lForceMobile = false);
    static void unmakeButton(platform::DisplayObject *sp);
    static void enableHandCursor(platform::DisplayObject *xDo);
    // A click listener that keeps neither the clip nor the owner alive.
    static quint64 addWeakClick(platform::DisplayObject *mc, QObject *owner, platform::EventDispatcher::Handler funct);

    // ---- drawing

    // One rectangle at the origin, after clearing the drawing. A colour of
    // -1, and every colour of fastRect, is random (below 65550).
    static void fastRect(platform::DisplayContainer *sp, qreal width, qreal height, qreal alfa = 1, bool border = false);
    static void rect(platform::DisplayContainer *sp, qreal width, qreal height, qint64 color = -1,
                     qint64 bordercolor = -1, qreal alfa = 1, qreal borderalfa = 0);
    static void roundRect(platform::DisplayContainer *sp, qreal width, qreal height, qint64 color = -1,
                          qreal round = 10, qint64 bordercolor = -1, qreal alfa = 1, qreal borderalfa = 0);
    // The red, green and blue parts of rgb are added to the object's
    // colours wherever it draws.
    static void tint(platform::DisplayObject *sp, quint32 rgb);

    // ---- XML

    // One entry per child element without child elements: its name, and its
    // text, as a real when numeric with a full stop, an integer when
    // numeric otherwise, else as the text.
    static QVariantMap xmlValues(const QDomElement &xXml);
    // Of the first element of the list.
    static QVariantMap xmlValues(const QDomNodeList &xXml);
    // The map of a content document: every "dataRow" under "content" with
    // binding "xml" by its name (a map of its "entry" keys and values under
    // "fields"), every such "rowSet" by its name (a list of those maps, one
    // per "dataRow" under "rows"), and "head" (its children's local names
    // and texts). Values holding "|" become the list of their pieces.
    static QVariantMap parseDataXml(const QDomDocument &xml);
    // Traces each entry as its key, ":", a line feed and its cstring.
    static void debugDataXml(const QVariantMap &o);

    // ---- text and misc

    // The text without leading and trailing white space (Vic20::trim).
    static QString trim(const QString &s);
    // Vic20::isValidEmail.
    static bool isValidEmail(const QString &email);
    // Puts the elements into a random order in place and returns the array.
    static QJsonArray &shuffle(QJsonArray &a);
    // floor(r × (max − min + 1)) + min, r uniform in [0, 1).
    static double rnd(double max, double min = 0);
    // A fixed placeholder text of several lines.
    static QString lorem();
    // Opens the address outside the app; failures are ignored.
    static void getUrl(const QString &path, const QString &target = QStringLiteral("_blank"));
    // Raises the counter kept under `name` in the store "builtNumber" when
    // running on the development runtime of the desktop, and logs it.
    static void builtNumber(const QString &name);

    // ---- actions and loading

    // A picture loader for the address, not started (the caller starts it
    // and owns it), named sNomeMc when given, with callBackInit listening to
    // its "init".
    static ContentLoader *loadContent(const QString &sResource,
                                      const platform::EventDispatcher::Listener &callBackInit = {},
                                      const QString &sNomeMc = {});
    // An XML exchange, owned by `owner`, with callBack listening to "ready"
    // and "error"; in debug mode when lDebug or the console's XML debug mode
    // is on. Started at once.
    static XmlManager *sendAndLoad(const QString &sPath, const QString &xmlDataToSend, QObject *owner,
                                   platform::EventDispatcher::Handler callBack, BlackBoardPtr blackboard = nullptr,
                                   Loading *loading = nullptr, bool lDebug = false);
    // Appends an action of type `action` with the priority and the
    // parameters ("parm0" on), with funct (owned by `owner`) listening to
    // its "action_begin".
    static std::shared_ptr<SingleAction> addAction(ActionLine *actionline, QObject *owner,
                                                   platform::EventDispatcher::Handler funct,
                                                   const QString &action = {}, int priority = 0,
                                                   const QVariantList &parameters = {});
    // Appends a wait of nTime milliseconds.
    static std::shared_ptr<SingleAction> addActionWait(ActionLine *actionline, double nTime);
    // Ends the event's action when it is an ActionEvent; otherwise an error
    // line.
    static void stopAction(const platform::Event &event);
    // Ends the line's running action when it is an ActionLine; otherwise
    // (null included) an error line.
    static void stopAction(QObject *actionline);
    static inline const QString STOP_ACTION_WRONG_ARGUMENT =
        QStringLiteral("Il parametro passato a stopAction non è né un ActionEvent né un ActionLine");

    // ---- scrolling

    // On "txtToScroll": makeScrollableText; on "mcToScroll":
    // makeScrollableClip; else an error line and a pair of nulls.
    static std::pair<Scroller *, Scroller *> makeScrollable(platform::DisplayContainer *xClip);
    static std::pair<TextScrollerVertical *, TextScrollerHorizontal *>
    makeScrollableText(platform::DisplayContainer *xClip);
    static std::pair<ClipScrollerVertical *, ClipScrollerHorizontal *>
    makeScrollableClip(platform::DisplayContainer *xClip);
    // Without bar and mask the content is xClip's "mcToScroll" and the mask
    // its "mcMask"; otherwise xClip is the content. A null bar is xClip's
    // "mcScrollbarV" ("mcScrollbarH").
    static ClipScrollerVertical *makeScrollableClipVertical(platform::DisplayContainer *xClip,
                                                            platform::DisplayContainer *xScrollbar = nullptr,
                                                            platform::DisplayObject *xMask = nullptr);
    static ClipScrollerVertical *makeScrollableClipVertical(platform::DisplayContainer *xClip, Scrollbar *xScrollbar,
                                                            platform::DisplayObject *xMask = nullptr);
    static ClipScrollerHorizontal *makeScrollableClipHorizontal(platform::DisplayContainer *xClip,
                                                                platform::DisplayContainer *xScrollbar = nullptr,
                                                                platform::DisplayObject *xMask = nullptr);
    static ClipScrollerHorizontal *makeScrollableClipHorizontal(platform::DisplayContainer *xClip,
                                                                Scrollbar *xScrollbar,
                                                                platform::DisplayObject *xMask = nullptr);
    // The text field is xClip when it is one, else its "txtToScroll".
    static TextScrollerVertical *makeScrollableTextVertical(platform::DisplayObject *xClip,
                                                            platform::DisplayContainer *xScrollbar = nullptr);
    static TextScrollerVertical *makeScrollableTextVertical(platform::DisplayObject *xClip, Scrollbar *xScrollbar);
    // The mask is ignored.
    static TextScrollerHorizontal *makeScrollableTextHorizontal(platform::DisplayObject *xClip,
                                                                platform::DisplayContainer *xScrollbar = nullptr,
                                                                platform::DisplayObject *xMask = nullptr);
    static TextScrollerHorizontal *makeScrollableTextHorizontal(platform::DisplayObject *xClip, Scrollbar *xScrollbar,
                                                                platform::DisplayObject *xMask = nullptr);

private:
    static void onKeyUp(platform::KeyboardEvent &e);

    static inline QPointer<platform::Stage> s_context;
    static inline QString s_cheat = QStringLiteral("");
    static inline bool s_globalXmlDebug = false;
};
