/*
 * Sends synthetic Qt key, mouse and wheel events to a WindowHost, to the widget it offers as
 * native parent and to widgets inside that, then compares what listeners on the Stage recorded.
 * Each test builds the Stage first and hands its address to the host, so on leaving the test the
 * host is destroyed before the stage it points to. sendEvent delivers before it returns, so
 * expectations can follow a sent event directly; resizing and changes to the layer above native
 * widgets are checked after processEvents has run. Painting is checked by grabbing the host into
 * an image and reading single pixels.
 */
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"
#include "platform/host/AboveNativesLayer.h"
#include "platform/host/WindowHost.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace platform;

namespace {
// The event goes straight to w whether or not w has the focus, so the caller decides which widget
// sees the key first. If w ignores it, Qt offers it to the parent widgets.
void sendKey(QWidget *w, QEvent::Type type, int key, const QString &text = {})
{
    QKeyEvent e(type, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &e);
}

// pos is in the target's own coordinates; the global position is worked out from it so that both
// agree.
void sendMouse(QWidget *target, QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::LeftButton)
{
    // The held buttons describe the state after the event, so a release reports none. A move names
    // no button as its cause but still reports the passed one as held, so the moves sent here look
    // like drags with the left button down.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, pos, target->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}
} // namespace

TEST(WindowHost, EscapeAndBackBecomeTheBackKeyOtherKeysKeepQtCodes)
{
    Stage stage(QSize(100, 80));
    WindowHost host(&stage);
    QObject owner;
    QList<std::pair<QString, int>> seen;
    uint charCode = 0;
    // One listener body serves both types and appends to one list, so the order between presses
    // and releases is checked too.
    for (const QString &type : {KeyboardEvent::KEY_DOWN, KeyboardEvent::KEY_UP}) {
        stage.addEventListener(type, &owner, [&](Event &e) {
            auto &k = static_cast<KeyboardEvent &>(e);
            seen.append({e.type(), k.keyCode()});
            if (k.keyCode() == Qt::Key_A)
                charCode = k.charCode();
        });
    }
    sendKey(&host, QEvent::KeyPress, Qt::Key_Escape);
    sendKey(&host, QEvent::KeyRelease, Qt::Key_Escape);
    sendKey(&host, QEvent::KeyPress, Qt::Key_Back);
    sendKey(&host, QEvent::KeyPress, Qt::Key_A, QStringLiteral("a"));
    // Qt's page-up code equals the back key's: it must not pass as one.
    sendKey(&host, QEvent::KeyPress, Qt::Key_PageUp);

    // Five events were sent and four are expected. Escape gives a down and an up, Back was only
    // pressed, A keeps its Qt code, and page-up leaves no entry.
    const QList<std::pair<QString, int>> expected{{KeyboardEvent::KEY_DOWN, Stage::BACK_KEY},
                                                  {KeyboardEvent::KEY_UP, Stage::BACK_KEY},
                                                  {KeyboardEvent::KEY_DOWN, Stage::BACK_KEY},
                                                  {KeyboardEvent::KEY_DOWN, int(Qt::Key_A)}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(charCode, uint('a'));

    // A focused native component does not swallow the back key, only the
    // keys it takes.
    seen.clear();
    auto *native = new QLineEdit(host.nativeParent());
    // The line edit has no use for Escape, so the key must still arrive at the stage. The letter
    // is taken by the line edit: it ends up in its text and adds nothing to the list.
    sendKey(native, QEvent::KeyPress, Qt::Key_Escape);
    sendKey(native, QEvent::KeyPress, Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(seen, (QList<std::pair<QString, int>>{{KeyboardEvent::KEY_DOWN, Stage::BACK_KEY}}));
    EXPECT_EQ(native->text(), QStringLiteral("b"));
    // Keys elsewhere in the application are not the stage's.
    QWidget elsewhere;
    // This widget has no parent and no tie to the host. A size still at 1 shows that the host does
    // not pick up keys sent to unrelated windows.
    sendKey(&elsewhere, QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_EQ(seen.size(), 1);
}

TEST(WindowHost, AReleaseCarriesTheCharacterTypedAtThePress)
{
    // A shifted key released after the shift comes back from the window
    // system as the unshifted key ("-" for "_"); the stage gets "_", in the
    // window itself and in a focused native component alike.
    Stage stage(QSize(100, 80));
    WindowHost host(&stage);
    host.show();
    // Keyboard focus takes effect only in the active window, so the host must be shown and
    // activated before the setFocus calls below can work.
    QApplication::setActiveWindow(&host);
    auto *native = new QLineEdit(host.nativeParent());
    native->show();
    QObject owner;
    QList<uint> released;
    stage.addEventListener(KeyboardEvent::KEY_UP, &owner,
                           [&](Event &e) { released.append(static_cast<KeyboardEvent &>(e).charCode()); });
    // The press and the release differ in key, modifiers and text. This scan code is what they
    // share, so it can tie a release to its press.
    const quint32 scanOfMinus = 20;
    auto typeUnderscore = [&](QWidget *target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Underscore, Qt::ShiftModifier, scanOfMinus, 0, 0, QStringLiteral("_"));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Minus, Qt::NoModifier, scanOfMinus, 0, 0, QStringLiteral("-"));
        QApplication::sendEvent(target, &release);
    };
    host.setFocus();
    typeUnderscore(&host);
    native->setFocus();
    // Without real focus on the line edit the next step would not test the focused case, so the
    // test stops here if the focus did not move.
    ASSERT_EQ(QApplication::focusWidget(), native);
    typeUnderscore(native);
    // A release whose press went unseen keeps its own character.
    QKeyEvent lone(QEvent::KeyRelease, Qt::Key_Minus, Qt::NoModifier, scanOfMinus, 0, 0, QStringLiteral("-"));
    // The same scan code was pressed and released just before. Getting '-' here shows that the
    // remembered '_' is used up by the first release and does not leak into a later one.
    QApplication::sendEvent(native, &lone);
    EXPECT_EQ(released, (QList<uint>{'_', '_', '-'}));
}

TEST(WindowHost, MouseOnTheNativeLayerReachesTheStageAndSetsTheHandCursor)
{
    Stage stage(QSize(100, 80));
    WindowHost host(&stage);
    auto *button = new DisplayContainer;
    button->graphics().beginFill(0xFF0000);
    // The square covers 10 to 40 on both axes, so (20, 20) used below lies on the button and (80,
    // 70) lies off it.
    button->graphics().drawRect(10, 10, 30, 30);
    button->setButtonMode(true);
    stage.addChild(button);
    QObject owner;
    QStringList seen;
    for (const QString &type : {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::CLICK})
        button->addEventListener(type, &owner, [&](Event &e) { seen.append(e.type()); });

    // The layer covers the painting; what it does not take falls through.
    QWidget *layer = host.nativeParent();
    ASSERT_EQ(layer->parentWidget(), &host);
    // The event is sent to the layer, yet the cursor is read from the host: the move has to pass
    // through the layer for the host to change its shape.
    sendMouse(layer, QEvent::MouseMove, QPointF(20, 20));
    EXPECT_EQ(host.cursor().shape(), Qt::PointingHandCursor);
    sendMouse(layer, QEvent::MouseButtonPress, QPointF(20, 20));
    // The release is one pixel away from the press but still on the button, and it must still
    // count as a click.
    sendMouse(layer, QEvent::MouseButtonRelease, QPointF(21, 20));
    EXPECT_EQ(seen, (QStringList{MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::CLICK}));

    sendMouse(layer, QEvent::MouseMove, QPointF(80, 70));
    EXPECT_EQ(host.cursor().shape(), Qt::ArrowCursor);

    // Wheel notches become lines; half notches add up.
    QList<int> deltas;
    button->addEventListener(MouseEvent::MOUSE_WHEEL, &owner,
                             [&](Event &e) { deltas.append(static_cast<MouseEvent &>(e).delta()); });
    // Angles are in eighths of a degree, and 120 is one notch of a common wheel. With three lines
    // per notch the expected deltas are 3, -6, 1 and 2: the first half notch rounds 1.5 down to 1,
    // and the remainder is carried into the second, so both halves add up to one notch.
    for (int eighths : {120, -240, 60, 60}) {
        QWheelEvent wheel(QPointF(20, 20), layer->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, eighths),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(layer, &wheel);
    }
    const int lines = QApplication::wheelScrollLines();
    EXPECT_EQ(deltas, (QList<int>{lines, -2 * lines, lines / 2, lines - lines / 2}));
}

TEST(WindowHost, ResizingTheWindowScalesTheWholePictureAndThePointer)
{
    Stage stage(QSize(100, 80));
    WindowHost host(&stage);
    // The window takes the stage's size at construction, so the picture starts unscaled.
    EXPECT_EQ(host.size(), QSize(100, 80));
    auto *box = new DisplayContainer;
    box->graphics().beginFill(0x00FF00);
    box->graphics().drawRect(0, 0, 100, 80);
    stage.addChild(box);
    QList<QPointF> downs;
    QObject owner;
    box->addEventListener(MouseEvent::MOUSE_DOWN, &owner, [&](Event &e) {
        auto &m = static_cast<MouseEvent &>(e);
        downs << QPointF(m.stageX(), m.stageY());
    });

    // Half the size and wider: the stage keeps its size and shows at half
    // scale, centred between black bands.
    host.resize(80, 40);
    host.show(); // resize events are delivered to shown widgets
    QApplication::processEvents();
    EXPECT_EQ(stage.fullScreenSize(), QSize(100, 80));
    EXPECT_EQ(host.nativeParent()->size(), QSize(80, 40));
    // The scale is the smaller of 80/100 and 40/80, so 0.5. The picture is then 50 by 40, and the
    // 30 spare columns are split into 15 on each side.
    EXPECT_EQ(host.nativeRect(QRectF(0, 0, 100, 80)), QRect(15, 0, 50, 40));
    EXPECT_DOUBLE_EQ(host.nativeScale(), 0.5);
    const QImage painted = host.grab().toImage();
    // The picture fills columns 15 to 64. Column 40 is inside it, while 5 and 75 fall in the left
    // and right bands.
    EXPECT_EQ(painted.pixel(40, 20), qRgb(0, 255, 0));
    EXPECT_EQ(painted.pixel(5, 20), qRgb(0, 0, 0));
    EXPECT_EQ(painted.pixel(75, 20), qRgb(0, 0, 0));

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(40, 20), host.mapToGlobal(QPointF(40, 20)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&host, &press);
    ASSERT_EQ(downs.size(), 1);
    // The way back removes the band first and then the scale: (40 - 15) / 0.5 = 50 and 20 / 0.5 =
    // 40.
    EXPECT_EQ(downs.first(), QPointF(50, 40));
}

TEST(WindowHost, PaintsTheStageOneToOne)
{
    Stage stage(QSize(40, 30));
    WindowHost host(&stage);
    auto *box = new DisplayContainer;
    box->graphics().beginFill(0x00FF00);
    box->graphics().drawRect(0, 0, 10, 10);
    stage.addChild(box);
    // grab renders the widget even though it was never shown, so this test needs no show or event
    // processing.
    QImage painted = host.grab().toImage();
    ASSERT_EQ(painted.size(), QSize(40, 30));
    EXPECT_EQ(painted.pixel(5, 5), qRgb(0, 255, 0));
    EXPECT_EQ(painted.pixel(20, 20), qRgb(0, 0, 0));

    // The box now covers columns 20 to 29 and rows 15 to 24. The second grab must paint it there
    // and leave its old place black again.
    box->setPosition(20, 15);
    painted = host.grab().toImage();
    EXPECT_EQ(painted.pixel(25, 20), qRgb(0, 255, 0));
    EXPECT_EQ(painted.pixel(5, 5), qRgb(0, 0, 0));
}

// The stage's child shown above native components is painted over them and
// takes the pointer only where it has something.
TEST(WindowHost, TheLayerAboveNativesCoversOnlyItsChildrenAndFeedsTheStage)
{
    Stage stage(QSize(100, 80));
    WindowHost host(&stage);
    auto *native = new QLineEdit(host.nativeParent());
    // The line edit fills the whole window, so wherever the upper layer is absent or lets input
    // through, childAt finds the line edit.
    native->setGeometry(host.rect());
    native->show();
    auto *console = new DisplayContainer;
    auto *box = new DisplayContainer;
    box->graphics().beginFill(0x0000FF);
    box->graphics().drawRect(0, 0, 20, 20);
    box->setPosition(10, 10);
    console->addChild(box);
    // A shadow: a shape of a container that takes no input is shown, but
    // presses on it reach the native component.
    auto *window = new DisplayContainer;
    window->setMouseEnabled(false);
    auto *shadow = new Shape;
    shadow->graphics().beginFill(0x00FF00);
    shadow->graphics().drawRect(40, 10, 20, 20);
    window->addChild(shadow);
    console->addChild(window);
    stage.addChild(console);
    stage.setAboveNatives(console);
    // The layer is looked up only after the pending events have run, which gives the host the
    // chance to bring it up to date with the stage.
    QApplication::processEvents();

    auto *layer = host.findChild<AboveNativesLayer *>();
    ASSERT_TRUE(layer);
    // The two regions differ by the shadow. It has to be in the covered region to be painted, and
    // must stay out of the input region so that (45, 15) still belongs to the line edit.
    EXPECT_EQ(layer->coveredRegion(), QRegion(10, 10, 20, 20) + QRegion(40, 10, 20, 20));
    EXPECT_EQ(layer->inputRegion(), QRegion(10, 10, 20, 20));
    EXPECT_EQ(host.childAt(QPoint(15, 15)), layer);
    EXPECT_EQ(host.childAt(QPoint(45, 15)), native);
    EXPECT_EQ(host.childAt(QPoint(60, 60)), native);
    const QImage painted = host.grab().toImage();
    EXPECT_EQ(painted.pixel(15, 15), qRgb(0, 0, 255));
    EXPECT_EQ(painted.pixel(45, 15), qRgb(0, 255, 0));
    EXPECT_NE(painted.pixel(60, 60), qRgb(0, 0, 255));
    // Hiding the shadow's container leaves the box as the one visible child, which is why the
    // region expected after the move is a single square.
    window->setVisible(false);

    QObject owner;
    int presses = 0;
    box->addEventListener(MouseEvent::MOUSE_DOWN, &owner, [&](Event &) { ++presses; });
    sendMouse(layer, QEvent::MouseButtonPress, QPointF(15, 15));
    sendMouse(layer, QEvent::MouseButtonRelease, QPointF(15, 15));
    EXPECT_EQ(presses, 1);

    // Moved away, the covered area follows; with nothing left, no layer.
    box->setPosition(50, 40);
    QApplication::processEvents();
    EXPECT_EQ(layer->coveredRegion(), QRegion(50, 40, 20, 20));
    EXPECT_EQ(host.childAt(QPoint(55, 45)), layer);
    box->setVisible(false);
    QApplication::processEvents();
    // The layer is hidden and not deleted, so the pointer found earlier can still be asked here.
    EXPECT_FALSE(layer->isVisible());
}
