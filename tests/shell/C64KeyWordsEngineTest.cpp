/*
 * The test types a key word as Qt key events into a text field of a real web page and checks that
 * the console opens its memory window while the field still receives the characters. Loading,
 * focus and script results all arrive asynchronously, so each stage is polled with a time limit
 * before the next begins. The order matters: page loaded, widget focused, field focused, then
 * keys.
 */
#include "C64.h"
#include "clips/BasicWindowsManager.h"
#include "clips/Window.h"
#include "support/LoopHelpers.h"
#include "support/TestPlatform.h"

#include "platform/display/Stage.h"
#include "platform/host/WindowHost.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewFactory.h"

#include <QApplication>
#include <QJsonValue>
#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace platform;

// A key word typed while the page in the web view has the focus reaches the
// console, and the page still gets the keys.
TEST(C64KeyWordsEngine, KeyWordsTypedIntoThePageOpenTheWindow)
{
    testsupport::TestPlatform platform;
    Stage stage(QSize(400, 300));
    WindowHost host(&stage);
    host.show();
    QApplication::setActiveWindow(&host);
    C64::init(&stage);

    std::unique_ptr<WebView> page = WebViewFactory::create(WebViewKind::Native, QRect(0, 0, 400, 300));
    bool loaded = false;
    // Registered before the load begins, so that the completion cannot be missed.
    page->addEventListener(WebView::COMPLETE, &host, [&](Event &) { loaded = true; });
    page->loadString(QStringLiteral("<html><body><input id='f' autofocus></body></html>"), QStringLiteral("text/html"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return loaded; }, 30000));
    QWidget *view = host.nativeParent()->findChild<QWidget *>();
    ASSERT_TRUE(view);
    view->setFocus();
    // The focus may go to a widget inside the view, so the test looks for a focused descendant and
    // not for the view itself.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return QApplication::focusWidget() && view->isAncestorOf(QApplication::focusWidget()); }, 10000));
    // The page's field has the page's focus before anything is typed.
    QString active;
    // The script's answer comes through a callback, so each round asks again and turns the loop
    // for 50 ms. Until the document has the focus the expression gives false, which does not
    // compare equal to "f".
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            page->evaluateJavaScript(QStringLiteral("document.getElementById('f').focus(); "
                                                    "document.hasFocus() && document.activeElement.id"),
                                     [&](const QJsonValue &v) { active = v.toString(); });
            testsupport::spinFor(50);
            return active == QLatin1String("f");
        },
        10000));

    for (QChar ch : QStringLiteral("_ramwin")) {
        // For these characters the upper-case code equals the Qt key code, while the text carries
        // the character as typed.
        QKeyEvent press(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        // The focused widget is looked up for each event, so the keys follow the focus if it
        // moves.
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(QApplication::focusWidget(), &release);
    }
    ASSERT_EQ(C64::wm()->aWindows().size(), 1);
    EXPECT_EQ(C64::wm()->aWindows().first()->getType(), BasicWindowsManager::WINDOW_MEM);

    QString typed;
    // The page handles the keys in its own time, so its field is read repeatedly until the whole
    // word is there.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            page->evaluateJavaScript(QStringLiteral("document.getElementById('f').value"),
                                     [&](const QJsonValue &v) { typed = v.toString(); });
            testsupport::spinFor(50);
            return typed == QLatin1String("_ramwin");
        },
        10000))
        << typed.toStdString();
    C64::closeMem();
}
