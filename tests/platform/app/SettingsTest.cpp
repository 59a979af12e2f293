/*
 * Checks how Settings combines its files and options, which values it refuses, and that the
 * settings files in the source tree match the keys the program knows. Most tests write small files
 * into a temporary folder, build a Settings from their paths and compare what it reports. Two read
 * the real files under BRENTOLA_SOURCE_DIR, so a change to Settings::keys() or to a key's meaning
 * has to be made in dist/settings.ini as well.
 */
#include "platform/app/Settings.h"

#include "support/TestFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::Settings;

TEST(SettingsTest, EachFileOverridesTheOneBeforeAndOptionsOverrideThemAll)
{
    QTemporaryDir dir;
    const QString package = dir.filePath("package.ini");
    const QString system = dir.filePath("etc.ini");
    const QString user = dir.filePath("user.ini");
    // Each key is overridden at a different depth: base-url stands only here, ocr-url is replaced
    // by the system file, push-sender by the system and then the user file, and the tracking id by
    // an option.
    ASSERT_TRUE(testsupport::writeFile(package, "base-url=http://127.0.0.1:1/api\nocr-url=http://127.0.0.1:2/\n"
                                                "push-sender=123\nanalytics-tracking-id=UA-1-1\n"));
    ASSERT_TRUE(testsupport::writeFile(system, "ocr-url=https://ocr.example/x\npush-sender=456\nlist=a,b\n"));
    ASSERT_TRUE(testsupport::writeFile(user, "push-sender=789\n"));
    // The missing file sits in the middle to show that it is skipped without cutting off the user
    // file after it; filesRead() must not list it.
    const Settings s({package, system, dir.filePath("missing.ini"), user},
                     {{Settings::ANALYTICS_TRACKING_ID, QStringLiteral("UA-2-2")}});
    // Written without a closing slash, the address is read back with one.
    EXPECT_EQ(s.value(Settings::BASE_URL), QStringLiteral("http://127.0.0.1:1/api/"));
    EXPECT_EQ(s.source(Settings::BASE_URL), package);
    EXPECT_EQ(s.value(Settings::OCR_URL), QStringLiteral("https://ocr.example/x/"));
    EXPECT_EQ(s.source(Settings::OCR_URL), system);
    EXPECT_EQ(s.value(Settings::PUSH_SENDER), QStringLiteral("789"));
    EXPECT_EQ(s.source(Settings::PUSH_SENDER), user);
    EXPECT_EQ(s.value(Settings::ANALYTICS_TRACKING_ID), QStringLiteral("UA-2-2"));
    EXPECT_EQ(s.source(Settings::ANALYTICS_TRACKING_ID), Settings::FROM_COMMAND_LINE);
    EXPECT_TRUE(s.value(Settings::ANALYTICS_URL).isNull());
    EXPECT_EQ(s.source(Settings::ANALYTICS_URL), Settings::FROM_DEFAULT);
    // QSettings' INI format takes an unquoted comma for a list separator; the value must still
    // come back as one text. An unknown key stays readable and is also reported with its file.
    EXPECT_EQ(s.value(QStringLiteral("list")), QStringLiteral("a,b"));
    EXPECT_EQ(s.filesRead(), QStringList({package, system, user}));
    EXPECT_EQ(s.unknownKeys(), QStringList{"list in " + system});
}

TEST(SettingsTest, TheSystemFolderCanBeNamedForTests)
{
    qputenv("BRENTOLA_SYSCONFDIR", "/tmp/some-etc");
    EXPECT_EQ(Settings::systemFile(), QStringLiteral("/tmp/some-etc/settings.ini"));
    // The variable belongs to the whole process, so it must be gone before the default path is
    // checked and before other tests run.
    qunsetenv("BRENTOLA_SYSCONFDIR");
    EXPECT_EQ(Settings::systemFile(), QStringLiteral("/etc/brentola/settings.ini"));
}

