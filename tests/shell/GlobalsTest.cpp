/*
 * Checks the static Globals functions against a TestPlatform built for each case. Once
 * constructed, that object supplies what the argumentless Globals calls read, so it has to stay
 * alive while they run. The device identifier tests build a second platform over the same storage
 * directory to stand for a later run of the program.
 */
#include "Globals.h"

#include "Common.h"
#include "app/data/DataManager.h"
#include "azure/push/AzurePushNotification.h"

#include "support/TestPlatform.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::TestPlatform;

namespace {
// Accepts exactly 32 uppercase hex digits; braces, hyphens or lowercase letters make it fail.
bool isGuid(const QString &s)
{
    return QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(s).hasMatch();
}

// An absent machine id (nullopt) and a present but empty one are different inputs here. The caller
// owns the storage directory, so it can outlast the platform.
TestPlatform::Setup withoutMachineId(const QString &storage, std::optional<QByteArray> machineId = std::nullopt)
{
    TestPlatform::Setup setup;
    setup.machineId = machineId;
    setup.storageDirectory = storage;
    return setup;
}
} // namespace

TEST(GlobalsTest, LocaleIsChosenByTheLanguagesFirstTwoLetters)
{
    // The order matters to the cases: "fr" and the empty language match no entry and get it_IT,
    // which stands first. " EN-us\t" shows that blanks, case and region don't count, and "e" that
    // a single letter can still pick en_GB.
    const QStringList supported{QStringLiteral("it_IT"), QStringLiteral("en_GB")};
    const struct {
        const char *language;
        const char *locale;
    } cases[] = {
        {"en", "en_GB"}, {" EN-us\t", "en_GB"}, {"it", "it_IT"}, {"fr", "it_IT"}, {"", "it_IT"}, {"e", "en_GB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Globals::localeFor(QString::fromLatin1(c.language), supported), QString::fromLatin1(c.locale)) << c.language;
    // A null string is tried apart from the empty, non-null one in the table.
    EXPECT_EQ(Globals::localeFor(QString(), supported), QStringLiteral("it_IT"));
}

TEST(GlobalsTest, ManagersAndThePushTokenAreTheSingletons)
{
    // Addresses are compared, so an equal copy would not pass.
    EXPECT_EQ(&Globals::dataManager(), &DataManager::that());
    EXPECT_EQ(Globals::pushManager(), AzurePushNotification::that());
    EXPECT_EQ(Globals::devicePushToken(), AzurePushNotification::that()->devicePushToken());
    EXPECT_EQ(Common::devicePushToken(), Globals::devicePushToken());
}

TEST(GlobalsTest, EveryLanguageGivesTheOnlySupportedLocale)
{
    TestPlatform platform;
    for (const QString &language : {QStringLiteral("en"), QStringLiteral(""), QStringLiteral("it")}) {
        // The language changes on a live platform, so every pass needs a fresh answer.
        platform.platform().device().setLanguage(language);
        EXPECT_EQ(Globals::deviceLocale(), QStringLiteral("it_IT"));
    }
}

TEST(GlobalsTest, SettingsAndPackageFactsComeFromTheCurrentPlatform)
{
    TestPlatform::Setup setup;
    // Each key has its own value, so a getter reading the wrong key would show.
    setup.settingsIni = QStringLiteral("base-url=http://127.0.0.1:1/\nocr-url=http://127.0.0.1:2/\npush-sender=42\n"
                                       "analytics-tracking-id=UA-1-2\n");
    TestPlatform platform(setup);
    EXPECT_EQ(Globals::BASE_URL(), QStringLiteral("http://127.0.0.1:1/"));
    EXPECT_EQ(Globals::OCR_BASE_URL(), QStringLiteral("http://127.0.0.1:2/"));
    EXPECT_EQ(Globals::GCM_PROJECT_NUMBER(), QStringLiteral("42"));
    EXPECT_EQ(Globals::GA_TRACKING_ID(), QStringLiteral("UA-1-2"));
    EXPECT_EQ(Globals::BaseLocalStore(), platform.path(QStringLiteral("storage")));
    EXPECT_EQ(Globals::versionNumber(), QStringLiteral("8.5.1"));
    EXPECT_EQ(Globals::applicationID(), QStringLiteral("it.example.test"));
    EXPECT_FALSE(Globals::hasNetwork()); // forced offline
    platform.platform().device().setDebugger(true);
    EXPECT_TRUE(Globals::isDebugger());
}

TEST(GlobalsTest, DeviceUidIsThePlatformIdentifierWhenThereIsOne)
{
    // Declared outside the inner block so that both platforms share one directory.
    QTemporaryDir storage;
    QString first;
    {
        TestPlatform platform(withoutMachineId(storage.path(), QByteArray("0123456789abcdef0123456789abcdef\n")));
        first = Globals::deviceUid();
        EXPECT_EQ(first, platform.platform().identity().uniqueId());
        // Nothing is stored in this case, so the equal identifier of the second run comes from the
        // machine id again, not from a saved copy.
        EXPECT_FALSE(platform.platform().privateStore().item(Globals::DEVICE_ID_ITEM));
    }
    TestPlatform again(withoutMachineId(storage.path(), QByteArray("0123456789abcdef0123456789abcdef\n")));
    EXPECT_EQ(Globals::deviceUid(), first);
}

TEST(GlobalsTest, WithoutAMachineIdAStoredGuidIsKeptAcrossRuns)
{
    // A missing and an empty machine id must both lead to the stored GUID.
    for (const std::optional<QByteArray> &machineId : {std::optional<QByteArray>(), std::optional<QByteArray>("")}) {
        QTemporaryDir storage;
        QString first;
        {
            TestPlatform platform(withoutMachineId(storage.path(), machineId));
            first = Globals::deviceUid();
            ASSERT_TRUE(isGuid(first)) << first.toStdString();
            EXPECT_EQ(platform.platform().privateStore().item(Globals::DEVICE_ID_ITEM), first.toUtf8());
            EXPECT_EQ(Globals::deviceUid(), first);
        }
        // The first platform is gone by now; only the storage directory links the two runs.
        TestPlatform again(withoutMachineId(storage.path(), machineId));
        EXPECT_EQ(Globals::deviceUid(), first);
    }
}

TEST(GlobalsTest, AnEmptyOrUnreadableStoredIdIsReplaced)
{
    QTemporaryDir storage;
    TestPlatform platform(withoutMachineId(storage.path()));
    auto &store = platform.platform().privateStore();
    // The item exists but holds no bytes, which differs from an item never written.
    ASSERT_TRUE(store.setItem(Globals::DEVICE_ID_ITEM, QByteArray()));
    const QString made = Globals::deviceUid();
    EXPECT_TRUE(isGuid(made));
    EXPECT_EQ(store.item(Globals::DEVICE_ID_ITEM), made.toUtf8());

    // Opening with WriteOnly truncates the file, so the whole store is overwritten behind the live
    // store object. Closing it flushes the bytes before the next deviceUid() reads.
    QFile damaged(store.filePath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a store");
    damaged.close();
    const QString remade = Globals::deviceUid();
    EXPECT_TRUE(isGuid(remade));
    // The old identifier is lost with the damaged file, so a new one is made, and the repeated
    // call below must then keep it.
    EXPECT_NE(remade, made);
    EXPECT_EQ(Globals::deviceUid(), remade);
}
