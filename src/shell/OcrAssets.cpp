/*
 * Builds the scanner's two clip trees from vector drawing and text fields, and looks parts up in
 * them by name. The names given here are the contract: the scanner finds its buttons and messages
 * through findChild() with the same strings, so a renamed clip has to be renamed there too. Clips
 * are allocated with new and handed over through addChild() or the return value. Nothing here
 * attaches listeners or hides a clip; the scanner decides what is enabled and shown.
 */
#include "OcrAssets.h"

#include "platform/display/DisplayContainer.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/TextField.h"

using platform::DisplayContainer;
using platform::DisplayObject;
using platform::MovieClip;
using platform::Shape;
using platform::TextField;

namespace {

constexpr quint32 WHITE = 0xFFFFFF;
constexpr quint32 ACCENT = 0xE30613; // the publisher's red
constexpr quint32 DARK = 0x222222;

// Makes a centred, wrapping text field. It takes no mouse input, so a tap on a caption goes to the
// clip that carries it.
TextField *label(const QString &text, qreal x, qreal y, qreal w, qreal h, int size, quint32 colour, bool bold = true)
{
    auto *field = new TextField;
    field->setFieldSize(w, h);
    field->setPosition(x, y);
    field->setFontSize(size);
    field->setBold(bold);
    field->setTextColor(colour);
    field->setAlign(TextField::Align::Center);
    field->setMultiline(true);
    field->setWordWrap(true);
    field->setText(text);
    field->setMouseEnabled(false);
    return field;
}

// A button clip whose "_up" frame shows `face`.
MovieClip *buttonClip(const QString &name, qreal x, qreal y, DisplayContainer *face)
{
    auto *clip = new MovieClip;
    clip->setName(name);
    clip->setPosition(x, y);
    clip->addFrame(QStringLiteral("_up"), face);
    clip->stop();
    return clip;
}

// A rounded button of w by h with its text, its origin at the top left.
MovieClip *button(const QString &name, const QString &text, qreal x, qreal y, qreal w, qreal h, quint32 fill,
                  quint32 textColour)
{
    auto *face = new DisplayContainer;
    face->graphics().lineStyle(4, WHITE, 0.9);
    face->graphics().beginFill(fill, 0.95);
    face->graphics().drawRoundRect(0, 0, w, h, h);
    face->graphics().endFill();
    // The text is centred by hand, taking a line as 1.35 times the font size. For h = 150 the size
    // is 54, a line is 72.9 high, and the field starts at (150 - 72.9) / 2 = 38.55 less the
    // field's gutter. The field is 1.6 times the size high, so the line is not cut off.
    const int size = int(h * 0.36);
    face->addChild(label(text, 0, (h - size * 1.35) / 2 - TextField::GUTTER, w, size * 1.6, size, textColour));
    return buttonClip(name, x, y, face);
}

// A message box centred on the canvas at y, with a title and a text.
DisplayContainer *alertBox(const QString &name, qreal y, const QString &title, const QString &text)
{
    // The margins are equal: 300 + 840 + 300 = 1440, the width of the portrait canvas.
    constexpr qreal x = 300, w = 840, h = 300;
    auto *clip = new DisplayContainer;
    clip->setName(name);
    clip->setPosition(x, y);
    clip->graphics().lineStyle(6, ACCENT);
    clip->graphics().beginFill(WHITE, 0.96);
    clip->graphics().drawRoundRect(0, 0, w, h, 48);
    clip->graphics().endFill();
    clip->addChild(label(title, 20, 34, w - 40, 80, 44, ACCENT));
    clip->addChild(label(text, 30, 120, w - 60, 170, 38, DARK, false));
    clip->setMouseChildren(false);
    return clip;
}

} // namespace

