#pragma once

#include <QObject>
#include <QPointer>

#include "clips/Scrollbar.h"

namespace platform {
class Event;
} // namespace platform

// The common base of the scrollers, which tie a Scrollbar's position to
// what they move. reInit re-measures after the content changed and can
// serve as an event listener; here it does nothing.
class Scroller : public QObject {
    Q_OBJECT
public:
    explicit Scroller(Scrollbar *sb, QObject *parent = nullptr);
    ~Scroller() override;

    virtual void reInit(platform::Event *event = nullptr);
    // Moves the content to a percentage and the thumb with it.
    virtual void setPercentScroll(double nPerc);
    // Stops listening.
    virtual void destroy();

    Scrollbar *scrollbar() const { return m_sb; }
    // The last percentage applied.
    double contentPercentPosition = 0;

protected:
    QPointer<Scrollbar> m_sb;
};
