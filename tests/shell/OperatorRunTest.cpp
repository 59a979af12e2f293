// The program as an operator runs it: the settings files, the check before a
// run, options that need no display, one run per storage folder, and a
// storage folder on a full disk.

#include "support/FullDisk.h"
#include "support/ProcessRun.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// BRENTOLA_BINARY_DIR expands to a string literal that joins with the one after it, so both paths
// are fixed when the test is compiled.
const QString PROGRAM = QStringLiteral(BRENTOLA_BINARY_DIR "/brentola");
// The tests share this package, so one that needs a damaged package copies it into its own
// temporary folder first.
const QString PACKAGE = QStringLiteral(BRENTOLA_BINARY_DIR "/package");

// A run's own system and user settings folders, and its storage and cache.
struct Machine {
    // Must stay the first member: the paths below are initialised from it in declaration order. It
    // is also destroyed last, and removes the whole tree from disk.
    QTemporaryDir dir;
    QString etc = dir.filePath("etc/brentola");
    QString config = dir.filePath("config");
    // The constructor does not make this folder. The check test expects it to be reported as "(to
    // be created)" and to be absent afterwards.
    QString storage = dir.filePath("storage");
    QString runtime = dir.filePath("runtime");

    Machine()
    {
        QDir().mkpath(runtime);
        // The XDG rules want the runtime folder open to its owner alone, and Qt checks its
        // permissions.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Only the folders are made. Without a settings file written by the test, a run finds
        // neither a system nor a user file and has just the package's own settings.
        QDir().mkpath(etc);
        QDir().mkpath(config + "/brentola");
    }
    QString systemFile() const { return etc + "/settings.ini"; }
    QString userFile() const { return config + "/brentola/settings.ini"; }

    // Starts from the test's own environment, so PATH and the like still reach the program, then
    // redirects the places where it looks for settings. Without withDisplay, DISPLAY and
    // QT_QPA_PLATFORM pass through as they are.
    QProcessEnvironment environment(bool withDisplay = false) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BRENTOLA_SYSCONFDIR", etc);
        env.insert("XDG_CONFIG_HOME", config);
        env.insert("XDG_RUNTIME_DIR", runtime);
        // An inherited QT_QPA_PLATFORM such as "offscreen" would let the program start with no
        // display at all, and so hide an attempt to open one.
        if (withDisplay) {
            // A display that is not there, and nothing that says headless.
            env.remove("QT_QPA_PLATFORM");
            env.insert("DISPLAY", ":98");
        }
        return env;
    }
    // Tests append further options after these, sometimes naming the same folder option again.
    // Their expected messages name the later folder, so they count on the last occurrence winning.
    QStringList folders(const QString &app = PACKAGE) const
    {
        return {"--app-dir", app, "--storage-dir", storage, "--cache-dir", dir.filePath("cache")};
    }
    // withDisplay changes only the environment. A run that is to work without a window still needs
    // --headless among its arguments.
    testsupport::ProcessRun run(const QStringList &args, bool withDisplay = false, int timeoutMs = 30000) const
    {
        return testsupport::runProgramIn(environment(withDisplay), PROGRAM, args, timeoutMs);
    }
};

// Skipping empty parts drops the piece after the final newline, so "a\n" gives one line and not
// two. The tests that expect exactly one line rely on this; blank lines in the output go
// unnoticed.
QStringList linesOf(const testsupport::ProcessRun &run)
{
    return QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
}

// Makes a run end by itself after one picture. Tests that expect a refusal pass it too, so a run
// that starts after all still comes to an end.
const QStringList FIRST_FRAME{"--headless", "--offline", "--screenshot", "frame.png", "--exit-after-screenshot"};
} // namespace

