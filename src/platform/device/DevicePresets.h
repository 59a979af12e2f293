#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <optional>

namespace platform {

// A short table of common current phones for the desktop: each one's screen
// in device pixels (portrait) and its device pixel ratio.
class DevicePresets {
public:
    struct Preset {
        QString name;
        QString label;
        QSize screen;
        double pixelRatio;
    };

    static const QList<Preset> &all();
    // The preset of that name (case-insensitive); nothing when none is.
    static std::optional<Preset> find(const QString &name);
    // The table as `--device list` prints it: one preset a line, with its
    // screen and ratio and the page width in CSS pixels they give.
    static QString listing();
};

} // namespace platform
