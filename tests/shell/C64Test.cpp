/*
 * Exercises the console through a stage, from key releases and pointer input to the windows it
 * opens, and checks its text and XML helpers directly. Typed characters gather in a string kept by
 * C64 until a key word completes; the window manager then opens or finds a window, and the tests
 * read it back from the manager's list. That state is static, so a test that needs the console
 * first creates a Console, which initialises C64 on a stage of its own. Frames are stopped there,
 * so whatever depends on them moves only on an explicit tick.
 */
#include "C64.h"
#include "clips/BasicWindowsManager.h"
#include "clips/KitButton.h"
#include "clips/WindowFps.h"
#include "clips/WindowMem.h"
#include "clips/WindowTrace.h"
#include "data/BlackBoard.h"
#include "support/LogCapture.h"
#include "support/LoopHelpers.h"
#include "support/TestPlatform.h"

#include "platform/display/Stage.h"
#include "platform/host/WindowHost.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace platform;
using testsupport::LogCapture;

namespace {
// A surface with the console on it; frames tick only when a test says.
struct Console {
    explicit Console(QSize size = QSize(1080, 1920)) : stage(size)
    {
        stage.stopFrames();
        C64::init(&stage);
    }
    // The mode belongs to C64 and would outlast this object, changing what the next test sees.
    ~Console() { C64::setGlobalXmlDebug(false); }

    void type(const QString &text)
    {
        // Sends the upper-case letter as the key code and the letter as typed as the character, as
        // a keyboard would.
        for (QChar c : text)
            stage.keyUp(c.toUpper().unicode(), c.unicode());
    }
    QList<Window *> windows() const { return C64::wm()->aWindows(); }
    QList<int> types() const
    {
        QList<int> out;
        for (Window *w : windows())
            out.append(w->getType());
        return out;
    }
    QStringList titles() const
    {
        QStringList out;
        for (Window *w : windows())
            out.append(w->titolo());
        return out;
    }
    // A press and release near a display object's top left corner (which a
    // later window of the cascade leaves free), through the stage.
    void click(DisplayObject *o)
    {
        const QPointF at = o->localToGlobal(QPointF(2, 2));
        stage.pointerDown(at);
        stage.pointerUp(at);
    }

    // Declared before the stage, so it is set up first and taken down last.
    testsupport::TestPlatform platform;
    Stage stage;
};

// Gives a null string for a window of another kind, so a comparison with the expected text fails
// instead of crashing.
QString traceText(Window *w)
{
    auto *trace = qobject_cast<WindowTrace *>(w);
    return trace ? trace->text() : QString();
}
} // namespace

TEST(C64Test, KeyWordsOpenTheWindowsAndSwitchTheXmlMode)
{
    Console c;
    c.type(QStringLiteral("_tik"));
    // The frame-rate window is already open; typing its word again must not add another.
    c.type(QStringLiteral("_tik"));
    EXPECT_EQ(c.types(), (QList<int>{BasicWindowsManager::WINDOW_FPS}));
    // Anything may come first; it goes with the key word.
    c.type(QStringLiteral("qwerty_ramwin"));
    EXPECT_EQ(c.types(), (QList<int>{BasicWindowsManager::WINDOW_FPS, BasicWindowsManager::WINDOW_MEM}));
    EXPECT_EQ(c.windows().at(1)->x(), c.windows().at(0)->x() + BasicWindowsManager::INCREMENTOXY);
    // A completed key word empties the string, so its letters cannot count towards the next word.
    EXPECT_EQ(C64::cheat_string(), QString(""));

    // Keys without a character do not break a word; other letters do.
    c.type(QStringLiteral("_dbg"));
    // A release with character 0 leaves the string as it is, so the two halves join into one key
    // word.
    c.stage.keyUp(Qt::Key_Shift, 0);
    c.type(QStringLiteral("xmlon"));
    EXPECT_TRUE(C64::global_xml_debug());
    EXPECT_EQ(traceText(c.windows().last()), QStringLiteral("Xml debug: attivo"));
    c.type(QStringLiteral("_nodebugxml"));
    EXPECT_FALSE(C64::global_xml_debug());
    EXPECT_EQ(traceText(c.windows().last()), QStringLiteral("Xml debug: disattivato"));
    // The X breaks the word. Nothing opens and the string keeps what was typed, ready to go with
    // the next key word.
    c.type(QStringLiteral("_tiXk"));
    EXPECT_EQ(C64::cheat_string(), QStringLiteral("_tiXk"));

    // Starts here so that only the line of the sweep is captured and not the two mode changes.
    LogCapture log;
    c.type(QStringLiteral("_purge"));
    EXPECT_EQ(traceText(c.windows().last()), QStringLiteral("Memory sweep!"));
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("Memory sweep!")});
    // Frame rate, memory, and one trace each for mode on, mode off and sweep.
    EXPECT_EQ(c.windows().size(), 5);
}