TEST(OperatorRunTest, CheckTellsWhatARunWouldUseOrNamesEachProblemWithoutADisplay)
{
    Machine m;
    // A plain file standing where a folder is wanted. Creating something below it fails for every
    // user, root included, which a folder with its write permission removed would not ensure.
    const QString aFile = m.dir.filePath("a-file");
    ASSERT_TRUE(testsupport::writeFile(aFile, "x"));
    const QString noDescriptor = m.dir.filePath("no-descriptor");
    ASSERT_TRUE(QDir().mkpath(noDescriptor));
    // A package whose database lacks a table of the schema.
    const QString oldDatabase = m.dir.filePath("old-database");
    // The target must not exist yet: cp -r into an existing folder would put the copy one level
    // deeper, at old-database/package, and the paths below would miss it.
    ASSERT_EQ(QProcess::execute("cp", {"-r", PACKAGE, oldDatabase}), 0);
    // Needs the sqlite3 command on the PATH. If it cannot be started, execute() returns a negative
    // value and the assertion stops the test here.
    ASSERT_EQ(QProcess::execute("sqlite3", {oldDatabase + "/storage/db.sqlite", "DROP TABLE ActionQueue"}), 0);
    // 32 bytes encode to 44 characters ending in "=". The good case therefore also shows that a
    // settings line is split at its first "=" and that the value keeps its own. The malformed key
    // further down has 12 characters, which hold only 9 bytes.
    const QString key = QByteArray(32, 'k').toBase64();
    // Each case gives the system settings file, extra options, the exit status and text the output
    // must hold. The value 4294967296 is 2^32, one more than an unsigned 32-bit number can hold,
    // and must be reported as written, not wrapped to 0. In the "line without =" case the comment
    // and the blank line count, so the bad line is number 3.
    const struct {
        QString name;
        QByteArray systemFile;
        QStringList options;
        int status;
        // Fragments, not whole lines: each must occur somewhere within a line, so an entry can
        // stop before a part that varies, such as the version.
        QStringList says;
    } cases[] = {
        {"good", "base-url=https://user:pw@service.example/api\nupdate-public-key=" + key.toUtf8() + "\n", {}, 0,
         {"package: " + PACKAGE, "descriptor: " + PACKAGE + "/application.xml (id it.brentola.tessavo, version ",
          "storage folder: " + m.storage + " (to be created)",
          "database: " + PACKAGE + "/storage/db.sqlite (tables ActionQueue, QuarnStore)",
          "settings file: " + m.dir.filePath("etc/brentola/settings.ini"),
          "base-url: https://service.example/api/ (from " + m.dir.filePath("etc/brentola/settings.ini") + ")",
          "ocr-url: http://127.0.0.1:8790/ (from " + PACKAGE + "/settings.ini)", "update-public-key: " + key + " (from",
          "content-start-limit-ms: 20000 (from " + PACKAGE + "/settings.ini)", "the check found no problem"}},
        {"bad address", {}, {"--base-url", "ftp://x/"}, 1,
         {"problem: base-url 'ftp://x/' is not an http or https address with a host", "the check found 1 problem"}},
        {"unwritable folder", {}, {"--storage-dir", aFile + "/storage"}, 1,
         {"problem: the storage folder " + aFile + "/storage cannot be used: it cannot be created in " + aFile}},
        {"storage is a file, cache cannot be made", {}, {"--storage-dir", aFile, "--cache-dir", aFile + "/cache"}, 1,
         {"problem: the storage folder " + aFile + " cannot be used: it is not a folder",
          "problem: the cache folder " + aFile + "/cache cannot be used: it cannot be created in " + aFile,
          "the check found 2 problems"}},
        {"missing descriptor", {}, {"--app-dir", noDescriptor}, 1,
         {"problem: the descriptor " + noDescriptor + "/application.xml cannot be read: it cannot be opened"}},
        {"database without a table", {}, {"--app-dir", oldDatabase}, 1,
         {"problem: the database " + oldDatabase + "/storage/db.sqlite does not match the schema: it lacks the table ActionQueue"}},
        {"malformed key", "update-public-key=bm90IGEga2V5\n", {}, 1,
         {"problem: update-public-key 'bm90IGEga2V5' is not a key: it must be base64 of a raw 32-byte Ed25519 public key"}},
        {"out of range", "content-start-limit-ms=4294967296\n", {}, 1,
         {"problem: content-start-limit-ms '4294967296' is out of range: it must be a whole number from 1000 to 600000"}},
        {"unknown key", "base-ulr=https://x/\n", {}, 1, {"problem: unknown setting base-ulr in " + m.systemFile()}},
        {"line without =", "; a comment\n\nbase-url https://good.example/\n", {}, 1,
         {"problem: " + m.systemFile() + " line 3 is not key = value: base-url https://good.example/"}},
        {"key in a section", "[brentola]\nbase-url=https://good.example/\n", {}, 1,
         {"problem: " + m.systemFile() + " line 2: base-url lies in the section [brentola] and is not read; settings take no sections"}},
        {"push sender not digits", "push-sender=abc\n", {}, 1, {"problem: push-sender 'abc' is not decimal digits"}},
        {"tracking id of another form", "analytics-tracking-id=zzz\n", {}, 1,
         {"problem: analytics-tracking-id 'zzz' is not \"UA-\" digits \"-\" digits, nor empty"}},
        {"empty screen", {}, {"--screen", "0x0"}, 1, {"problem: --screen wants WIDTHxHEIGHT, e.g. 1080x1920"}},
        {"delay without a picture", {}, {"--screenshot-delay", "5"}, 1, {"problem: --screenshot-delay needs --screenshot FILE"}},
        {"missing camera picture", {}, {"--camera-image", "/nonexist"}, 1,
         {"problem: --camera-image /nonexist: no such picture or folder can be read"}},
        {"pixel ratio too large", {}, {"--pixel-ratio", "99"}, 1, {"problem: --pixel-ratio wants a number from 0.25 to 5"}},
        {"log file in no folder", {}, {"--log-file", "/proc/x/y"}, 1, {"problem: the log file /proc/x/y cannot be written: "}},
    };
    // The cases share one Machine. The system file is rewritten each time, with nothing in it
    // where a case gives none, so no setting carries over to the next case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_TRUE(testsupport::writeFile(m.systemFile(), c.systemFile));
        // The environment names a display that cannot be reached, so a check that tried to open a
        // window would fail here.
        const auto run = m.run(m.folders() + c.options + QStringList{"--check"}, true);
        EXPECT_EQ(run.exitCode, c.status) << run.out.toStdString();
        const QStringList lines = linesOf(run);
        for (const QString &line : c.says)
            EXPECT_FALSE(lines.filter(line).isEmpty()) << line.toStdString() << "\n" << run.out.toStdString();
        // The good case sets base-url with "user:pw@" and expects the address printed without it.
        // Searching the whole output also catches the password in a line that no case lists.
        EXPECT_TRUE(run.out.indexOf("pw") < 0) << "no password is shown";
        EXPECT_FALSE(QFileInfo::exists(m.storage)) << "the check creates nothing";
    }
}

