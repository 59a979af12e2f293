#pragma once

#include <QColor>

namespace platform {

// The opaque colour of a 0xRRGGBB number; higher bits are ignored.
inline QColor rgbColour(quint32 rgb)
{
    return QColor::fromRgb(QRgb(rgb & 0xFFFFFF));
}

} // namespace platform