// The window host passes key releases to the stage even while a native
// component (the page's web view) has the focus.
TEST(C64Test, KeyWordsTypedIntoAFocusedNativeComponentReachTheConsole)
{
    Console c(QSize(400, 300));
    WindowHost host(&c.stage);
    host.show();
    // A widget gets the application's focus only in the active window, and the waits below depend
    // on that focus.
    QApplication::setActiveWindow(&host);
    auto *page = new QLineEdit(host.nativeParent());
    page->show();
    page->setFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::focusWidget() == page; }));
    for (QChar ch : QStringLiteral("_ramwin")) {
        // The press puts the letter into the field, while the release is what reaches the console;
        // the two checks after the loop cover one each.
        QKeyEvent press(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(page, &press);
        QKeyEvent release(QEvent::KeyRelease, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(page, &release);
    }
    EXPECT_EQ(page->text(), QStringLiteral("_ramwin"));
    EXPECT_EQ(c.types(), (QList<int>{BasicWindowsManager::WINDOW_MEM}));
    // Typed on the host window itself, each release counts once.
    host.setFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::focusWidget() == &host; }));
    for (QChar ch : QStringLiteral("_tik")) {
        QKeyEvent release(QEvent::KeyRelease, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&host, &release);
    }
    // Had each release counted twice, the string would read __ttiikk, which does not contain the
    // key word, and no second window would open.
    EXPECT_EQ(c.types(), (QList<int>{BasicWindowsManager::WINDOW_MEM, BasicWindowsManager::WINDOW_FPS}));
}

TEST(C64Test, WindowsCascadeWrapAtTheBottomAndStartOverAtTheRightEdge)
{
    Console c(QSize(700, 500));
    QList<QPoint> placed;
    // Each window goes 20 right and 20 down from the last. After 100, 100 the next would be too
    // low, so the cascade returns to the top with x at 40. After 100, 60 the next would be too far
    // right, so it starts over at 0, 0.
    for (int i = 0; i < 11; ++i) {
        Window *w = C64::wm()->addWindow(BasicWindowsManager::WINDOW_TRACE);
        placed.append(QPoint(int(w->x()), int(w->y())));
    }
    EXPECT_EQ(placed, (QList<QPoint>{{0, 0}, {20, 20}, {40, 40}, {60, 60}, {80, 80}, {100, 100}, {40, 0}, {60, 20},
                                      {80, 40}, {100, 60}, {0, 0}}));
}

TEST(C64Test, IdsAreNeverReusedAndDefaultTitlesCountEveryKind)
{
    Console c;
    C64::mem();
    C64::trace(QStringLiteral("a"));
    C64::trace(QStringLiteral("b"));
    // The number in a default title counts windows of every kind: the memory window is the first,
    // so the traces get 2 and 3.
    EXPECT_EQ(c.titles(), (QStringList{"Memory", "Window 2", "Window 3"}));
    c.click(c.windows().at(1)->getButtonChiudi());
    EXPECT_EQ(c.titles(), (QStringList{"Memory", "Window 3"}));
    C64::fps();
    C64::trace(QStringLiteral("c"));
    // The frame-rate window took number 4 although its title does not show it, and the closed
    // number 2 is not given out again.
    EXPECT_EQ(c.titles(), (QStringList{"Memory", "Window 3", "Fps", "Window 5"}));
    EXPECT_EQ(C64::wm()->getWindowById(2), nullptr);
    EXPECT_EQ(C64::wm()->getWindowById(5)->titolo(), QStringLiteral("Window 5"));
    // Asking again for an open memory window gives it, title and all.
    EXPECT_EQ(C64::wm()->addWindow(BasicWindowsManager::WINDOW_MEM, QStringLiteral("Other")), c.windows().at(0));
    // Counts the windows opened so far, not those still open, of which there are four. Asking for
    // the memory window again added nothing.
    EXPECT_EQ(C64::wm()->windowsCount(), 5);
}