TEST(OperatorRunTest, OptionsThatOnlyPrintNeedNoDisplayAndEveryProgramTellsTheOneVersion)
{
    Machine m;
    // These runs get no folder options at all; the settings paths come from the environment alone.
    for (const QString &option : {"--version", "--help"}) {
        SCOPED_TRACE(option.toStdString());
        const auto run = m.run({option}, true);
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
        if (option == "--version")
            EXPECT_EQ(run.out, "brentola " BRENTOLA_VERSION "\n");
    }
    // The help text shows the paths in force, so it must follow the redirected environment. No
    // --app-dir is given, yet base-url is expected from PACKAGE, so that has to be the program's
    // default package.
    const auto help = m.run({"--help"}, true);
    EXPECT_TRUE(help.out.contains(("  " + m.systemFile() + " (the system's").toUtf8())) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(("  " + m.userFile() + " (the user's)").toUtf8()));
    EXPECT_TRUE(help.out.contains(("  base-url (from " + PACKAGE + "/settings.ini)").toUtf8()));

    // Each tool must print its own file name followed by the version shared with the main program.
    for (const QString &program : {QStringLiteral(BRENTOLA_BINARY_DIR "/tools/brentola-tool/brentola-tool"),
                                   QStringLiteral(BRENTOLA_BINARY_DIR "/tools/devservice/brentola-devservice")}) {
        const auto run = testsupport::runProgramIn(m.environment(true), program, {"--version"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, QFileInfo(program).fileName().toUtf8() + " " BRENTOLA_VERSION "\n");
    }
    // A run logs the same version first, also into its log file.
    const QString logFile = m.dir.filePath("run.log");
    const auto run = m.run(m.folders() + FIRST_FRAME + QStringList{"--log-file", logFile});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
    // value(0) gives an empty string when there are no lines, so the comparison fails without
    // reading past the end. The output line is bare, while the log file's line may have a prefix,
    // hence endsWith below.
    EXPECT_EQ(linesOf(run).value(0), "brentola " BRENTOLA_VERSION);
    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readLine().endsWith(" brentola " BRENTOLA_VERSION "\n"));
}