DisplayContainer *OcrAssets::McOCRIntefaccia()
{
    auto *ui = new DisplayContainer;
    ui->setName(QStringLiteral("McOCRIntefaccia"));

    // The close button: a round cross; placed at run time against the right edge.
    auto *close = new DisplayContainer;
    close->graphics().beginFill(0x000000, 0.55);
    close->graphics().drawCircle(75, 75, 62);
    close->graphics().endFill();
    close->graphics().lineStyle(12, WHITE);
    close->graphics().moveTo(48, 48);
    close->graphics().lineTo(102, 102);
    close->graphics().moveTo(102, 48);
    close->graphics().lineTo(48, 102);
    // Ends the cross's stroke, or the square below would get a white outline.
    close->graphics().lineStyle();
    // An invisible square over the whole button so that taps near the cross count.
    close->graphics().beginFill(0x000000, 0);
    close->graphics().drawRect(0, 0, 150, 150);
    close->graphics().endFill();
    // This x puts the right edge at 1260, the canvas width less the 180 safe margin, until the
    // scanner moves the button.
    ui->addChild(buttonClip(QStringLiteral("btnChiudi"), 1260 - 150, 40, close));

    // The shutter: a white ring with a red disc and the word under it.
    auto *shoot = new DisplayContainer;
    shoot->graphics().beginFill(WHITE, 0.95);
    shoot->graphics().drawCircle(130, 130, 130);
    shoot->graphics().endFill();
    shoot->graphics().beginFill(ACCENT);
    shoot->graphics().drawCircle(130, 130, 104);
    shoot->graphics().endFill();
    shoot->addChild(label(QStringLiteral("SCATTA"), -70, 280, 400, 70, 48, WHITE));
    // The disc has radius 130 about its own (130, 130), so this x puts its centre at 720, the
    // middle of the canvas.
    ui->addChild(buttonClip(QStringLiteral("btnScatta"), 720 - 130, 1420, shoot));

    // The pair spans 340 to 700 and 740 to 1100, centred on 720. It lies over the shutter's place,
    // so the scanner enables either the shutter or this pair.
    ui->addChild(button(QStringLiteral("btnOK"), QStringLiteral("INVIA"), 340, 1460, 360, 150, ACCENT, WHITE));
    ui->addChild(button(QStringLiteral("btnKO"), QStringLiteral("RIPROVA"), 740, 1460, 360, 150, WHITE, DARK));

    // This box starts at 1100, below the strip's lower edge at 1025, so the shot stays readable
    // under the message. The permission box covers the strip's place, but it is shown when there
    // is no camera picture.
    ui->addChild(alertBox(QStringLiteral("mcAlert"), 1100, QStringLiteral("Codice non riconosciuto"),
                          QStringLiteral("Inquadra di nuovo il codice e scatta, oppure tocca INVIA per riprovare.")));
    ui->addChild(alertBox(QStringLiteral("mcAlertPermission"), 780, QStringLiteral("Fotocamera non disponibile"),
                          QStringLiteral("Consenti l'uso della fotocamera nelle impostazioni del dispositivo, "
                                         "poi riapri la lettura del codice.")));
    return ui;
}

DisplayContainer *OcrAssets::McOcrBg()
{
    auto *bg = new DisplayContainer;
    bg->setName(QStringLiteral("McOcrBg"));
    bg->setMouseEnabled(false);
    const QRectF r = CAPTURE_RECT;
    // Dim everything around the strip, well past the canvas on every side.
    constexpr qreal far = 4000;
    auto &g = bg->graphics();
    // Four rectangles meet edge to edge around the strip: above to y 845, below from 1025, left to
    // x 210, right from 1230. They must not overlap, since two layers of the translucent black
    // would show as a darker band.
    g.beginFill(0x000000, 0.45);
    g.drawRect(-far, -far, 2 * far + 1440, far + r.top());
    g.drawRect(-far, r.bottom(), 2 * far + 1440, far + 1920);
    g.drawRect(-far, r.top(), far + r.left(), r.height());
    g.drawRect(r.right(), r.top(), far, r.height());
    g.endFill();
    // Corner marks just outside the strip.
    constexpr qreal arm = 70, gap = 10;
    g.lineStyle(10, WHITE);
    // The 10 unit gap keeps the marks out of the shot: the line runs at x 200 and y 835, and half
    // its width of 10 reaches 5 units inward, still 5 short of the strip.
    const qreal l = r.left() - gap, t = r.top() - gap, rr = r.right() + gap, b = r.bottom() + gap;
    g.moveTo(l, t + arm); g.lineTo(l, t); g.lineTo(l + arm, t);
    g.moveTo(rr - arm, t); g.lineTo(rr, t); g.lineTo(rr, t + arm);
    g.moveTo(rr, b - arm); g.lineTo(rr, b); g.lineTo(rr - arm, b);
    g.moveTo(l + arm, b); g.lineTo(l, b); g.lineTo(l, b - arm);
    g.lineStyle();

    auto *hint = label(QStringLiteral("Inquadra il codice dell'album nel riquadro"), 270, r.top() - 170, 900, 120, 44, WHITE);
    bg->addChild(hint);
    return bg;
}

DisplayObject *OcrAssets::findChild(const DisplayContainer *container, const QString &name)
{
    // Also ends the recursion: the cast below gives null for a child that is not a container.
    if (!container)
        return nullptr;
    for (DisplayObject *child : container->children()) {
        if (child->name() == name)
            return child;
        if (auto *inner = findChild(qobject_cast<DisplayContainer *>(child), name))
            return inner;
    }
    return nullptr;
}
