/*
 * Flattens the option fields into a name-to-value map, each key spelled like its field, for a
 * receiver that looks options up by string.
 */
#include "wv/WvOptions.h"

QVariantMap WvOptions::toMap() const
{
    // Each QVariant keeps its field's type: switches stay bool, backgroundColour and cachePolicy
    // int. A field added to the class reaches the receiver only with an entry here.
    return {
        {QStringLiteral("allowInlineMediaPlayback"), allowInlineMediaPlayback},
        {QStringLiteral("allowScrolling"), allowScrolling},
        {QStringLiteral("allowZooming"), allowZooming},
        {QStringLiteral("autoScale"), autoScale},
        {QStringLiteral("backgroundColour"), backgroundColour},
        {QStringLiteral("backgroundEnabled"), backgroundEnabled},
        {QStringLiteral("bounces"), bounces},
        {QStringLiteral("disableLongPressGestures"), disableLongPressGestures},
        {QStringLiteral("geolocationEnabled"), geolocationEnabled},
        {QStringLiteral("geolocationUsageDescription"), geolocationUsageDescription},
        {QStringLiteral("keyboardDisplayRequiresUserAction"), keyboardDisplayRequiresUserAction},
        {QStringLiteral("mediaPlaybackRequiresUserAction"), mediaPlaybackRequiresUserAction},
        {QStringLiteral("useWebKitIfAvailable"), useWebKitIfAvailable},
        {QStringLiteral("cachePolicy"), cachePolicy},
    };
}