TEST(OperatorRunTest, EachSettingsFileOverridesTheOneBeforeAndTheLogNamesTheFilesNotTheValues)
{
    Machine m;
    ASSERT_TRUE(testsupport::writeFile(m.systemFile(), "base-url=http://127.0.0.1:1/from-etc\nocr-url=http://127.0.0.1:1/etc-ocr\n"));
    ASSERT_TRUE(testsupport::writeFile(m.userFile(), "ocr-url=http://127.0.0.1:1/user-ocr\n"));
    // Online, so that the configuration fetch (at 300 ms) goes to the address.
    const auto run = m.run(m.folders() + QStringList{"--headless", "--screenshot", m.dir.filePath("f.png"), "--screenshot-delay",
                                                      "1000", "--exit-after-screenshot", "--analytics-url", "http://127.0.0.1:1/collect"});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
    // contains() on the list compares whole lines. The system file also sets ocr-url, but the user
    // file overrides it, so a line naming both keys for the system file would not match.
    const QStringList lines = linesOf(run);
    EXPECT_TRUE(lines.contains("settings from " + m.systemFile() + ": base-url")) << run.out.toStdString();
    EXPECT_TRUE(lines.contains("settings from " + m.userFile() + ": ocr-url"));
    EXPECT_TRUE(lines.contains("settings from the command line: analytics-url"));
    EXPECT_FALSE(lines.filter("configuration fetch sent: http://127.0.0.1:1/from-etc/").isEmpty()) << "the setting took effect";

}

TEST(OperatorRunTest, ASettingsFileThatCannotBeUsedEndsTheStartWithOneLine)
{
    Machine m;
    // Taken as MiB, 9000000000000 is about 9.4e18 bytes, beyond the signed 64-bit limit of about
    // 9.2e18, so it has to be refused before any conversion to bytes. Reported line numbers count
    // comments, section headers and blank lines.
    const struct {
        QByteArray userFile;
        QString says;
    } cases[] = {
        {"content-unpack-limit-mib=9000000000000\n",
         "content-unpack-limit-mib '9000000000000' is out of range: it must be a whole number from 1 to 65536"},
        {"base-url https://good.example/\n", m.userFile() + " line 1 is not key = value: base-url https://good.example/"},
        {"; the service\n[brentola]\n\nbase-url=https://good.example/\n",
         m.userFile() + " line 4: base-url lies in the section [brentola] and is not read; settings take no sections"},
        {"push-sender=12a\n", "push-sender '12a' is not decimal digits"},
        {"analytics-tracking-id=UA-1-\n", "analytics-tracking-id 'UA-1-' is not \"UA-\" digits \"-\" digits, nor empty"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.userFile.toStdString());
        ASSERT_TRUE(testsupport::writeFile(m.userFile(), c.userFile));
        // A refused start exits with 2, whereas --check exits with 1 for the same kind of mistake.
        // Comparing the joined lines demands that nothing else is printed, not even the version
        // line.
        const auto refused = m.run(m.folders() + FIRST_FRAME);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_EQ(linesOf(refused).join('\n'), "brentola: " + c.says);
    }
    // Comments, blank lines, an empty value and the forms the keys take are good.
    ASSERT_TRUE(testsupport::writeFile(m.userFile(), "; a comment\n\n  ; another\npush-sender = 42\nanalytics-tracking-id =\n"));
    // Spaces around "=" are accepted, and an empty tracking id counts as a value and not as a
    // mistake.
    EXPECT_EQ(m.run(m.folders() + FIRST_FRAME).exitCode, 0);
}

