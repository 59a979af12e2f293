#pragma once

#include <QString>
#include <QStringList>

class AzurePushNotification;
class DataManager;
class Layout;

// The application's fixed settings and the device facts. The addresses, the
// push sender number and the tracking id come from the platform's settings
// (package settings.ini, overridden by options); facts are computed on each
// read, nothing is cached.
class Globals {
public:
    // Service base address, ending in "/".
    static QString BASE_URL();
    // Text-recognition base address, ending in "/".
    static QString OCR_BASE_URL();
    static constexpr int Application_SecureChannel = 0;
    static inline QString DB_NAME = QStringLiteral("db.sqlite");
    // Milliseconds.
    static inline qint64 SCHEDULER_TIMEOUT = 600000;
    // The application's private storage folder.
    static QString BaseLocalStore();
    // Supported locales; the first is the default.
    static inline const QStringList Application_Locale{QStringLiteral("it_IT")};
    // Push sender project number.
    static QString GCM_PROJECT_NUMBER();
    // Analytics tracking id ("UA-" digits "-" digits); null turns analytics off.
    static QString GA_TRACKING_ID();

    static Layout &layout();
    // The data manager singleton. The data manager builds on these settings,
    // so it hands its accessor over (provideDataManager, when the program's
    // statics are set up) rather than Globals including it.
    static DataManager &dataManager();
    static void provideDataManager(DataManager &(*that)());
    static AzurePushNotification *pushManager();
    // The push manager's device token; null until a registration succeeded.
    static QString devicePushToken();
    // Package descriptor facts; null when the descriptor cannot be read.
    static QString versionNumber();
    static QString applicationID();
    // The platform's identifier when it has one, else a GUID kept in the
    // private store under "DeviceId" (made and stored on first read).
    static QString deviceUid();
    // "AND", "IOS" or "DSK".
    static QString deviceType();
    static bool isDebugger();
    static bool hasNetwork();
    static QString deviceLocale();

    // The entry of `supported` that begins with the first two letters of
    // `language` (trimmed, lower-cased); the first entry otherwise.
    static QString localeFor(const QString &language, const QStringList &supported);

    static inline const QString DEVICE_ID_ITEM = QStringLiteral("DeviceId");

private:
    static inline DataManager &(*s_dataManager)() = nullptr;
};
