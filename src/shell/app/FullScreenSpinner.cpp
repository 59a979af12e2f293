#include "app/FullScreenSpinner.h"

#include "Assets.h"
#include "Int21g.h"
#include "Layout.h"

#include "platform/display/MovieClip.h"

FullScreenSpinner::FullScreenSpinner(int defaultShow, QObject *parent) : platform::DisplayContainer(parent)
{
    const Size &size = Layout::that().size();
    setPosition(size.width / 2, size.height / 2);
    // The dimming backdrop never changes: it is drawn once into a picture.
    // The clear one paints nothing at all; it only takes the touches.
    m_dim = Int21g::GetEmptyContainer(-size.width / 2, -size.height / 2, size.width, size.height, 0x000000, 0.5);
    m_clear = Int21g::GetEmptyContainer(-size.width / 2, -size.height / 2, size.width, size.height, 0x000000, 0);
    m_dim->setCacheAsBitmap(true);
    m_animation = Assets::McSpinner();
    m_animation->setMouseEnabled(false);
    for (platform::DisplayObject *layer : {static_cast<platform::DisplayObject *>(m_dim),
                                           static_cast<platform::DisplayObject *>(m_clear),
                                           static_cast<platform::DisplayObject *>(m_animation)}) {
        layer->setVisible(false);
        addChild(layer);
    }
    m_animation->stop();
    if (defaultShow != -1)
        setShow(defaultShow);
}

FullScreenSpinner::~FullScreenSpinner() = default;

void FullScreenSpinner::setShow(int value)
{
    if (value < -1 || value > 1)
        return;
    m_dim->setVisible(value == 1);
    m_clear->setVisible(value == -1);
    m_animation->setVisible(value == 1);
    // A hidden animation does not run, so it asks for no repaints.
    if (value == 1)
        m_animation->play();
    else
        m_animation->stop();
}
