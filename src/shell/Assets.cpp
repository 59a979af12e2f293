/*
 * Checks that the portrait background picture can be read, and draws the busy animation from
 * vector shapes. The picture's path is built from the running platform's application folder. The
 * animation needs no file: a fixed card is drawn on the clip itself, and each of the 24 frames
 * adds a ring of ten dots to it.
 */
#include "Assets.h"

#include "platform/Log.h"
#include "platform/app/Platform.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"

#include <QDir>
#include <QImageReader>

#include <array>
#include <cmath>
#include <numbers>

namespace {
// The album's palette, one colour per dot of the ring.
constexpr std::array<quint32, 10> DOT_COLOURS{0xE63946, 0xF4A261, 0xE9C46A, 0x8AC926, 0x2A9D8F,
                                              0x1982C4, 0x6A4C93, 0xC77DFF, 0xFF6B9A, 0xF77F00};
constexpr int SPINNER_FRAMES = 24;
constexpr qreal RING_RADIUS = 62;
constexpr qreal DOT_RADIUS = 15;
constexpr qreal CARD_SIZE = 220;
} // namespace

QString Assets::BgPortraitFile()
{
    auto *p = platform::Platform::current();
    const QString file = p ? QDir(p->folders().applicationDirectory()).filePath(BG_PORTRAIT_FILE) : QString();
    // A missing platform ends here too: the file is then null and the warning shows an empty path.
    if (file.isEmpty() || !QImageReader(file).canRead()) {
        platform::Log::line(QStringLiteral("*WARNING* no background picture at %1").arg(file));
        return {};
    }
    return file;
}

platform::MovieClip *Assets::McSpinner()
{
    auto *clip = new platform::MovieClip;
    clip->setName(QStringLiteral("McSpinner"));
    // The card: a soft shadow under a white sticker with rounded corners.
    platform::Graphics &card = clip->graphics();
    card.beginFill(0x000000, 0.18);
    card.drawRoundRect(-CARD_SIZE / 2 + 6, -CARD_SIZE / 2 + 10, CARD_SIZE, CARD_SIZE, 56);
    card.beginFill(0xFFFFFF, 1);
    card.drawRoundRect(-CARD_SIZE / 2, -CARD_SIZE / 2, CARD_SIZE, CARD_SIZE, 56);
    card.lineStyle(4, 0xE6E1D8, 1);
    // Set 14 units in from each side, so it is 220 - 28 = 192 wide and still centred.
    card.drawRoundRect(-CARD_SIZE / 2 + 14, -CARD_SIZE / 2 + 14, CARD_SIZE - 28, CARD_SIZE - 28, 36);
    card.lineStyle();
    card.endFill();

    // Each frame turns the ring a step: the leading dot is full size and
    // the trail shrinks and fades behind it.
    const int dots = int(DOT_COLOURS.size());
    for (int frame = 0; frame < SPINNER_FRAMES; ++frame) {
        auto *ring = new platform::Shape;
        // Frame 0 puts the leading dot at -90 degrees, the top, as y grows downwards. Each frame
        // adds 360 / 24 = 15 degrees, so frame 23 stands at 345 and going back to frame 0 is one
        // more equal step.
        const qreal head = 2 * std::numbers::pi * frame / SPINNER_FRAMES - std::numbers::pi / 2;
        for (int k = dots - 1; k >= 0; --k) {
            const qreal angle = head - k * 2 * std::numbers::pi / dots;
            // t falls from 1 for k = 0 to 0.1 for k = 9, which gives the last dot an alpha of
            // 0.325 and a radius of 7.575.
            const qreal t = 1.0 - qreal(k) / dots;
            ring->graphics().beginFill(DOT_COLOURS[size_t(k)], 0.25 + 0.75 * t);
            ring->graphics().drawCircle(RING_RADIUS * std::cos(angle), RING_RADIUS * std::sin(angle),
                                        DOT_RADIUS * (0.45 + 0.55 * t));
        }
        ring->graphics().endFill();
        clip->addFrame(frame == 0 ? QStringLiteral("spin") : QString(), ring);
    }
    clip->play();
    return clip;
}
