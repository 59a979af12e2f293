// The shell's Debian package that `./dev package` makes, unpacked alone into
// a scratch root: its program finds its package without options, reads the
// settings file the package installs in etc/brentola (the scratch root's,
// through BRENTOLA_SYSCONFDIR, standing for /etc/brentola), starts headless
// and shows the page, with no development service installed. Skipped until
// the package has been made.

#include "support/BuiltPackages.h"
#include "support/LoopHelpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(InstalledPackageEngine, TheUnpackedPackageStartsHeadlessAndShowsThePage)
{
    const QString deb = testsupport::builtPackage(QStringLiteral("brentola"));
    if (deb.isNull())
        GTEST_SKIP() << "no package: run ./dev package";
    QTemporaryDir root;
    QProcess unpack;
    unpack.start("dpkg", {"-x", deb, root.path()});
    ASSERT_TRUE(unpack.waitForFinished(60000));
    ASSERT_EQ(unpack.exitCode(), 0) << unpack.readAllStandardError().toStdString();

    // The operator sets one key in the installed, all-commented file.
    const QString etc = root.filePath("etc/brentola");
    QFile settings(etc + "/settings.ini");
    ASSERT_TRUE(settings.open(QIODevice::Append));
    settings.write("content-start-limit-ms = 30000\n");
    settings.close();

    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BRENTOLA_SYSCONFDIR", etc);
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    QProcess check;
    check.setProcessEnvironment(env);
    check.start(root.filePath("usr/bin/brentola"), {"--check", "--storage-dir", home.filePath("storage"), "--cache-dir",
                                                    home.filePath("cache")});
    ASSERT_TRUE(check.waitForFinished(30000));
    const QByteArray checked = check.readAllStandardOutput() + check.readAllStandardError();
    EXPECT_EQ(check.exitCode(), 0) << checked.toStdString();
    EXPECT_TRUE(checked.contains("content-start-limit-ms: 30000 (from " + etc.toUtf8() + "/settings.ini)"))
        << checked.toStdString();

    QProcess shell;
    shell.setProcessEnvironment(env);
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start(root.filePath("usr/bin/brentola"), {"--headless", "--offline", "--storage-dir", home.filePath("storage"),
                                                    "--cache-dir", home.filePath("cache")});
    ASSERT_TRUE(shell.waitForStarted(10000));
    QByteArray out;
    const bool started = testsupport::waitUntil([&] {
        out += shell.readAll();
        return out.contains("\nonBridgeStarted\n");
    }, 60000);
    shell.kill();
    shell.waitForFinished(10000);
    ASSERT_TRUE(started) << out.toStdString();
    EXPECT_TRUE(out.contains("package: " + QDir::cleanPath(root.filePath("usr/share/brentola/package")).toUtf8() + "\n"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("storage/www/index.html?start")) << out.toStdString();
    EXPECT_TRUE(out.contains("settings from " + etc.toUtf8() + "/settings.ini: content-start-limit-ms\n"))
        << out.toStdString();
}
