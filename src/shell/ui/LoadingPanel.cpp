/*
 * Covers the area given by the m_area callback and keeps one animation clip centred in it. Show
 * asks m_area again when showing, so the cover takes up a changed application size the next time
 * the panel is shown.
 */
#include "ui/LoadingPanel.h"

#include "Int21g.h"
#include "ui/LoadingClip.h"
#include "ui/ModalContainer.h"

LoadingPanel::LoadingPanel(std::function<QRectF()> area, QObject *parent)
    : platform::DisplayContainer(parent), m_area(std::move(area))
{
}

void LoadingPanel::setClip(platform::DisplayObject *clip)
{
    if (clip == m_clip)
        return;
    if (m_clip) {
        if (platform::DisplayObject *old = Int21g::removeChild(this, m_clip))
            old->deleteLater();
    }
    m_clip = clip;
    if (!clip)
        return;
    addChild(clip);
    centreClip();
    clip->setVisible(isVisible());
}

void LoadingPanel::setText(const QString &text)
{
    if (auto *animation = dynamic_cast<LoadingClip *>(m_clip.data()))
        animation->setText(text.isNull() ? QStringLiteral("") : text);
}

void LoadingPanel::Show(bool show, bool showAnimation, const QString &text)
{
    setText(text);
    if (show) {
        const QRectF area = m_area();
        Int21g::DrawEmptyContainer(this, area.x(), area.y(), area.width(), area.height(),
                                   ModalContainer::BACKDROP_COLOUR, 0);
    }
    if (m_clip) {
        centreClip();
        m_clip->setVisible(showAnimation);
    }
    setVisible(show);
}

void LoadingPanel::centreClip()
{
    // A null rectangle has zero width and height, so an empty clip stays where it is. Callers make
    // sure that m_clip is set.
    const QRectF bounds = m_clip->getBounds(this);
    if (bounds.isNull())
        return;
    // Moves by the distance between the two centres, so the clip's origin need not be its corner:
    // x 10, bounds centre 60 and area centre 400 give x 350.
    const QPointF centre = m_area().center();
    m_clip->setPosition(m_clip->x() + centre.x() - bounds.center().x(), m_clip->y() + centre.y() - bounds.center().y());
}
