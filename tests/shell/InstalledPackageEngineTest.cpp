// The shell's Debian package that `./dev package` makes, unpacked alone into
// a scratch root: its program finds its package without options, starts
// headless and shows the page, with no development service installed.
// Skipped until the package has been made.

#include "support/BuiltPackages.h"
#include "support/LoopHelpers.h"

#include <QDir>
#include <QProcess>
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

    QTemporaryDir home;
    QProcess shell;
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
}
