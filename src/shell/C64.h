#pragma once

#include "TraceLog.h"
#include "ValueText.h"
#include "clips/ButtonMaker.h"
#include "clips/ConsoleWindows.h"
#include "clips/ScrollerBuilder.h"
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
class ContentLoader;
class Loading;
class SingleAction;
class XmlManager;

// The debug console and UI kit hub, class-wide only. After init with the
// root surface it watches the characters typed (key words open the memory
// and frame-rate windows, reclaim memory, switch the XML debug mode), opens
// trace windows in a container above everything else, writes plain lines
// to the diagnostic log and offers small display, drawing, text and
// scrolling helpers to the kit. The windows (ConsoleWindows), the log
// lines (TraceLog), the text forms (ValueText), the buttons (ButtonMaker)
// and the scrollers (ScrollerBuilder) are classes of their own, which the
// kit's lower parts use directly; the hub takes their members as its own
// (container, wm, trace, mem, fps, closeAllTrace, closeMem, cstring,
// textForm, makeButton, unmakeButton, enableHandCursor, lMobile and the
// makeScrollable family).
class C64 : public ConsoleWindows, public ValueText, public ButtonMaker, public ScrollerBuilder {
public:
    static inline const QString KEY_XML_ON = QStringLiteral("_dbgxmlon");
    static inline const QString KEY_XML_OFF = QStringLiteral("_nodebugxml");
    static inline const QString KEY_MEM = QStringLiteral("_ramwin");
    static inline const QString KEY_FPS = QStringLiteral("_tik");
    static inline const QString KEY_PURGE = QStringLiteral("_purge");

    // ---- console

    // Keeps the surface. The first time (or once the last container is
    // gone) it also makes the debug container on top of the surface, its
    // window manager, and starts watching key releases with an empty
    // buffer. Every call takes
    // the device kind afresh.
    static void init(platform::Stage *stage);
    static platform::Stage *context();
    static QString cheat_string() { return s_cheat; }
    static bool global_xml_debug() { return s_globalXmlDebug; }
    static void setGlobalXmlDebug(bool on) { s_globalXmlDebug = on; }

    // One log line: the values' text forms joined by commas.
    template <class... T>
    static void trace1(const T &...values)
    {
        TraceLog::write(values...);
    }
    static void traceLine(const QVariantList &values);
    static void traceError(const QString &text);
    static void traceWarning(const QString &text);
    // Gives freed memory back to the system and asks the browser engine to
    // drop its caches; failures are ignored.
    static void sweep();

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

    // A click listener that keeps neither the clip nor the owner alive; the
    // clip holds it when no owner is given.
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
    // text, as a real when numeric with a full stop, an integer (cut toward
    // zero) when numeric otherwise, else as the text.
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
    // is on. Started at once. Without an owner the exchange holds the
    // callback itself and deletes itself once it has announced its end.
    static XmlManager *sendAndLoad(const QString &sPath, const QString &xmlDataToSend, QObject *owner,
                                   platform::EventDispatcher::Handler callBack, BlackBoardPtr blackboard = nullptr,
                                   Loading *loading = nullptr, bool lDebug = false);
    // Appends an action of type `action` with the priority and the
    // parameters ("parm0" on), with funct (owned by `owner`, else by the
    // action itself) listening to its "action_begin".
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


private:
    static void onKeyUp(platform::KeyboardEvent &e);

    static inline QPointer<platform::Stage> s_context;
    static inline QString s_cheat = QStringLiteral("");
    static inline bool s_globalXmlDebug = false;
};