TEST(C64Test, CloseAllKeepsItsOwnWindowAndTheMonitorsCloseMemClosesEverything)
{
    Console c;
    C64::mem();
    C64::trace(QStringLiteral("one"));
    C64::trace(QStringLiteral("two"));
    C64::fps();
    C64::trace(QStringLiteral("three"));
    auto *two = qobject_cast<WindowTrace *>(c.windows().at(2));
    ASSERT_TRUE(two);
    // Pressed in one trace window, this closes the other traces, while the window itself and both
    // monitors stay.
    c.click(two->getButtonCloseAll());
    EXPECT_EQ(c.titles(), (QStringList{"Memory", "Window 3", "Fps"}));
    EXPECT_EQ(two->text(), QStringLiteral("two"));

    // The copy button puts the text on the system clipboard.
    c.click(two->getButtonCopy());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("two"));

    C64::trace(QStringLiteral("four"));
    // Unlike the button, this spares no trace window; only the two monitors are left.
    C64::closeAllTrace();
    EXPECT_EQ(c.titles(), (QStringList{"Memory", "Fps"}));
    C64::trace(QStringLiteral("five"));
    // Despite its name it closes the trace and the frame-rate window as well, and the container
    // ends up without children.
    C64::closeMem();
    EXPECT_TRUE(c.windows().isEmpty());
    EXPECT_EQ(C64::container()->numChildren(), 0);
}

TEST(C64Test, APressBringsAWindowToTopAndTheTitleBarDragsIt)
{
    Console c;
    C64::trace(QStringLiteral("under"));
    C64::trace(QStringLiteral("over"));
    Window *under = c.windows().at(0);
    Window *over = c.windows().at(1);
    // A point of the lower window that the upper one does not cover.
    const QPointF grip = under->localToGlobal(QPointF(5, 5));
    c.stage.pointerDown(grip);
    // Of two children, index 1 is the one on top. The press alone is enough, before any movement.
    EXPECT_EQ(C64::container()->childIndex(under), 1);
    c.stage.pointerMove(grip + QPointF(100, 50));
    c.stage.pointerUp(grip + QPointF(100, 50));
    // This move comes after the release and must change nothing, so the window stays at 100, 50.
    c.stage.pointerMove(grip + QPointF(300, 300));
    EXPECT_EQ(QPointF(under->x(), under->y()), QPointF(100, 50));
    // The close button does not drag.
    const QPointF close = over->getButtonChiudi()->localToGlobal(QPointF(2, 2));
    c.stage.pointerDown(close);
    c.stage.pointerMove(close + QPointF(50, 50));
    EXPECT_EQ(QPointF(over->x(), over->y()), QPointF(20, 20));
}

TEST(C64Test, TheFrameRateWindowShowsTheLabelAloneForItsFirstTwoSeconds)
{
    Console c;
    // Started just before the window opens, so it runs slightly ahead of the window's own time;
    // the extra 50 ms in the wait make up for that.
    QElapsedTimer clock;
    clock.start();
    WindowFps *fps = C64::fps();
    for (int i = 0; i < 9; ++i)
        c.stage.tick();
    EXPECT_EQ(fps->text(), QStringLiteral("Frame/Second: "));
    ASSERT_TRUE(testsupport::waitUntil([&] { return clock.elapsed() > WindowFps::CHECKPOINT_MS + 50; }, 10000));
    // The time has passed but no frame has come, and the text is renewed only on a frame.
    EXPECT_EQ(fps->text(), QStringLiteral("Frame/Second: "));
    // Ten frames in the checkpoint of two seconds: five a second.
    c.stage.tick();
    EXPECT_EQ(fps->text(), QStringLiteral("Frame/Second: 5"));
}

