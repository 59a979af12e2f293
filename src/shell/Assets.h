#pragma once

#include <QImage>
#include <QString>

namespace platform {
class MovieClip;
}

// The pictures and clips the application supplies. Pictures come from the
// package's "assets" folder; clips are drawn here.
class Assets {
public:
    static inline const QString BG_PORTRAIT_FILE = QStringLiteral("assets/BgPortrait.png");

    // The file of the portrait background, one pixel per design unit of the
    // portrait canvas, checked to hold a picture without decoding it. Null
    // (and a warning line) when the package lacks it.
    static QString BgPortraitFile();
    // A new busy animation: a sticker card with a ring of coloured dots
    // chasing round, centred on the clip's origin, playing.
    static platform::MovieClip *McSpinner();
};
