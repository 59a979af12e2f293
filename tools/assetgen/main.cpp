// Draws the application's pictures into a folder:
//   BgPortrait.png  the portrait background, 1440 by 1920: an album page of
//                   sticker slots and a few stuck stickers on a blue ground.
//   SampleAlbumCode.png  a photograph stand-in for the camera, 1080 by 1920
//                   upright: an album's back cover whose printed album code
//                   AB123456 lies in the scanner's capture strip on a phone
//                   screen of that shape.
//   Icon.png        the application's icon, 256 by 256: a red sticker, a
//                   little tilted, on a rounded square of the album's blue.
// The drawing is seeded, so every run gives the same pictures.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cstdio>

namespace {

constexpr int WIDTH = 1440;
constexpr int HEIGHT = 1920;

// One sticker slot of the page: a rounded frame, tilted a little, either
// empty (dashed outline) or holding a sticker in one of the album colours.
void drawSlot(QPainter &p, QRectF r, qreal tilt, const QColor *sticker)
{
    p.save();
    p.translate(r.center());
    p.rotate(tilt);
    const QRectF box(-r.width() / 2, -r.height() / 2, r.width(), r.height());
    if (!sticker) {
        p.setBrush(QColor(255, 255, 255, 14));
        QPen pen(QColor(255, 255, 255, 60), 5, Qt::DashLine, Qt::RoundCap);
        pen.setDashPattern({3, 3});
        p.setPen(pen);
        p.drawRoundedRect(box, 28, 28);
    } else {
        // A soft shadow, the white sticker border, the coloured picture
        // area and a corner that starts to peel.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 50));
        p.drawRoundedRect(box.translated(8, 12), 28, 28);
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawRoundedRect(box, 28, 28);
        const QRectF art = box.adjusted(18, 18, -18, -18);
        QLinearGradient fill(art.topLeft(), art.bottomRight());
        fill.setColorAt(0, sticker->lighter(125));
        fill.setColorAt(1, *sticker);
        p.setBrush(fill);
        p.drawRoundedRect(art, 18, 18);
        // A simple emblem: a star over a disc.
        p.setBrush(QColor(255, 255, 255, 70));
        p.drawEllipse(art.center(), art.width() * 0.28, art.width() * 0.28);
        QPainterPath star;
        const qreal outer = art.width() * 0.2, inner = outer * 0.45;
        for (int i = 0; i < 10; ++i) {
            const qreal a = (i * 36 - 90) * M_PI / 180;
            const qreal rr = i % 2 ? inner : outer;
            const QPointF pt(art.center().x() + rr * std::cos(a), art.center().y() + rr * std::sin(a));
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawPath(star);
        // A gloss across the sticker's face.
        QPainterPath gloss;
        gloss.moveTo(art.left(), art.top() + art.height() * 0.55);
        gloss.lineTo(art.left(), art.top() + 18);
        gloss.quadTo(art.left(), art.top(), art.left() + 18, art.top());
        gloss.lineTo(art.right() - art.width() * 0.2, art.top());
        gloss.closeSubpath();
        p.setBrush(QColor(255, 255, 255, 38));
        p.drawPath(gloss);
    }
    p.restore();
}

QImage backgroundPortrait()
{
    QImage image(WIDTH, HEIGHT, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient ground(0, 0, WIDTH * 0.35, HEIGHT);
    ground.setColorAt(0, QColor(0x1B, 0x2F, 0x6B));
    ground.setColorAt(0.55, QColor(0x25, 0x5F, 0xB8));
    ground.setColorAt(1, QColor(0x2D, 0x9C, 0xC9));
    p.fillRect(image.rect(), ground);

    // Light from the top of the page.
    QRadialGradient glow(QPointF(WIDTH * 0.5, HEIGHT * 0.18), WIDTH * 0.9);
    glow.setColorAt(0, QColor(255, 255, 255, 60));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);

    // The album page: three columns of four slots, some already filled.
    QRandomGenerator random(1440);
    const QList<QColor> colours{QColor(0xE6, 0x39, 0x46), QColor(0xF4, 0xA2, 0x61), QColor(0x2A, 0x9D, 0x8F),
                                QColor(0x8A, 0xC9, 0x26), QColor(0x6A, 0x4C, 0x93), QColor(0xFF, 0x6B, 0x9A)};
    const QSet<int> filled{1, 3, 6, 8, 11};
    const qreal slotW = 340, slotH = 430, gapX = 90, gapY = 48;
    const qreal left = (WIDTH - (3 * slotW + 2 * gapX)) / 2, top = (HEIGHT - (4 * slotH + 3 * gapY)) / 2;
    int colour = 0;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            const int index = row * 3 + col;
            const QRectF r(left + col * (slotW + gapX), top + row * (slotH + gapY), slotW, slotH);
            const qreal tilt = (random.generateDouble() - 0.5) * (filled.contains(index) ? 9 : 3);
            const QColor c = colours[colour % colours.size()];
            if (filled.contains(index))
                ++colour;
            drawSlot(p, r, tilt, filled.contains(index) ? &c : nullptr);
        }
    }