TEST(C64Test, TheMemoryWindowShowsTheProcessMemoryInKilobytes)
{
    Console c;
    WindowMem *mem = C64::mem();
    // The pattern is anchored at both ends, so a stray character around the figure fails the test.
    const auto m = QRegularExpression(QStringLiteral("^Memory used: (\\d+)Kb$")).match(mem->text());
    ASSERT_TRUE(m.hasMatch()) << mem->text().toStdString();
    EXPECT_GT(m.captured(1).toLongLong(), 1024);
    // Bytes are cut down to whole kilobytes: 11263 / 1024 is just under 11 and shows as 10.
    EXPECT_EQ(WindowMem::memoryLine(10 * 1024 + 1023), QStringLiteral("Memory used: 10Kb"));
}

TEST(C64Test, BeforeInitTheConsoleOnlyWritesTheErrorLine)
{
    {
        Console gone; // the console of a surface that no longer exists
    }
    LogCapture log;
    C64::trace(QStringLiteral("x"));
    // Without a surface no window can be made. The callers get null, and each of the three calls
    // writes the same line.
    EXPECT_EQ(C64::mem(), nullptr);
    EXPECT_EQ(C64::fps(), nullptr);
    const QString line = QStringLiteral("*ERRORE* ") + C64::NOT_INITIALISED;
    EXPECT_EQ(log.lines, (QStringList{line, line, line}));
}

TEST(C64Test, CstringGivesEachKindOfValueItsText)
{
    QObject record;
    // The record holds a pointer to itself, so following properties without a check would never
    // end.
    record.setProperty("me", QVariant::fromValue(&record));
    QObject outer;
    outer.setProperty("inner", QVariant::fromValue(&record));
    QDomDocument doc;
    doc.setContent(QStringLiteral("<a n=\"1\">x</a>"));
    // Text, functions and numbers come out bare and a list gets a prefix, while null and booleans
    // stand between arrows and end with a line break. Maps and objects add one name=value line per
    // entry. The nested record therefore ends in two breaks, one of its own and one closing the
    // line of the property that holds it.
    const QList<std::pair<QVariant, QString>> cases{
        {QStringLiteral("testo"), "testo"},
        {QVariant::fromValue(C64::Function([] {})), "function"},
        {42, "42"},
        {2.5, "2.5"},
        {QVariantList{1, QStringLiteral("a"), true}, "(Array)1,a,true"},
        {QVariant(), "-->null<--\n"},
        {true, "-->true<--\n"},
        {QVariantMap{{"a", 1}, {"b", QStringLiteral("x")}}, "-->[object Object]<--\na=1\nb=x\n"},
        {QVariant::fromValue(doc.documentElement()), "<a n=\"1\">x</a>\n"},
        // A record that holds itself, directly or further down, ends there.
        {QVariant::fromValue(&record), "-->[object QObject]<--\nme=(riferimento circolare)\n"},
        {QVariant::fromValue(&outer),
         "-->[object QObject]<--\ninner=-->[object QObject]<--\nme=(riferimento circolare)\n\n"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(C64::cstring(value), text) << text.toStdString();
}

TEST(C64Test, TheBoardPrintsItselfAndIsEmptyAtStart)
{
    Console c;
    BlackBoard board;
    EXPECT_EQ(board.toString(), QString(""));
    board.set(QStringLiteral("a"), 1);
    board.set(QStringLiteral("b"), QStringLiteral("x"));
    EXPECT_EQ(board.toString(), QStringLiteral("a=1\nb=x\n"));
    LogCapture log;
    board.print();
    // Printing adds the heading for an object, which toString leaves out, and goes to a new trace
    // window as well as to the log.
    EXPECT_EQ(traceText(c.windows().last()), QStringLiteral("-->[object Object]<--\na=1\nb=x\n"));
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("-->[object Object]<--\na=1\nb=x\n")});
    board.clear();
    EXPECT_TRUE(board.getBoard().isEmpty());
}

