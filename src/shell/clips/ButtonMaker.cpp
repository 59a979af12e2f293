/*
 * Gives display objects button behaviour and takes it away again. makeButton first undoes an
 * earlier setup, then sets cursor and mouse handling, and for clips with frame labels may add
 * listeners that switch frames on press and release. Those listeners hang on a named helper object
 * under the clip, through which unmakeButton finds them without any state kept here.
 */
#include "clips/ButtonMaker.h"

#include "platform/display/MovieClip.h"
#include "platform/events/MouseEvent.h"

#include <QPointer>

using platform::DisplayContainer;
using platform::DisplayObject;

namespace {
// The name of the helper object that holds a button's look listeners.
const QString BUTTON_LOOK = QStringLiteral("ButtonMaker.look");
} // namespace

void ButtonMaker::makeButton(DisplayObject *sp, bool lForceMobile)
{
    if (!sp)
        return;
    // Makes repeated calls harmless: without it a second set of look listeners would pile up.
    unmakeButton(sp);
    if (!s_lMobile)
        enableHandCursor(sp);
    // With its children out of mouse handling, the button itself is the target of a press.
    if (auto *c = qobject_cast<DisplayContainer *>(sp))
        c->setMouseChildren(false);
    auto *clip = qobject_cast<platform::MovieClip *>(sp);
    if (!clip || clip->currentLabels().isEmpty())
        return;
    clip->gotoAndStop(1);
    // The press looks are attached only when s_lMobile is set and lForceMobile is not; otherwise
    // the clip rests on frame 1.
    if (!s_lMobile || lForceMobile)
        return;
    // The look listeners belong to a helper object, so unmakeButton removes
    // exactly them.
    auto *look = new QObject(clip);
    look->setObjectName(BUTTON_LOOK);
    const QPointer<platform::MovieClip> guard = clip;
    auto show = [guard](const QString &label) {
        return [guard, label](platform::Event &) {
            if (guard)
                guard->gotoAndStop(label);
        };
    };
    clip->addEventListener(platform::MouseEvent::MOUSE_DOWN, look, show(QStringLiteral("_down")));
    clip->addEventListener(platform::MouseEvent::MOUSE_UP, look, show(QStringLiteral("_up")));
    // A pointer that leaves while pressed may be released elsewhere, so leaving also restores the
    // "_up" look.
    clip->addEventListener(platform::MouseEvent::ROLL_OUT, look, show(QStringLiteral("_up")));
}

void ButtonMaker::unmakeButton(DisplayObject *sp)
{
    if (!sp)
        return;
    sp->setButtonMode(false);
    if (auto *c = qobject_cast<DisplayContainer *>(sp))
        c->setMouseChildren(true);
    // Searches direct children only, so the helper of a button nested deeper stays. With none
    // found, deleting null does nothing.
    delete sp->findChild<QObject *>(BUTTON_LOOK, Qt::FindDirectChildrenOnly);
}

void ButtonMaker::enableHandCursor(DisplayObject *xDo)
{
    if (!xDo)
        return;
    xDo->setButtonMode(true);
    xDo->setUseHandCursor(true);
}
