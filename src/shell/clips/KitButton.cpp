/*
 * Builds three stacked drawings of the button and shows one at a time, chosen by the pointer
 * events. The button itself carries an invisible square that takes the pointer, so its clickable
 * area doesn't depend on the symbol's shape.
 */
#include "clips/KitButton.h"

#include "platform/display/Shape.h"
#include "platform/events/MouseEvent.h"

using platform::MouseEvent;

namespace {
constexpr quint32 FACE[3] = {0x3A3A3A, 0x5A5A5A, 0x1A1A1A};
// Per look: up, over, down.
constexpr quint32 INK_ON_FACE[3] = {0xE0E0E0, 0xFFFFFF, 0xFFCC00};
constexpr quint32 INK_BARE[3] = {0x20303C, 0x3C6E8F, 0xC08000};
} // namespace

KitButton::KitButton(qreal size, const Symbol &symbol, Style style, QObject *parent) : DisplayContainer(parent)
{
    // With the children closed to the pointer, events have the button itself as their target.
    setMouseChildren(false);
    setButtonMode(true);
    // The hit area: the whole square, drawn but not seen.
    graphics().beginFill(0, 0);
    graphics().drawRect(0, 0, size, size);
    graphics().endFill();
    // The index doubles as the value of Look, so the colour tables and the enum must keep the same
    // order.
    for (int i = 0; i < 3; ++i) {
        auto *look = new platform::Shape;
        const quint32 ink = style == Style::OnFace ? INK_ON_FACE[i] : INK_BARE[i];
        if (style == Style::OnFace) {
            look->graphics().lineStyle(1, ink);
            look->graphics().beginFill(FACE[i]);
            look->graphics().drawRect(0, 0, size, size);
            look->graphics().endFill();
        }
        // Drawn after the face so that the symbol lies on top of it.
        symbol(look->graphics(), size, ink);
        look->setVisible(i == 0);
        addChild(look);
        m_looks[i] = look;
    }
    addEventListener(MouseEvent::ROLL_OVER, this, [this](platform::Event &e) {
        m_over = true;
        // Coming back with the mouse button still held shows the pressed look again.
        show(static_cast<MouseEvent &>(e).buttonDown() ? Look::Down : Look::Over);
    });
    addEventListener(MouseEvent::ROLL_OUT, this, [this](platform::Event &) {
        m_over = false;
        show(Look::Up);
    });
    addEventListener(MouseEvent::MOUSE_DOWN, this, [this](platform::Event &) { show(Look::Down); });
    // m_over tells whether the release happened over the button.
    addEventListener(MouseEvent::MOUSE_UP, this, [this](platform::Event &) { show(m_over ? Look::Over : Look::Up); });
}

KitButton::~KitButton() = default;

void KitButton::show(Look look)
{
    m_look = look;
    for (int i = 0; i < 3; ++i)
        m_looks[i]->setVisible(i == int(look));
}