TEST(C64Test, XmlHelpersReadValuesAndContentDocuments)
{
    QDomDocument values;
    values.setContent(QStringLiteral("<v><n>12</n><r>1.5</r><e>1e3</e><m>-2E2</m><s>1e-3</s><p>+7</p><h>.5</h>"
                                     "<f>1.5e3</f><t>ciao</t><deep><x>1</x></deep></v>"));
    // Numeric without a full stop is an integer, exponent or not.
    EXPECT_EQ(C64::xmlValues(values.documentElement()),
              (QVariantMap{{"n", qint64(12)}, {"r", 1.5}, {"e", qint64(1000)}, {"m", qint64(-200)}, {"s", qint64(0)},
                           {"p", qint64(7)}, {"h", 0.5}, {"f", 1500.0}, {"t", "ciao"}}));
    // Given a node list, the helper reads the children of the element found, so deep now yields
    // its x.
    EXPECT_EQ(C64::xmlValues(values.elementsByTagName(QStringLiteral("deep"))), (QVariantMap{{"x", qint64(1)}}));

    QDomDocument doc;
    // Covers both ways of writing an entry, as attributes and as child elements. A value with a
    // bar becomes a list, a row with a binding other than xml is passed over, and a rowSet becomes
    // a list of maps in document order.
    doc.setContent(QStringLiteral(
        "<doc><head><title>Album</title><tags>a|b</tags></head><content>"
        "<dataRow name=\"one\" binding=\"xml\"><fields><entry key=\"k\" value=\"v\"/></fields></dataRow>"
        "<dataRow name=\"skipped\" binding=\"json\"><fields><entry key=\"k\" value=\"v\"/></fields></dataRow>"
        "<rowSet name=\"set\" binding=\"xml\"><rows>"
        "<dataRow><fields><entry key=\"a\" value=\"1\"/></fields></dataRow>"
        "<dataRow><fields><entry><key>b</key><value>x|y</value></entry></fields></dataRow>"
        "</rows></rowSet></content></doc>"));
    const QVariantMap parsed = C64::parseDataXml(doc);
    EXPECT_EQ(parsed, (QVariantMap{
                          {"one", QVariantMap{{"k", "v"}}},
                          {"set", QVariantList{QVariantMap{{"a", "1"}}, QVariantMap{{"b", QVariantList{"x", "y"}}}}},
                          {"head", QVariantMap{{"title", "Album"}, {"tags", QVariantList{"a", "b"}}}},
                      }));

    // Opened only now because debugDataXml traces through the console, while the helpers above
    // work without one.
    Console c;
    LogCapture log;
    C64::debugDataXml(QVariantMap{{"one", QVariantMap{{"k", "v"}}}});
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("one:\n-->[object Object]<--\nk=v\n")});
}

TEST(C64Test, AWindowsShadowLetsPressesThroughToWhatLiesUnderIt)
{
    Console c;
    auto *under = new platform::DisplayContainer;
    under->graphics().beginFill(0xFFFFFF);
    under->graphics().drawRect(0, 0, 1080, 1920);
    // Index 0 places it below the console's container, so it is hit only where no window takes the
    // pointer.
    c.stage.addChildAt(under, 0);
    C64::trace(QStringLiteral("x"));
    C64::mem();
    C64::fps();
    qreal top = 0;
    for (Window *w : c.windows()) {
        SCOPED_TRACE(w->titolo().toStdString());
        // The cascade would overlap the windows, and the shadow point of one could then fall on
        // another.
        w->setPosition(0, top); // apart from the others
        top += 600;
        // Right of the window and below it, the shadow alone.
        const QPointF shadowOnly = w->localToGlobal(QPointF(w->winWidth() + 5, w->winHeight() + 5));
        // Five pixels past the lower right corner is outside the window but within what it draws,
        // and the pointer must go through to the clip below.
        EXPECT_EQ(c.stage.pointerTarget(shadowOnly), under);
        c.stage.pointerDown(shadowOnly);
        c.stage.pointerUp(shadowOnly);
        // The press on the shadow must not have closed the window either.
        EXPECT_NE(C64::container()->childIndex(w), -1);
        // The counterpart, just inside the lower edge: here the window does catch the pointer, so
        // the check above does not pass merely because windows are never hit.
        EXPECT_NE(c.stage.pointerTarget(w->localToGlobal(QPointF(5, w->winHeight() - 5))), under);
    }
}
