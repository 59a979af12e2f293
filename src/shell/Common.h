#pragma once

#include "platform/display/Stage.h"
#include "platform/events/EventDispatcher.h"

#include <QString>
#include <QStringList>

// A facade over the root display surface and the Globals facts. Its single
// instance, that(), is the event source of "showNetworkErrorDialog".
class Common : public platform::EventDispatcher {
    Q_OBJECT
public:
    static inline const QString SHOW_NETWORK_ERROR_DIALOG = QStringLiteral("showNetworkErrorDialog");

    static Common &that();

    // Takes the root display surface and its frame rate.
    static void init(platform::Stage *stage);
    // Null before init.
    static platform::Stage *stage();
    // 25 until init, then the surface's frame rate.
    static double frameRate();

    static QString versionNumber();
    static QString applicationID();
    static QString deviceUid();
    static QString deviceType();
    static bool isDebugger();
    static bool hasNetwork();
    static QString deviceLocale();
    static QString BASE_URL();
    static int Application_SecureChannel();
    static const QStringList &Application_Locale();
    static QString devicePushToken();
    // The manufacturer text, upper-cased, contains "WINDOWS".
    static bool isEmulator();

    // Fires "showNetworkErrorDialog" on that() with the action as args (a
    // QVariant holding the pointer).
    static void showNetworkErrorDialog(QObject *action);

private:
    Common();
};
