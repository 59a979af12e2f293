#pragma once

#include "platform/display/GlowFilter.h"
#include "platform/display/MovieClip.h"
#include "platform/events/EventDispatcher.h"

#include <QPointer>
#include <QString>

#include <optional>

namespace platform {
class Bitmap;
class DisplayObject;
class MouseEvent;
} // namespace platform

// A four-state button over a clip whose frames "_up", "_over", "_down" and
// "_disabled" show its states; missing frames are stood in for by a glow
// while pressed and a lower opacity while disabled. On touch devices it
// answers the tap rather than the click. The wrapper lives as long as its
// clip and is attached to it (property "tbwrp"); listeners subscribe to the
// wrapper's "click".
class QuarnButton : public platform::EventDispatcher {
    Q_OBJECT
public:
    // Flags, combined with |.
    static constexpr int FORCE_TOUCH = 1;       // treat the device as a touch device
    static constexpr int DEFAULT_DOWN = 2;      // glow while pressed without a "_down" frame
    static constexpr int DEFAULT_DISABLED = 4;  // half opacity while disabled without a "_disabled" frame
    static constexpr int DISABLE_FULLTOUCH = 8; // on touch devices, the ordinary click and live filters
    static constexpr int DEFAULT_FLAGS = DEFAULT_DOWN | DEFAULT_DISABLED;

    static inline const QString CLICK = QStringLiteral("click");
    static inline const char *WRAPPER_PROPERTY = "tbwrp";

    // Attaches itself to `clip` (owned by it), reads its labels and starts
    // enabled.
    explicit QuarnButton(platform::MovieClip *clip, int flags = DEFAULT_FLAGS);
    ~QuarnButton() override;

    // The wrapper attached to `clip`, or null.
    static QuarnButton *wrapperOf(const platform::DisplayObject *clip);

    platform::MovieClip *clip() const { return _clip; }
    QString name() const;
    qreal disabledAlpha() const { return m_disabledAlpha; }
    void setDisabledAlpha(qreal alpha);
    const std::optional<platform::GlowFilter> &downFilter() const { return m_downFilter; }
    void setDownFilter(std::optional<platform::GlowFilter> filter);

    bool enabled() const;
    void setEnabled(bool on);
    bool visible() const;
    void setVisible(bool on);

    bool isTouch() const { return _isTouch; }

private:
    void onOver(platform::MouseEvent &e);
    void onOut(platform::MouseEvent &e);
    void onDown(platform::MouseEvent &e);
    void onUp(platform::MouseEvent &e);
    void onClick(platform::MouseEvent &e);
    void unsubscribe();
    void repaint();
    void setFilter(const std::optional<platform::GlowFilter> &filter);
    void removePhantom();

    QPointer<platform::MovieClip> _clip;
    bool m_hasUp = false, m_hasOver = false, m_hasDown = false, m_hasDisabled = false;
    bool _isTouch = false;
    bool _disableFullTouch = false;
    std::optional<platform::GlowFilter> m_downFilter;
    qreal m_disabledAlpha = 1;
    bool _statusOver = false;
    bool _statusDown = false;
    QPointer<platform::Bitmap> _panthom;
};
