#pragma once

#include "platform/display/DisplayContainer.h"

#include <QPointer>
#include <QRectF>

#include <functional>

// A panel that blocks input over the application area while something
// loads, with one exchangeable animation centred on it. The animation is
// any display object; one that implements LoadingClip also shows the text.
class LoadingPanel : public platform::DisplayContainer {
    Q_OBJECT
public:
    // `area` gives the rectangle the panel covers (the canvas's
    // application area).
    explicit LoadingPanel(std::function<QRectF()> area, QObject *parent = nullptr);

    platform::DisplayObject *Clip() const { return m_clip; }
    // Replaces the animation (the panel owns it; the old one is destroyed),
    // centres it and gives it the panel's visibility. Null for none.
    void setClip(platform::DisplayObject *clip);
    // The animation's text; "" for a null text.
    void setText(const QString &text);
    // Sets the text; when showing, covers the area with a transparent fill
    // that blocks input; centres the animation, visible only with
    // `showAnimation`; the panel is visible exactly when `show`.
    void Show(bool show, bool showAnimation = true, const QString &text = QString());

private:
    void centreClip();

    std::function<QRectF()> m_area;
    QPointer<platform::DisplayObject> m_clip;
};
