#pragma once

#include "platform/display/DisplayContainer.h"

#include "clips/KitButton.h"

namespace platform {
class TextField;
} // namespace platform

// A debug window: a drop shadow, a background, a title bar to drag it by
// with the title and the close button, and a content container clipped to
// the area under the title bar. The window itself takes no pointer input;
// its parts do. A kind sets its size and type and then builds the window.
class Window : public platform::DisplayContainer {
    Q_OBJECT
public:
    static constexpr int DEFAULT_WIDTH = 600;
    static constexpr int DEFAULT_HEIGHT = 400;
    static inline const QString TITLE_FONT = QStringLiteral("Courier New");
    static constexpr int TITLE_FONT_SIZE = 32;
    // The colours of the window's parts.
    static constexpr quint32 BACKGROUND_COLOUR = 0xF4F1E8;
    static constexpr quint32 TITLE_BAR_COLOUR = 0x20303C;
    static constexpr quint32 TITLE_COLOUR = 0xFFFFFF;
    static constexpr quint32 TEXT_COLOUR = 0x101010;

    Window(const QString &sTitolo, int id, QObject *parent = nullptr);
    ~Window() override;

    // Before building only.
    void setWidth(qreal width);
    void setHeight(qreal height);
    // The height as that of the area under the title bar, which the window
    // grows by the bar's height when built (small windows keep room for
    // their text under the title's large font).
    void setHeightUnderTitle(qreal height);
    qreal winWidth() const { return m_winWidth; }
    qreal winHeight() const { return m_winHeight; }

    QString titolo() const { return m_titolo; }
    int getType() const { return m_windowType; }
    void setType(int type) { m_windowType = type; }
    int getId() const { return m_id; }

    // The title bar.
    platform::DisplayContainer *getDragArea() const { return m_mcTitolo; }
    platform::DisplayContainer *getAreaSfondo() { return this; }
    KitButton *getButtonChiudi() const { return m_btnChiudi; }
    // Detaches the close button and the clipping; runs when the window
    // leaves the display tree.
    void destroy();

protected:
    // Draws the parts, in order: shadow, background, title bar with title
    // and close button, clipped content container.
    void build();
    // A button of the title bar's look, for the title bar's right end.
    KitButton *makeTitleButton(const KitButton::Symbol &symbol);
    // A body text field in the content container: 20 pixels narrower and
    // 10 lower than the clipped area, at (5, 5), wrapped, several lines.
    platform::TextField *addBodyText(int fontSize);

    platform::DisplayContainer *mcContent() const { return m_mcContent; }
    platform::DisplayContainer *mcTitolo() const { return m_mcTitolo; }
    platform::TextField *txtTitolo() const { return m_txtTitolo; }
    qreal contentWidth() const { return m_winWidth; }
    qreal contentHeight() const;
    // The x of the next button added to the title bar from the right.
    qreal nextButtonX() const { return m_nextButtonX; }

private:
    void onClose(platform::Event &e);

    QString m_titolo;
    int m_id;
    int m_windowType = -1;
    qreal m_winWidth = DEFAULT_WIDTH;
    qreal m_winHeight = DEFAULT_HEIGHT;
    bool m_heightUnderTitle = false;
    QString m_titleFontType = TITLE_FONT;
    int m_titleFontSize = TITLE_FONT_SIZE;
    platform::DisplayContainer *m_mcTitolo = nullptr;
    platform::TextField *m_txtTitolo = nullptr;
    platform::DisplayContainer *m_mcContent = nullptr;
    platform::DisplayContainer *m_mcMaskContent = nullptr;
    KitButton *m_btnChiudi = nullptr;
    qreal m_nextButtonX = 0;
};
