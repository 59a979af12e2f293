// The Debian package that `./dev package` makes, unpacked into a scratch
// root: its program finds its package without options, starts headless and
// shows the page. Skipped until the package has been made.

#include "support/LoopHelpers.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(InstalledPackageEngine, TheUnpackedPackageStartsHeadlessAndShowsThePage)
{
    const QStringList debs = QDir(BRENTOLA_BINARY_DIR).entryList({"brentola_*.deb"}, QDir::Files, QDir::Time);
    if (debs.isEmpty())
        GTEST_SKIP() << "no package: run ./dev package";
    QTemporaryDir root;
    QProcess unpack;
    unpack.start("dpkg", {"-x", QDir(BRENTOLA_BINARY_DIR).filePath(debs.first()), root.path()});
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
