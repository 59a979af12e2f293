// The Debian packages that `./dev package` makes: the shell's package holds
// no development service, and the installation's settings are a conffile
// with every key commented out. Skipped until the packages have been made.

#include "support/BuiltPackages.h"
#include "support/ProcessRun.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The paths of the package's files, as "./usr/bin/brentola".
QStringList contents(const QString &deb)
{
    const auto run = testsupport::runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), deb});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList paths;
    for (const QString &line : QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        paths << line.mid(line.indexOf(QStringLiteral(" ./")) + 1).section(QStringLiteral(" -> "), 0, 0);
    return paths;
}

} // namespace

TEST(InstalledPackage, EachProgramIsInItsOwnPackage)
{
    const struct {
        const char *package;
        const char *path;
        bool present;
    } cases[] = {
        {"brentola", "./usr/bin/brentola", true},
        {"brentola", "./usr/bin/brentola-tool", true},
        {"brentola", "./usr/share/brentola/package/application.xml", true},
        {"brentola", "./usr/share/man/man1/brentola.1.gz", true},
        {"brentola", "./usr/share/man/man1/brentola-tool.1.gz", true},
        {"brentola", "./etc/brentola/settings.ini", true},
        {"brentola", "./usr/bin/brentola-devservice", false},
        {"brentola", "./usr/share/brentola/devservice/sample-config.json", false},
        {"brentola-devservice", "./usr/bin/brentola-devservice", true},
        {"brentola-devservice", "./usr/share/brentola/devservice/sample-config.json", true},
        {"brentola-devservice", "./usr/share/man/man1/brentola-devservice.1.gz", true},
        {"brentola-devservice", "./usr/bin/brentola", false},
        {"brentola-devservice", "./usr/share/brentola/package/application.xml", false},
    };
    for (const auto &c : cases) {
        const QString deb = testsupport::builtPackage(QString::fromLatin1(c.package));
        if (deb.isNull())
            GTEST_SKIP() << "no package " << c.package << ": run ./dev package";
        EXPECT_EQ(contents(deb).contains(QString::fromLatin1(c.path)), c.present) << c.package << ": " << c.path;
    }
}

TEST(InstalledPackage, TheSettingsInEtcAreAConffileWithEveryKeyCommentedOut)
{
    const QString deb = testsupport::builtPackage(QStringLiteral("brentola"));
    if (deb.isNull())
        GTEST_SKIP() << "no package: run ./dev package";
    const auto conffiles = testsupport::runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), deb, QStringLiteral("conffiles")});
    ASSERT_EQ(conffiles.exitCode, 0) << conffiles.err.toStdString();
    EXPECT_EQ(conffiles.out, "/etc/brentola/settings.ini\n");

    const auto tar = testsupport::runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("--fsys-tarfile"), deb});
    ASSERT_EQ(tar.exitCode, 0) << tar.err.toStdString();
    const auto file = testsupport::runProgram(QStringLiteral("tar"), {QStringLiteral("-xOf"), QStringLiteral("-"), QStringLiteral("./etc/brentola/settings.ini")}, tar.out);
    ASSERT_EQ(file.exitCode, 0) << file.err.toStdString();
    const QString text = QString::fromUtf8(file.out);
    // Commented keys are there to be taken in; no key is set.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("^[;#]\\s*base-url\\s*="), QRegularExpression::MultilineOption))) << file.out.toStdString();
    const QRegularExpression setting(QStringLiteral("^\\s*[^;#\\[\\s][^=]*="), QRegularExpression::MultilineOption);
    EXPECT_FALSE(text.contains(setting)) << file.out.toStdString();
}

TEST(InstalledPackage, TheManPageNamesTheInstalledSettingsFilesAndNothingOfTheBuildMachine)
{
    const QString deb = testsupport::builtPackage(QStringLiteral("brentola"));
    if (deb.isNull())
        GTEST_SKIP() << "no package: run ./dev package";
    const auto tar = testsupport::runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("--fsys-tarfile"), deb});
    ASSERT_EQ(tar.exitCode, 0) << tar.err.toStdString();
    const auto gz = testsupport::runProgram(QStringLiteral("tar"), {QStringLiteral("-xOf"), QStringLiteral("-"), QStringLiteral("./usr/share/man/man1/brentola.1.gz")}, tar.out);
    ASSERT_EQ(gz.exitCode, 0) << gz.err.toStdString();
    const auto page = testsupport::runProgram(QStringLiteral("gzip"), {QStringLiteral("-dc")}, gz.out);
    ASSERT_EQ(page.exitCode, 0);
    // help2man writes a "-" as "\-".
    const QString text = QString::fromUtf8(page.out).remove(QLatin1Char('\\'));
    for (const char *installed : {"/usr/share/brentola/package/settings.ini", "/etc/brentola/settings.ini",
                                  "$XDG_CONFIG_HOME/brentola/settings.ini"})
        EXPECT_TRUE(text.contains(QLatin1String(installed))) << installed << "\n" << page.out.toStdString();
    for (const QString &machine : {QStringLiteral(BRENTOLA_BINARY_DIR), QStringLiteral(BRENTOLA_SOURCE_DIR), QDir::homePath(),
                                   QStringLiteral("(from ")})
        EXPECT_FALSE(text.contains(machine)) << machine.toStdString() << "\n" << page.out.toStdString();
}
