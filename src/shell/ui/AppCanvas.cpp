/*
 * Drives an application from construction to start and manages what lies above its content.
 * Reaching the surface shows the loading panel and subscribes to frame ticks; each tick asks the
 * context whether it is ready, and the first ready one ends the poll and calls the start hook. The
 * modal layer and the loading panel begin with the canvas and move to the surface when raised.
 * Both cursor setters release the old clip first, then share one entry on Qt's override cursor
 * stack.
 */
#include "ui/AppCanvas.h"

#include "AppContext.h"
#include "Common.h"
#include "CustomEvent.h"
#include "Int21g.h"
#include "ui/LoadingPanel.h"
#include "ui/ModalContainer.h"

#include "platform/app/Platform.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHash>

using platform::DisplayObject;
using platform::Stage;

namespace {
std::optional<platform::LaunchInfo> programLaunchInfo()
{
    if (platform::Platform *p = platform::Platform::current())
        return p->launchInfo();
    return std::nullopt;
}

// Names match case-sensitively. No value means the automatic pointer, so "auto" needs no entry.
std::optional<Qt::CursorShape> cursorShape(const QString &name)
{
    static const QHash<QString, Qt::CursorShape> shapes{
        {QStringLiteral("arrow"), Qt::ArrowCursor},  {QStringLiteral("button"), Qt::PointingHandCursor},
        {QStringLiteral("hand"), Qt::OpenHandCursor}, {QStringLiteral("ibeam"), Qt::IBeamCursor},
        {QStringLiteral("wait"), Qt::WaitCursor},     {QStringLiteral("cross"), Qt::CrossCursor},
        {QStringLiteral("move"), Qt::SizeAllCursor},
    };
    const auto it = shapes.find(name);
    return it == shapes.end() ? std::nullopt : std::optional(it.value());
}
} // namespace

AppCanvas::AppCanvas(const std::optional<platform::LaunchInfo> &launchInfo, const QString &defaultConfigPath,
                     bool showLoading, QObject *parent)
    : platform::DisplayContainer(parent), m_launchInfo(launchInfo ? launchInfo : programLaunchInfo()),
      m_mainContainer(new platform::DisplayContainer), m_modal(new ModalContainer),
      m_loading(new LoadingPanel([this] { return ApplicationContainerSize(); }, this)), m_showLoading(showLoading)
{
    m_modal->setVisible(false);
    m_ctx = std::make_unique<AppContext>(m_launchInfo, defaultConfigPath);
    addChild(m_mainContainer);
    addChild(m_modal);
    addEventListener(ADDED_TO_STAGE, this, [this](platform::Event &) { onAddedToStage(); });
}

AppCanvas::~AppCanvas()
{
    dispose();
    setMouseCursor(nullptr);
    // The call above returns early when the clip was already destroyed elsewhere, because the
    // guarded pointer then reads null. The blank override cursor is taken off here in that case.
    setSystemCursor(std::nullopt);
    // The modal layer and the loading panel may have moved to the surface.
    if (m_modal && m_modal->parent() != this)
        delete m_modal;
    if (m_loading && m_loading->parent() != this)
        delete m_loading;
}

AppCanvas *AppCanvas::Canvas()
{
    // Also null when the current canvas is some other IAppCanvas implementation.
    return dynamic_cast<AppCanvas *>(IAppCanvas::current());
}

QRectF AppCanvas::ApplicationContainerSize() const
{
    if (const Stage *s = stage())
        return QRectF(0, 0, s->fullScreenWidth(), s->fullScreenHeight());
    return QRectF(0, 0, width(), height());
}

void AppCanvas::PostApplicationRestartEvent()
{
    if (Stage *s = surface()) {
        CustomEvent restart(APPLICATION_RESTART);
        s->dispatchEvent(restart);
    }
}

void AppCanvas::OpenModalDialog(DisplayObject *dialog, bool dim, bool centre)
{
    // The dialog that is open stays (closing it would destroy it); it is
    // only placed again.
    if (!dialog || dialog != m_dialog)
        CloseModalDialog();
    if (!dialog)
        return;
    m_centreDialog = centre;
    // The order matters: raised last, the loading panel ends above the modal layer.
    if (Stage *s = stage()) {
        Int21g::bringToTop(s, m_modal);
        Int21g::bringToTop(s, m_loading);
    }
    const QRectF area = ApplicationContainerSize();
    // Resized before centring, which reads the layer's size: a layer 1000 wide and a dialog 400
    // wide give x = 300.
    m_modal->Resize(area.width(), area.height(), dim);
    if (m_centreDialog)
        dialog->setPosition((m_modal->width() - dialog->width()) / 2, (m_modal->height() - dialog->height()) / 2);
    else
        dialog->setPosition(0, 0);
    m_modal->addChild(dialog);
    m_dialog = dialog;
    m_modal->setVisible(true);
}

void AppCanvas::CloseModalDialog()
{
    if (m_dialog) {
        // Later: a dialog may close itself from one of its own listeners.
        if (DisplayObject *dialog = Int21g::removeChild(m_modal, m_dialog))
            dialog->deleteLater();
        // Cleared at once, since the dialog lives on until the event loop deletes it and would
        // still count as open.
        m_dialog.clear();
    }
    m_modal->setVisible(false);
}