// Each value outside its form or range is refused with its key, its value
// and what it must be; the limits a run uses never wrap.
TEST(SettingsTest, ValuesOutsideTheirRangeOrFormAreProblemsNamingKeyValueAndRange)
{
    // Valid addresses precede each case, so that only the case's own line can raise a problem. The
    // ftp case gives base-url a second time, and the later line has to count.
    const QString good = "base-url=http://127.0.0.1:1/\nocr-url=http://127.0.0.1:2/\n";
    // `problem` is a part of the expected message; a null one marks the case whose values are all
    // accepted. The numbers aim at overflow: 4294967296 is 2^32 and would wrap to 0 in 32 bits,
    // 2147483648 is one above the largest int, and 9000000000000 MiB exceeds 64 signed bits once
    // turned into bytes. Keys of 31 and 32 bytes both give 44 base64 characters, so the text's
    // length cannot tell them apart; the "!" checks that stray characters are not skipped.
    const struct {
        QString lines;
        QString problem;
    } cases[] = {
        {"content-start-limit-ms=4294967296", "content-start-limit-ms '4294967296' is out of range: it must be a whole number from 1000 to 600000"},
        {"content-start-limit-ms=2147483648", "content-start-limit-ms '2147483648' is out of range"},
        {"content-start-limit-ms=999", "content-start-limit-ms '999' is out of range"},
        {"content-start-limit-ms=fast", "content-start-limit-ms 'fast' is out of range"},
        {"content-unpack-limit-mib=9000000000000", "content-unpack-limit-mib '9000000000000' is out of range: it must be a whole number from 1 to 65536"},
        {"content-unpack-limit-mib=0", "content-unpack-limit-mib '0' is out of range"},
        {"content-unpack-limit-mib=99999999999999999999999", "content-unpack-limit-mib '99999999999999999999999' is out of range"},
        {"update-public-key=abc", "update-public-key 'abc' is not a key: it must be base64 of a raw 32-byte Ed25519 public key, or empty"},
        {"update-public-key=" + QByteArray(31, 'k').toBase64(), "update-public-key '" + QByteArray(31, 'k').toBase64() + "' is not a key"},
        {"update-public-key=" + QByteArray(32, 'k').toBase64() + "!", "is not a key"},
        {"delta-updates=maybe", "delta-updates 'maybe' is not true or false"},
        {"base-url=ftp://x/", "base-url 'ftp://x/' is not an http or https address with a host"},
        {"content-start-limit-ms=600000\ncontent-unpack-limit-mib=65536\nupdate-public-key=" + QByteArray(32, 'k').toBase64()
             + "\ndelta-updates=false",
         QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines.toStdString());
        QTemporaryDir dir;
        ASSERT_TRUE(testsupport::writeFile(dir.filePath("s.ini"), (good + c.lines + "\n").toUtf8()));
        const Settings s({dir.filePath("s.ini")});
        const QStringList problems = s.problems();
        if (c.problem.isNull()) {
            EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
            // The upper limits themselves are allowed. 65536 MiB is 68719476736 bytes, hence the
            // 64-bit factor in the next check.
            EXPECT_EQ(s.contentStartLimit(), 600000);
            EXPECT_EQ(s.contentUnpackLimit(), 65536LL * 1024 * 1024);
            EXPECT_EQ(s.updatePublicKey(), QString::fromLatin1(QByteArray(32, 'k').toBase64()));
            EXPECT_FALSE(s.deltaUpdates());
            continue;
        }
        // Stops the test here on a wrong count, since first() below needs an entry.
        ASSERT_EQ(problems.size(), 1) << problems.join('\n').toStdString();
        EXPECT_TRUE(problems.first().contains(c.problem)) << problems.first().toStdString();
        // A refused value must not leak into the limits: even then they stay at or above their
        // minimum, 1000 ms and 1 MiB, which a value wrapped to 0 or below would miss.
        EXPECT_GE(s.contentStartLimit(), 1000);
        EXPECT_GE(s.contentUnpackLimit(), 1024 * 1024);
    }
    const Settings none({});
    EXPECT_EQ(none.contentStartLimit(), Settings::DEFAULT_CONTENT_START_LIMIT_MS);
    EXPECT_TRUE(none.updatePublicKey().isEmpty());
    EXPECT_TRUE(none.deltaUpdates());
}

