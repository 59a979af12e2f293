#include "app/FullScreenSpinner.h"

#include "Assets.h"
#include "Int21g.h"
#include "Layout.h"

#include "platform/display/MovieClip.h"
#include "platform/display/TextField.h"

#include <algorithm>

namespace {
constexpr int ERROR_FONT_SIZE = 48;
constexpr quint32 ERROR_COLOUR = 0xFFFFFF;
// The progress bar under the animation, in design pixels.
constexpr qreal PROGRESS_WIDTH = 360;
constexpr qreal PROGRESS_HEIGHT = 10;
constexpr qreal PROGRESS_TOP = 200;
} // namespace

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
    m_error = new platform::TextField;
    m_error->setFieldSize(size.width * 0.8, ERROR_FONT_SIZE * 4);
    m_error->setPosition(-size.width * 0.4, -ERROR_FONT_SIZE * 2);
    m_error->setFontSize(ERROR_FONT_SIZE);
    m_error->setTextColor(ERROR_COLOUR);
    m_error->setAlign(platform::TextField::Align::Center);
    m_error->setMultiline(true);
    m_error->setWordWrap(true);
    m_error->setText(ERROR_TEXT);
    for (platform::DisplayObject *layer : {static_cast<platform::DisplayObject *>(m_dim),
                                           static_cast<platform::DisplayObject *>(m_clear),
                                           static_cast<platform::DisplayObject *>(m_animation),
                                           static_cast<platform::DisplayObject *>(m_error)}) {
        layer->setVisible(false);
        addChild(layer);
    }
    m_animation->stop();
    // The bar: a faint track and a white fill scaled to the share done.
    m_progress = Int21g::GetEmptyContainer(-PROGRESS_WIDTH / 2, PROGRESS_TOP, PROGRESS_WIDTH, PROGRESS_HEIGHT, 0xFFFFFF, 0.3);
    m_progressFill = Int21g::GetEmptyContainer(0, 0, PROGRESS_WIDTH, PROGRESS_HEIGHT, 0xFFFFFF, 1);
    m_progressFill->setPosition(-PROGRESS_WIDTH / 2, PROGRESS_TOP);
    m_progress->setVisible(false);
    m_progress->setMouseEnabled(false);
    m_progress->setMouseChildren(false);
    m_progressFill->setMouseEnabled(false);
    addChild(m_progress);
    m_progress->addChild(m_progressFill);
    if (defaultShow != -1)
        setShow(defaultShow);
}

FullScreenSpinner::~FullScreenSpinner() = default;

void FullScreenSpinner::setProgress(double ratio)
{
    m_progress->setVisible(ratio >= 0);
    m_progressFill->setScaleX(std::clamp(ratio, 0.0, 1.0));
}

void FullScreenSpinner::setShow(int value)
{
    if (value < -1 || value > ERROR)
        return;
    m_dim->setVisible(value == 1 || value == ERROR);
    m_clear->setVisible(value == -1);
    m_animation->setVisible(value == 1);
    if (value != 1)
        m_progress->setVisible(false);
    m_error->setVisible(value == ERROR);
    // A hidden animation does not run, so it asks for no repaints.
    if (value == 1)
        m_animation->play();
    else
        m_animation->stop();
}