void AppCanvas::LoadingShow(bool show, bool showAnimation, const QString &text)
{
    if (!m_loading)
        return;
    if (Stage *s = stage())
        Int21g::bringToTop(s, m_loading);
    m_loading->Show(show, showAnimation, text);
}

void AppCanvas::setMouseCursor(DisplayObject *clip)
{
    // Setting the current clip again must stop here, as the release below would destroy it. Null
    // after a named cursor such as "wait" passes, because the name is not null, and restores the
    // automatic pointer.
    if (clip == m_cursorClip && m_cursorName.isNull())
        return;
    releaseCursorClip();
    m_cursorName = QString();
    if (!clip) {
        setSystemCursor(std::nullopt);
        return;
    }
    m_cursorClip = clip;
    // The clip sits under the pointer, so it would otherwise take the mouse events meant for what
    // lies beneath.
    clip->setMouseEnabled(false);
    if (auto *container = qobject_cast<platform::DisplayContainer *>(clip))
        container->setMouseChildren(false);
    if (!clip->parent())
        clip->setParent(this);
    setSystemCursor(Qt::BlankCursor);
    if (Stage *s = surface()) {
        m_cursorStage = s;
        m_cursorFollow = s->addEventListener(platform::MouseEvent::MOUSE_MOVE, this,
                                             [this](platform::Event &e) { followPointer(e); });
        // Placed now, without waiting for the first pointer move.
        placeCursorClip();
    }
}

void AppCanvas::setMouseCursor(const QString &cursorName)
{
    if (!m_cursorName.isNull() && cursorName == m_cursorName)
        return;
    releaseCursorClip();
    // A null m_cursorName means that no name was set, so a null argument is stored as "".
    m_cursorName = cursorName.isNull() ? QStringLiteral("") : cursorName;
    setSystemCursor(cursorShape(m_cursorName));
}

void AppCanvas::dispose()
{
    m_polling = false;
    if (m_pollStage && m_poll)
        m_pollStage->removeEventListener(m_poll);
    m_poll = 0;
    m_pollStage.clear();
}

// The fallback lets the cursor and the restart event work while the canvas itself is off the
// stage.
Stage *AppCanvas::surface() const
{
    return stage() ? stage() : Common::stage();
}

void AppCanvas::onAddedToStage()
{
    // The canvas can be added to a stage more than once; the loading panel is shown for the first
    // only.
    if (!m_reachedSurface) {
        m_reachedSurface = true;
        onReachedSurface();
    }
    // The start-up poll runs on the frames of the surface reached, unless
    // it was stopped.
    Stage *s = stage();
    if (!m_polling || !s || s == m_pollStage)
        return;
    // Moving to another stage drops the old subscription, so only one stage drives the poll.
    if (m_pollStage && m_poll)
        m_pollStage->removeEventListener(m_poll);
    m_pollStage = s;
    m_poll = s->addEventListener(Stage::ENTER_FRAME, this, [this](platform::Event &) { onFrame(); });
}

void AppCanvas::onFrame()
{
    Stage *s = stage();
    // The listener stays on the polled stage when the canvas leaves it, so ticks can arrive
    // without a stage; the poll then simply waits.
    if (!s)
        return;
    if (!m_ctx->IsReady())
        return;
    // Ending the poll first keeps the start hook from running twice. The restart listener precedes
    // the hook, so a restart posted during start-up is heard.
    dispose();
    s->addEventListener(APPLICATION_RESTART, this, [this](platform::Event &) { onApplicationRestart(); });
    onApplicationStart();
}

void AppCanvas::onReachedSurface()
{
    LoadingShow(m_showLoading);
    if (m_launchInfo && m_launchInfo->hostPage)
        m_launchInfo->hostPage->evaluateJavaScript(PAGE_SHOW_LOADING + QStringLiteral("(false)"));
}

void AppCanvas::followPointer(platform::Event &)
{
    placeCursorClip();
}

void AppCanvas::placeCursorClip()
{
    Stage *s = surface();
    if (!m_cursorClip || !s)
        return;
    // Raised on every move, so that layers brought to the top since then do not cover the clip.
    Int21g::bringToTop(s, m_cursorClip);
    const QPointF at = s->pointerPosition();
    m_cursorClip->setPosition(at.x(), at.y());
}

void AppCanvas::releaseCursorClip()
{
    // The listener goes before the clip does, and zeroing its id makes a second release harmless.
    if (m_cursorStage && m_cursorFollow)
        m_cursorStage->removeEventListener(m_cursorFollow);
    m_cursorFollow = 0;
    m_cursorStage.clear();
    if (m_cursorClip) {
        Int21g::removeChild(nullptr, m_cursorClip);
        m_cursorClip->deleteLater();
    }
    m_cursorClip.clear();
}

// Qt stacks override cursors, and m_overrideCursor records whether this canvas has an entry there.
// "wait" pushes one, "cross" then changes it, and "auto" pops it once; without the flag, a pop
// could remove an entry set elsewhere.
void AppCanvas::setSystemCursor(std::optional<Qt::CursorShape> shape)
{
    if (!shape) {
        if (m_overrideCursor)
            QGuiApplication::restoreOverrideCursor();
        m_overrideCursor = false;
        return;
    }
    if (m_overrideCursor)
        QGuiApplication::changeOverrideCursor(QCursor(*shape));
    else
        QGuiApplication::setOverrideCursor(QCursor(*shape));
    m_overrideCursor = true;
}
