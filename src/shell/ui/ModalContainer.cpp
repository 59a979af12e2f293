/*
 * Redraws the layer's fill on each Resize, with the opacity picked by showClip.
 */
#include "ui/ModalContainer.h"

#include "Int21g.h"

ModalContainer::ModalContainer(QObject *parent) : platform::DisplayContainer(parent) {}

void ModalContainer::Resize(qreal width, qreal height, bool showClip)
{
    m_showClip = showClip;
    Int21g::DrawEmptyContainer(this, 0, 0, width, height, BACKDROP_COLOUR, showClip ? DIM_ALPHA : 0);
}
