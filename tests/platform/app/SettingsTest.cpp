#include "platform/app/Settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::Settings;

TEST(SettingsTest, OptionsOverrideTheFileAndAddressesEndInASlash)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("settings.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("base-url=http://127.0.0.1:1/api\nocr-url=http://127.0.0.1:2/\npush-sender=123\nlist=a,b\n");
    }
    const Settings s(ini, {{Settings::OCR_URL, QStringLiteral("https://ocr.example/x")}});
    EXPECT_EQ(s.value(Settings::BASE_URL), QStringLiteral("http://127.0.0.1:1/api/"));
    EXPECT_EQ(s.value(Settings::OCR_URL), QStringLiteral("https://ocr.example/x/"));
    EXPECT_EQ(s.value(Settings::PUSH_SENDER), QStringLiteral("123"));
    EXPECT_EQ(s.value(QStringLiteral("list")), QStringLiteral("a,b"));
    EXPECT_TRUE(s.value(Settings::ANALYTICS_TRACKING_ID).isNull());
}

TEST(SettingsTest, ShippedSettingsNameEveryValue)
{
    const Settings s(QStringLiteral(BRENTOLA_SOURCE_DIR "/package/settings.ini"));
    for (const QString &key : {Settings::BASE_URL, Settings::OCR_URL, Settings::PUSH_SENDER, Settings::ANALYTICS_TRACKING_ID,
                               Settings::ANALYTICS_URL})
        EXPECT_FALSE(s.value(key).isEmpty()) << key.toStdString();
}

TEST(SettingsTest, TheUpdateKeyLineAsKeygenPrintsItReadsBackWhole)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("settings.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("update-public-key = bFX99ol3ly/VR0wGvs/hHDXSpW8czMyS3mPUDYPOuOg=\n");
    }
    EXPECT_EQ(Settings(ini).updatePublicKey(), QStringLiteral("bFX99ol3ly/VR0wGvs/hHDXSpW8czMyS3mPUDYPOuOg="));
    // An empty option turns the file's key off.
    EXPECT_EQ(Settings(ini, {{Settings::UPDATE_PUBLIC_KEY, QString()}}).updatePublicKey(), QString());
    EXPECT_TRUE(Settings(dir.filePath(QStringLiteral("none.ini"))).updatePublicKey().isEmpty());
}