TEST(SettingsTest, ShippedSettingsNameEveryValueAndOnlyKnownKeys)
{
    const Settings s({QStringLiteral(BRENTOLA_SOURCE_DIR "/package/settings.ini")});
    for (const QString &key : {Settings::BASE_URL, Settings::OCR_URL, Settings::PUSH_SENDER, Settings::ANALYTICS_TRACKING_ID,
                               Settings::ANALYTICS_URL})
        EXPECT_FALSE(s.value(key).isEmpty()) << key.toStdString();
    EXPECT_TRUE(s.unknownKeys().isEmpty()) << s.unknownKeys().join('\n').toStdString();
    EXPECT_TRUE(s.problems().isEmpty()) << s.problems().join('\n').toStdString();
}

// The system's file that the package installs sets nothing, and explains
// every key the program knows with the same words as --help.
TEST(SettingsTest, TheSystemFileCommentsOutAndExplainsEveryKnownKey)
{
    const QString path = QStringLiteral(BRENTOLA_SOURCE_DIR "/dist/settings.ini");
    // Shows that the file was really found; the null BASE_URL checked at the end would hold for a
    // missing file too.
    EXPECT_TRUE(Settings({path}).filesRead() == QStringList{path});
    const QStringList lines = QString::fromUtf8(testsupport::readAll(path)).split('\n');
    // Finds lines that start with neither ";" nor white space; empty lines pass.
    EXPECT_TRUE(lines.filter(QRegularExpression("^[^;\\s]")).isEmpty()) << "every line is a comment";
    QStringList named;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A semicolon directly before the name marks a commented-out setting; one followed by a
        // space marks explanation.
        const auto m = QRegularExpression("^;([a-z-]+)=").match(lines[i]);
        if (!m.hasMatch())
            continue;
        named << m.captured(1);
        // Collects the explanation upwards from the setting to the first line that does not start
        // with "; ", prepending to keep the reading order. "; One" and "; two" above ";some-key="
        // give "One two".
        QStringList comment;
        for (qsizetype j = i - 1; j >= 0 && lines[j].startsWith("; "); --j)
            comment.prepend(lines[j].mid(2));
        const QString explained = comment.join(' ');
        // A name that matches no known key passes unnoticed here; the comparison of the two lists
        // below catches it.
        for (const Settings::Key &key : Settings::keys()) {
            if (key.name == m.captured(1)) {
                EXPECT_EQ(explained, key.meaning) << key.name.toStdString();
            }
        }
    }
    QStringList known;
    for (const Settings::Key &key : Settings::keys())
        known << key.name;
    // Compares order as well, so the file must list each key once and in the order of
    // Settings::keys().
    EXPECT_EQ(named, known);
    EXPECT_TRUE(Settings({path}).value(Settings::BASE_URL).isNull());
}

TEST(SettingsTest, TheUpdateKeyLineAsKeygenPrintsItReadsBackWhole)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("settings.ini"));
    {
        // The inner block closes the file, and so writes it out, before Settings reads it.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The spaces around the first "=" must go, while the "=" that ends the key must stay.
        f.write("update-public-key = bFX99ol3ly/VR0wGvs/hHDXSpW8czMyS3mPUDYPOuOg=\n");
    }
    EXPECT_EQ(Settings({ini}).updatePublicKey(), QStringLiteral("bFX99ol3ly/VR0wGvs/hHDXSpW8czMyS3mPUDYPOuOg="));
    // An empty option turns the file's key off.
    EXPECT_EQ(Settings({ini}, {{Settings::UPDATE_PUBLIC_KEY, QString()}}).updatePublicKey(), QString());
    EXPECT_TRUE(Settings({dir.filePath(QStringLiteral("none.ini"))}).updatePublicKey().isEmpty());
}
