#pragma once

#include <QString>
#include <QVariantMap>

// Creation options of a web view host, with their defaults. The native kind
// passes all of them under these names; the built-in kind takes only
// mediaPlaybackRequiresUserAction.
class WvOptions {
public:
    bool allowInlineMediaPlayback = true;
    bool allowScrolling = true;
    bool allowZooming = false;
    bool autoScale = false;
    int backgroundColour = 0;
    bool backgroundEnabled = false;
    bool bounces = false;
    bool disableLongPressGestures = false;
    bool geolocationEnabled = true;
    QString geolocationUsageDescription = QStringLiteral("uso della geocalizzione");
    bool keyboardDisplayRequiresUserAction = true;
    bool mediaPlaybackRequiresUserAction = false;
    bool useWebKitIfAvailable = false;
    // A code of the native component, passed on unchanged.
    int cachePolicy = 2;

    // All fourteen options by name.
    QVariantMap toMap() const;
};
