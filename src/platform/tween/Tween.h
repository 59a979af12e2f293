#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QParallelAnimationGroup;

namespace platform {

class DisplayObject;

// Animates display properties, several targets and properties together,
// over one duration and easing, on Qt's animation framework. Each property
// runs from its value at start() to its end value. A target destroyed on
// the way is left out.
class Tween : public QObject {
    Q_OBJECT
public:
    enum class Easing { Linear, QuadOut };
    enum class Property { X, Y, ScaleX, ScaleY, Alpha };

    explicit Tween(int durationMs, Easing easing = Easing::Linear, QObject *parent = nullptr);
    ~Tween() override;

    // Adds an animation of `property` of `target` to `end`; before start().
    Tween &to(DisplayObject *target, Property property, qreal end);
    // Called once, when every property has reached its end. The tween must
    // not be deleted from inside it (deleteLater() is fine).
    void onComplete(std::function<void()> done);

    void start();
    // Stops where it is, without the completion.
    void stop();
    bool isRunning() const;
    // Moves every property to its value `ms` into the tween (a timeline's
    // seek); reaching the end completes it.
    void seek(int ms);

private:
    struct Track {
        QPointer<DisplayObject> target;
        Property property;
        qreal end;
    };

    static qreal read(const DisplayObject *target, Property property);
    static void write(DisplayObject *target, Property property, qreal value);

    int m_duration;
    Easing m_easing;
    QList<Track> m_tracks;
    QParallelAnimationGroup *m_group = nullptr;
    std::function<void()> m_done;
};

} // namespace platform