    // A wash of the ground's blue lets the stickers sit back behind content.
    p.fillRect(image.rect(), QColor(0x1B, 0x3F, 0x8B, 46));

    // Sparkles scattered over the page.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 70; ++i) {
        const QPointF at(random.bounded(WIDTH), random.bounded(HEIGHT));
        const qreal r = 2 + random.generateDouble() * 4;
        p.setBrush(QColor(255, 255, 255, 40 + random.bounded(80)));
        p.drawEllipse(at, r, r);
    }

    // A gentle vignette keeps the eye in the middle.
    QRadialGradient vignette(QPointF(WIDTH / 2.0, HEIGHT / 2.0), HEIGHT * 0.75);
    vignette.setColorAt(0.6, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(0, 0, 20, 110));
    p.fillRect(image.rect(), vignette);
    return image;
}

// The album code on its cover. On a 1080 by 1920 screen the scanner's
// capture strip (210, 845, 1020 by 180 on the design canvas, whose visible
// part starts at x 180) is x 30 to 1050, y 845 to 1025 of the picture.
QImage sampleAlbumCode()
{
    QImage image(1080, 1920, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A table top and the album's back cover lying on it.
    QLinearGradient table(0, 0, 0, 1920);
    table.setColorAt(0, QColor(0x8a, 0x6a, 0x4a));
    table.setColorAt(1, QColor(0x6e, 0x52, 0x38));
    p.fillRect(image.rect(), table);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x9c));
    p.drawRoundedRect(QRectF(-40, 180, 1160, 1560), 30, 30);
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    title.setPixelSize(84);
    p.setFont(title);
    p.setPen(QColor(0xff, 0xd2, 0x3c));
    p.drawText(QRectF(0, 330, 1080, 120), Qt::AlignCenter, QStringLiteral("ALBUM FIGURINE"));
    // The light label that carries the code, wider than the strip.
    const QRectF strip(30, 845, 1020, 180);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0xf2, 0xf2));
    p.drawRoundedRect(strip.adjusted(-10, -60, 10, 60), 18, 18);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(30);
    p.setFont(small);
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.drawText(QRectF(strip.left() + 20, strip.top() - 55, 600, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Codice album"));
    QFont code(QStringLiteral("DejaVu Sans"));
    code.setBold(true);
    code.setPixelSize(int(strip.height() * 0.55));
    p.setFont(code);
    p.setPen(Qt::black);
    p.drawText(strip, Qt::AlignCenter, QStringLiteral("AB123456"));
    return image;
}

QImage icon()
{
    constexpr int side = 256;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, side);
    ground.setColorAt(0, QColor(0x1E, 0x3A, 0x6E));
    ground.setColorAt(1, QColor(0x15, 0x4C, 0x79));
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(QRectF(8, 8, side - 16, side - 16), 52, 52);
    const QColor red(0xC0, 0x39, 0x2B);
    drawSlot(p, QRectF(58, 40, 140, 176), -6, &red);
    return image;
}

bool save(const QImage &image, const QDir &out, const QString &name)
{
    const QString file = out.filePath(name);
    if (!image.save(file, "PNG", 9)) {
        std::fprintf(stderr, "brentola-assetgen: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: brentola-assetgen FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "brentola-assetgen: cannot make %s\n", argv[1]);
        return 1;
    }
    const bool written = save(backgroundPortrait(), out, QStringLiteral("BgPortrait.png"))
                         && save(sampleAlbumCode(), out, QStringLiteral("SampleAlbumCode.png"))
                         && save(icon(), out, QStringLiteral("Icon.png"));
    return written ? 0 : 1;
}
