#pragma once

#include "platform/display/DisplayContainer.h"

#include <functional>

namespace platform {
class Graphics;
class Shape;
} // namespace platform

// A square button of the kit (debug windows, scroll bar arrows) with four
// looks: up, pointer over, pressed, and a hit area that covers the whole
// square. The symbol is drawn by a function into each look in that look's
// colour, light on a framed face or, bare, dark; the button sends the
// display tree's ordinary "click".
class KitButton : public platform::DisplayContainer {
    Q_OBJECT
public:
    using Symbol = std::function<void(platform::Graphics &g, qreal size, quint32 colour)>;

    enum class Style { OnFace, Bare };

    KitButton(qreal size, const Symbol &symbol, Style style = Style::OnFace, QObject *parent = nullptr);
    ~KitButton() override;

    enum class Look { Up, Over, Down };
    Look look() const { return m_look; }

private:
    void show(Look look);

    platform::Shape *m_looks[3];
    Look m_look = Look::Up;
    bool m_over = false;
};
