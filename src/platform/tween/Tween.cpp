/*
 * Collects tracks first; start() then turns each one into a Qt animation inside a single parallel
 * group, whose value changes are written to the display object. The group's existence marks the
 * tween as started: from then on to() adds nothing and another start() does nothing, so a tween
 * runs once. Targets are held by QPointer and checked before use.
 */
#include "platform/tween/Tween.h"

#include "platform/display/DisplayObject.h"

#include <QEasingCurve>
#include <QParallelAnimationGroup>
#include <QVariantAnimation>

namespace platform {

// A negative duration becomes 0, which also keeps the range that seek() clamps to valid.
Tween::Tween(int durationMs, Easing easing, QObject *parent)
    : QObject(parent), m_duration(std::max(0, durationMs)), m_easing(easing)
{
}

Tween::~Tween() = default;

Tween &Tween::to(DisplayObject *target, Property property, qreal end)
{
    if (target && !m_group)
        m_tracks.append(Track{target, property, end});
    return *this;
}

void Tween::onComplete(std::function<void()> done)
{
    m_done = std::move(done);
}

void Tween::start()
{
    if (m_group)
        return;
    m_group = new QParallelAnimationGroup(this);
    const QEasingCurve curve(m_easing == Easing::QuadOut ? QEasingCurve::OutQuad : QEasingCurve::Linear);
    for (const Track &track : std::as_const(m_tracks)) {
        if (!track.target)
            continue;
        auto *animation = new QVariantAnimation(m_group);
        animation->setDuration(m_duration);
        animation->setEasingCurve(curve);
        animation->setStartValue(read(track.target, track.property));
        animation->setEndValue(track.end);
        // The handler keeps its own QPointer, so a target destroyed midway only ends its own
        // writes while the other tracks go on.
        const QPointer<DisplayObject> target = track.target;
        const Property property = track.property;
        connect(animation, &QVariantAnimation::valueChanged, this, [target, property](const QVariant &value) {
            if (target)
                write(target, property, value.toReal());
        });
        m_group->addAnimation(animation);
    }
    // Connected before the group starts, since one with no duration or no tracks left can finish
    // inside start().
    connect(m_group, &QAbstractAnimation::finished, this, [this] {
        // A copy: the completion may drop this tween.
        if (const std::function<void()> done = m_done)
            done();
    });
    m_group->start();
}

void Tween::stop()
{
    if (m_group && m_group->state() != QAbstractAnimation::Stopped) {
        // Stopped without the completion.
        m_group->disconnect(this);
        m_group->stop();
    }
    // Also reached when nothing runs: after a stop() before start(), the tracks remain but will
    // run without the completion.
    m_done = nullptr;
}

bool Tween::isRunning() const
{
    return m_group && m_group->state() == QAbstractAnimation::Running;
}

void Tween::seek(int ms)
{
    // With a duration of 300, seek(500) goes to 300 and so finishes the group. Before start() or
    // after the end, it does nothing.
    if (m_group && m_group->state() != QAbstractAnimation::Stopped)
        m_group->setCurrentTime(std::clamp(ms, 0, m_duration));
}

qreal Tween::read(const DisplayObject *target, Property property)
{
    switch (property) {
    case Property::X:
        return target->x();
    case Property::Y:
        return target->y();
    case Property::ScaleX:
        return target->scaleX();
    case Property::ScaleY:
        return target->scaleY();
    case Property::Alpha:
        return target->alpha();
    }
    return 0;
}

void Tween::write(DisplayObject *target, Property property, qreal value)
{
    switch (property) {
    case Property::X:
        target->setX(value);
        break;
    case Property::Y:
        target->setY(value);
        break;
    case Property::ScaleX:
        target->setScaleX(value);
        break;
    case Property::ScaleY:
        target->setScaleY(value);
        break;
    case Property::Alpha:
        target->setAlpha(value);
        break;
    }
}

} // namespace platform

#include "moc_Tween.cpp"