TEST(OperatorRunTest, AWindowOnADisplayThatCannotBeReachedEndsWithOneLine)
{
    Machine m;
    const QString aFile = m.dir.filePath("a-file");
    ASSERT_TRUE(testsupport::writeFile(aFile, "x"));
    const QString hint = "; use --headless to run without a window";
    // The last three cases combine the unreachable display with a bad option or storage folder and
    // expect that other message, which fixes the order: options and storage are checked before the
    // display is opened. The first two expected texts stop at "(" and leave the reason open; the
    // TCP display gives a definite one.
    const struct {
        QString display;
        QStringList options;
        QString says;
    } cases[] = {
        {":98", {}, "brentola: cannot open the display :98 ("},
        {"unix:98.0", {}, "brentola: cannot open the display unix:98.0 ("},
        {"127.0.0.1:98", {}, "brentola: cannot open the display 127.0.0.1:98 (Connection refused)" + hint},
        {":98", {"--launch", "foo"}, "brentola: --launch wants NAME=VALUE"},
        {":98", {"--storage-dir", aFile}, "brentola: the storage folder " + aFile + " cannot be used: it is not a folder"},
        {":98", {"--screen", "0x0"}, "brentola: --screen wants WIDTHxHEIGHT, e.g. 1080x1920"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.display + " " + c.options.join(' ')).toStdString());
        QProcessEnvironment env = m.environment(true);
        env.insert("DISPLAY", c.display);
        // There is no --headless here, since the run has to try for a window. This does not use
        // m.run() because DISPLAY differs from case to case.
        const auto run = testsupport::runProgramIn(env, PROGRAM, m.folders() + QStringList{"--offline"} + c.options);
        EXPECT_EQ(run.exitCode, 2);
        const QStringList lines = linesOf(run);
        // Has to be an assertion that stops the test: first() on an empty list is not allowed.
        ASSERT_EQ(lines.size(), 1) << run.out.toStdString();
        EXPECT_TRUE(lines.first().startsWith(c.says)) << lines.first().toStdString();
        if (c.options.isEmpty()) {
            EXPECT_TRUE(lines.first().endsWith(hint)) << lines.first().toStdString();
        }
    }
}

TEST(OperatorRunTest, ASecondRunOnTheStorageFolderEndsAtOnceAlsoAfterTheFirstWasKilled)
{
    Machine m;
    // Started directly and not through m.run(), because it must stay alive while other runs try
    // the same folder. If an assertion fails early, the QProcess destructor kills it.
    QProcess first;
    first.setProcessEnvironment(m.environment());
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(PROGRAM, m.folders() + QStringList{"--headless", "--offline"});
    QByteArray said;
    // Waits up to 300 x 100 ms, or 30 seconds, for the package line. The output is gathered in one
    // buffer because the marker may arrive split over two reads. The later steps count on the
    // folder being locked once this line has appeared.
    for (int i = 0; i < 300 && !said.contains("\npackage: "); ++i) {
        first.waitForReadyRead(100);
        said += first.readAll();
    }
    ASSERT_TRUE(said.contains("\npackage: ")) << said.toStdString();

    // Built while the first process runs, since processId() returns 0 after it has ended.
    const QString inUse = QStringLiteral("the storage folder %1 is in use by process %2 on %3")
                              .arg(m.storage)
                              .arg(first.processId())
                              .arg(QSysInfo::machineHostName());
    // The check comes before the second run on purpose: had it removed or taken over the lock, the
    // second run would start. The same conflict gives status 1 from --check and 3 from a real run.
    const auto check = m.run(m.folders() + QStringList{"--check"});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(linesOf(check).contains("problem: " + inUse)) << check.out.toStdString();

    const auto second = m.run(m.folders() + FIRST_FRAME);
    EXPECT_EQ(second.exitCode, 3) << "the check left the lock in place";
    EXPECT_EQ(linesOf(second).join('\n'), "brentola: " + inUse) << "the refusal is one line";

    first.kill();
    // A killed process gets no chance to release its lock. Waiting also reaps it; until then its
    // process id still exists, and the lock could pass for a live one.
    ASSERT_TRUE(first.waitForFinished(10000));
    const auto third = m.run(m.folders() + FIRST_FRAME);
    EXPECT_EQ(third.exitCode, 0) << "the stale lock is taken over\n" << third.out.toStdString();
}

