/*
 * Draws a square button three times, once per state, and keeps the drawings as children of which
 * one is visible. The mouse listeners choose the state and hand it to show(), which flips
 * visibility and redraws nothing. m_over remembers whether the pointer is inside, so a release can
 * pick between the over and up looks.
 */
#include "clips/WindowButton.h"

#include "platform/display/Shape.h"
#include "platform/events/MouseEvent.h"

using platform::MouseEvent;

namespace {
// Indexed by the int value of Look, like INK and m_looks, so the order must match that enum.
constexpr quint32 FACE[3] = {0x3A3A3A, 0x5A5A5A, 0x1A1A1A};
constexpr quint32 INK[3] = {0xE0E0E0, 0xFFFFFF, 0xFFCC00};
} // namespace

WindowButton::WindowButton(qreal size, const Symbol &symbol, QObject *parent) : DisplayContainer(parent)
{
    setMouseChildren(false);
    setButtonMode(true);
    // The hit area: the whole square, drawn but not seen.
    graphics().beginFill(0, 0);
    graphics().drawRect(0, 0, size, size);
    graphics().endFill();
    for (int i = 0; i < 3; ++i) {
        auto *look = new platform::Shape;
        look->graphics().lineStyle(1, INK[i]);
        look->graphics().beginFill(FACE[i]);
        look->graphics().drawRect(0, 0, size, size);
        look->graphics().endFill();
        symbol(look->graphics(), size, INK[i]);
        look->setVisible(i == 0);
        addChild(look);
        m_looks[i] = look;
    }
    addEventListener(MouseEvent::ROLL_OVER, this, [this](platform::Event &e) {
        m_over = true;
        // A pointer that comes back with the button still held goes straight to the pressed look.
        show(static_cast<MouseEvent &>(e).buttonDown() ? Look::Down : Look::Over);
    });
    addEventListener(MouseEvent::ROLL_OUT, this, [this](platform::Event &) {
        m_over = false;
        show(Look::Up);
    });
    addEventListener(MouseEvent::MOUSE_DOWN, this, [this](platform::Event &) { show(Look::Down); });
    addEventListener(MouseEvent::MOUSE_UP, this, [this](platform::Event &) { show(m_over ? Look::Over : Look::Up); });
}

WindowButton::~WindowButton() = default;

void WindowButton::show(Look look)
{
    m_look = look;
    for (int i = 0; i < 3; ++i)
        m_looks[i]->setVisible(i == int(look));
}
