/*
 * Builds a sample screen when the application starts: a painted background, a loading indicator
 * with a caption, and a modal dialog with a title. Spinner supplies the indicator's drawing and
 * receives text and alpha through the LoadingClip interface.
 */
#include "support/ExampleCanvas.h"

#include "AppContext.h"
#include "Int21g.h"
#include "ui/LoadingClip.h"
#include "ui/LoadingPanel.h"

#include "platform/display/TextField.h"

namespace testsupport {

namespace {
// A ring with a caption under it.
class Spinner : public platform::DisplayContainer, public LoadingClip {
public:
    Spinner() : m_caption(new platform::TextField)
    {
        graphics().lineStyle(10, ExampleCanvas::SPINNER);
        graphics().drawCircle(0, 0, 40);
        m_caption->setFieldSize(240, 30);
        // Half the 240 width to the left centres the caption under the ring, and 52 clears its
        // outer edge at 45, the radius of 40 plus half the line width.
        m_caption->setPosition(-120, 52);
        m_caption->setFontSize(20);
        m_caption->setTextColor(0x222222);
        m_caption->setAlign(platform::TextField::Align::Center);
        addChild(m_caption);
    }
    void setText(const QString &text) override { m_caption->setText(text); }
    // The qualified call is needed, since an unqualified one would call this override again
    // without end.
    void setAlpha(qreal alpha) override { DisplayContainer::setAlpha(alpha); }

private:
    platform::TextField *m_caption;
};

platform::DisplayContainer *dialog(const QString &title)
{
    auto *box = Int21g::GetEmptyContainer(0, 0, 520, 320, ExampleCanvas::DIALOG, 1, 24);
    auto *text = new platform::TextField;
    // As wide as the box, so centred text sits in the middle of the dialog.
    text->setFieldSize(520, 40);
    text->setPosition(0, 24);
    text->setFontSize(26);
    text->setBold(true);
    text->setTextColor(0x222222);
    text->setAlign(platform::TextField::Align::Center);
    text->setText(title);
    box->addChild(text);
    return box;
}
} // namespace

void ExampleCanvas::onApplicationStart()
{
    const QRectF area = ApplicationContainerSize();
    Int21g::DrawEmptyContainer(MainContainer(), 0, 0, area.width(), area.height(), BACKGROUND, 1);
    // The clip is set before LoadingShow so that the spinner is in place when loading is shown.
    Loading()->setClip(new Spinner);
    LoadingShow(true, true, QStringLiteral("Caricamento..."));
    OpenModalDialog(dialog(Ctx().getConfigProperty(QStringLiteral("example.Title"), QStringLiteral("Brentola"))), true);
    // Set last, so it turns true only once the whole screen has been set up.
    m_started = true;
}

} // namespace testsupport
