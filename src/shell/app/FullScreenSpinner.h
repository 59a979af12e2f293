#pragma once

#include "platform/display/DisplayContainer.h"

namespace platform {
class MovieClip;
class TextField;
} // namespace platform

// The busy layer over the whole design canvas, placed at its centre: a
// dimming backdrop, a clear backdrop that only blocks input, and the spinner
// animation. show 1: dimmed, blocked, animated; 0: nothing; -1: blocked
// without dimming (a transition runs); ERROR: dimmed, blocked and a message
// in place of the animation (the page cannot be shown). Other values change
// nothing.
class FullScreenSpinner : public platform::DisplayContainer {
    Q_OBJECT
public:
    // -1 as `defaultShow` shows nothing; any other value goes through show.
    static constexpr int ERROR = 2;
    static inline const QString ERROR_TEXT = QStringLiteral("Impossibile mostrare l'app. Riavviala.");

    explicit FullScreenSpinner(int defaultShow = -1, QObject *parent = nullptr);
    ~FullScreenSpinner() override;

    void setShow(int value);
    // A thin bar under the animation filled to `ratio` (0 to 1), shown while
    // the animation shows; a negative ratio hides it.
    void setProgress(double ratio);

    platform::DisplayContainer *dimmingBackdrop() const { return m_dim; }
    platform::DisplayContainer *clearBackdrop() const { return m_clear; }
    platform::MovieClip *animation() const { return m_animation; }
    platform::TextField *errorMessage() const { return m_error; }

private:
    platform::DisplayContainer *m_dim;
    platform::DisplayContainer *m_clear;
    platform::MovieClip *m_animation;
    platform::DisplayContainer *m_progress;
    platform::DisplayContainer *m_progressFill;
    platform::TextField *m_error;
};
