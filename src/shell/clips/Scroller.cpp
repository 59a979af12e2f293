/*
 * Holds the bar, while re-measuring, positioning and teardown do nothing until a subclass
 * overrides them.
 */
#include "clips/Scroller.h"

#include "clips/Scrollbar.h"

Scroller::Scroller(Scrollbar *sb, QObject *parent) : QObject(parent), m_sb(sb) {}

Scroller::~Scroller() = default;

void Scroller::reInit(platform::Event *) {}

void Scroller::setPercentScroll(double) {}

void Scroller::destroy() {}