TEST(OperatorRunTest, AnUnreadableDescriptorIsLoggedAndTheShippedContentIsSeededAnyway)
{
    Machine m;
    // Must not exist before the copy, or cp -r would place the package inside it.
    const QString app = m.dir.filePath("app");
    ASSERT_EQ(QProcess::execute("cp", {"-r", PACKAGE, app}), 0);
    ASSERT_TRUE(testsupport::writeFile(app + "/application.xml", "<application xmlns=\"urn:brentola:application:1\">"));
    // With the start tag left unclosed the XML cannot be parsed, yet the run must succeed.
    // --check, by contrast, treats an unreadable descriptor as a problem and exits with 1.
    const auto run = m.run(m.folders(app) + QStringList{"--headless", "--offline", "--screenshot", m.dir.filePath("f.png"),
                                                         "--screenshot-delay", "1500", "--exit-after-screenshot"});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
    const QStringList lines = linesOf(run);
    EXPECT_FALSE(lines.filter("ERROR: the descriptor " + app + "/application.xml cannot be read: it is not well-formed XML").isEmpty())
        << run.out.toStdString();
    // With no version to be had from the descriptor, it must come from the name of the marker file
    // shipped with the content.
    EXPECT_FALSE(lines.filter(QRegularExpression("^no version number in the descriptor: the shipped content's marker vers\\..*\\.txt gives ")).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(m.storage + "/storage/www/index.html"));
}

TEST(OperatorRunTest, AStorageFolderOnAFullDiskEndsTheRunWithOneLineNamingTheFolderAndTheReason)
{
    Machine m;
    // Both halves use this path, so each FullDisk sits in its own block and the first is gone
    // before the second is set up.
    const QString disk = m.dir.filePath("disk");
    {
        testsupport::FullDisk full(disk, 0);
        // Mounting needs rights that a test machine may not grant. The skip leaves the whole test,
        // so the second half can assert that its mount works.
        if (!full.mounted())
            GTEST_SKIP() << "no right to mount a tmpfs here";
        const QString storage = disk + "/storage";
        // The folders are spelled out because only the storage may lie on the full disk; the cache
        // stays outside, so it cannot be what fails. No option ends this run, so it has to stop
        // because of the error.
        const auto run = m.run({"--app-dir", PACKAGE, "--storage-dir", storage, "--cache-dir", m.dir.filePath("cache"),
                                "--headless", "--offline"}, false, 20000);
        EXPECT_EQ(run.exitCode, 2) << run.out.toStdString();
        // Other log lines are allowed, but exactly one may begin with "brentola: ". The version
        // line has no colon after the name and is not counted.
        EXPECT_EQ(linesOf(run).filter(QRegularExpression("^brentola: ")),
                  QStringList{"brentola: the storage folder " + storage + " cannot be used: no data can be written in it (No space left on device)"});
    }
    {
        // Room for the probe, not for the content.
        testsupport::FullDisk almost(disk, 24);
        ASSERT_TRUE(almost.mounted());
        const QString storage = disk + "/storage";
        const auto run = m.run({"--app-dir", PACKAGE, "--storage-dir", storage, "--cache-dir", m.dir.filePath("cache"),
                                "--headless", "--offline"}, false, 20000);
        // The storage folder passes its first test here and the failure comes later, while content
        // is being written, so the status is 1 and not 2.
        EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
        const QStringList said = linesOf(run).filter(QRegularExpression("^brentola: "));
        ASSERT_EQ(said.size(), 1) << run.out.toStdString();
        // Only the start and the end of the message are fixed; the text between them is left open.
        EXPECT_TRUE(said.first().startsWith("brentola: the content cannot be seeded into " + storage + "/storage/www: "));
        EXPECT_TRUE(said.first().endsWith("No space left on device")) << said.first().toStdString();
    }
}
