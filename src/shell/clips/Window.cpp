/*
 * Assembles a window from stacked display parts, all sized from the measured height of its title.
 * Size setters merely store values, so they have to come before the build, and body text and extra
 * title buttons have to come after it. Closing is announced as an event and left to listeners,
 * while leaving the stage triggers the teardown.
 */
#include "clips/Window.h"

#include "clips/KitButton.h"
#include "events/WindowEvent.h"

#include "platform/display/Shape.h"
#include "platform/display/TextField.h"
#include "platform/events/MouseEvent.h"

using platform::DisplayContainer;
using platform::TextField;

namespace {
// The gap between title-bar buttons, and between the last one and the end.
constexpr qreal BUTTON_GAP = 4;
} // namespace

Window::Window(const QString &sTitolo, int id, QObject *parent) : DisplayContainer(parent), m_titolo(sTitolo), m_id(id)
{
    setName(sTitolo);
    setMouseEnabled(false);
    addEventListener(REMOVED_FROM_STAGE, this, [this](platform::Event &) { destroy(); });
}

Window::~Window() = default;

void Window::setWidth(qreal width)
{
    m_winWidth = width;
}

// Whichever height setter is called last decides how the build reads the value.
void Window::setHeight(qreal height)
{
    m_winHeight = height;
    m_heightUnderTitle = false;
}

void Window::setHeightUnderTitle(qreal height)
{
    m_winHeight = height;
    m_heightUnderTitle = true;
}

// Before the build there is no title bar and this is the whole window height.
qreal Window::contentHeight() const
{
    return m_winHeight - (m_mcTitolo ? m_mcTitolo->y() + m_mcTitolo->height() : 0);
}

// Run it once: a second run would add every part again, and grow a height given under the title a
// second time.
void Window::build()
{
    // The title's size fixes the bar's, and may fix the window's height.
    m_txtTitolo = new TextField;
    m_txtTitolo->setName(QStringLiteral("txtTitolo"));
    m_txtTitolo->setFontFamily(m_titleFontType, QFont::TypeWriter);
    m_txtTitolo->setFontSize(m_titleFontSize);
    m_txtTitolo->setTextColor(TITLE_COLOUR);
    m_txtTitolo->setMultiline(true);
    m_txtTitolo->setWordWrap(true);
    m_txtTitolo->setAlign(TextField::Align::Center);
    // The width must be set before the height is read, since wrapping a long title adds lines.
    // Height 0 leaves the vertical size to the auto-sizing.
    m_txtTitolo->setFieldSize(m_winWidth - 5, 0);
    m_txtTitolo->setAutoSize(TextField::AutoSize::Left);
    m_txtTitolo->setText(m_titolo);
    m_txtTitolo->setPosition(5, 1);
    // The title is part of the bar: presses on it drag the window.
    m_txtTitolo->setMouseEnabled(false);
    // The field sits at y 1, so the 2 extra pixels leave one above and one below it.
    const qreal barHeight = m_txtTitolo->fieldHeight() + 2;
    // A height of 100 under a 42 pixel bar becomes 142, and the mask below comes back to 100.
    if (m_heightUnderTitle)
        m_winHeight += barHeight;

    // Children are added from back to front, so the shadow has to come first.
    auto *shadow = new platform::Shape;
    shadow->graphics().beginFill(0x000000, 1);
    shadow->graphics().drawRect(0, 0, m_winWidth, m_winHeight);
    shadow->setAlpha(0.5);
    shadow->setPosition(m_titleFontSize, m_titleFontSize);
    addChild(shadow);

    // The background takes the pointer, so that presses on the window do
    // not reach what lies under it.
    auto *background = new DisplayContainer;
    background->setName(QStringLiteral("mcSfondo"));
    background->graphics().lineStyle(1, TITLE_BAR_COLOUR);
    background->graphics().beginFill(BACKGROUND_COLOUR);
    background->graphics().drawRect(0, 0, m_winWidth, m_winHeight);
    addChild(background);

    m_mcTitolo = new DisplayContainer;
    m_mcTitolo->setName(QStringLiteral("mcTitolo"));
    m_mcTitolo->graphics().beginFill(TITLE_BAR_COLOUR);
    m_mcTitolo->graphics().drawRect(0, 0, m_winWidth, barHeight);
    m_mcTitolo->setButtonMode(true);
    m_mcTitolo->addChild(m_txtTitolo);
    addChild(m_mcTitolo);

    // Buttons are laid out leftwards from here, which puts the close button, made first, at the
    // far right.
    m_nextButtonX = m_winWidth - BUTTON_GAP;
    m_btnChiudi = makeTitleButton([](platform::Graphics &g, qreal size, quint32 colour) {
        const qreal m = size / 4;
        g.lineStyle(2, colour);
        g.moveTo(m, m);
        g.lineTo(size - m, size - m);
        g.moveTo(size - m, m);
        g.lineTo(m, size - m);
    });
    m_btnChiudi->setName(QStringLiteral("btnChiudi"));
    m_btnChiudi->addEventListener(platform::MouseEvent::CLICK, this, &Window::onClose);

    m_mcContent = new DisplayContainer;
    m_mcContent->setName(QStringLiteral("mcContent"));
    m_mcContent->setY(barHeight);
    addChild(m_mcContent);
    // The mask has the same parent and y as the content, so it covers exactly the area under the
    // bar.
    m_mcMaskContent = new DisplayContainer;
    m_mcMaskContent->setName(QStringLiteral("mcMaskContent"));
    m_mcMaskContent->graphics().beginFill(0, 1);
    m_mcMaskContent->graphics().drawRect(0, 0, m_winWidth, m_winHeight - barHeight);
    m_mcMaskContent->setY(barHeight);
    addChild(m_mcMaskContent);
    m_mcContent->setMask(m_mcMaskContent);
}

// Needs the title field and bar in place. With a width of 600 and a 40 pixel field, the size is
// 36: the first button goes to x 560 and the next one must end at 556.
KitButton *Window::makeTitleButton(const KitButton::Symbol &symbol)
{
    const qreal size = std::max<qreal>(1, m_txtTitolo->fieldHeight() - 4);
    auto *button = new KitButton(size, symbol);
    m_nextButtonX -= size;
    button->setPosition(m_nextButtonX, (m_mcTitolo->height() - size) / 2);
    m_nextButtonX -= BUTTON_GAP;
    m_mcTitolo->addChild(button);
    return button;
}

TextField *Window::addBodyText(int fontSize)
{
    auto *text = new TextField;
    text->setFontFamily(TITLE_FONT, QFont::TypeWriter);
    text->setFontSize(fontSize);
    text->setTextColor(TEXT_COLOUR);
    text->setMultiline(true);
    text->setWordWrap(true);
    // At (5, 5) this leaves 15 pixels free on the right and 5 at the bottom.
    text->setFieldSize(contentWidth() - 20, contentHeight() - 10);
    text->setPosition(5, 5);
    m_mcContent->addChild(text);
    return text;
}

void Window::onClose(platform::Event &)
{
    WindowEvent e(WindowEvent::CLOSE_WINDOW);
    dispatchEvent(e);
}

// The checks let it run on a window that was never built.
void Window::destroy()
{
    if (m_btnChiudi)
        m_btnChiudi->removeEventListener(platform::MouseEvent::CLICK, this, &Window::onClose);
    if (m_mcContent)
        m_mcContent->setMask(nullptr);
}
