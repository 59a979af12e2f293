#include "support/ProcessRun.h"
#include "support/TestFiles.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using testsupport::ProcessRun;
using testsupport::runTool;

namespace {
// The value of `"member": "value"` in the tool's output.
QString member(const QByteArray &out, const QString &name)
{
    const auto m = QRegularExpression("\"" + name + "\": \"([^\"]*)\"").match(QString::fromUtf8(out));
    return m.captured(1);
}
} // namespace

TEST(SigningCommands, KeygenSignAndVerifyAgreeAndVerifyTellsEachRefusal)
{
    QTemporaryDir dir;
    const QString key = dir.filePath("publisher.pem");
    ProcessRun r = runTool({"keygen", key});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const auto line = QRegularExpression("^update-public-key = ([A-Za-z0-9+/]{43}=)\n$").match(QString::fromLatin1(r.out));
    ASSERT_TRUE(line.hasMatch()) << r.out.toStdString();
    const QString publicKey = line.captured(1);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(key).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const QByteArray pem = testsupport::readAll(key);
    EXPECT_TRUE(pem.startsWith("-----BEGIN PRIVATE KEY-----"));
    // An existing file stays as it is.
    r = runTool({"keygen", key});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "brentola-tool keygen: cannot create " + key.toUtf8() + ": File exists\n");
    EXPECT_EQ(testsupport::readAll(key), pem);
    ASSERT_EQ(runTool({"keygen", dir.filePath("other.pem")}).exitCode, 0);

    const QString archive = dir.filePath("content.zip");
    ASSERT_TRUE(testsupport::writeFile(archive, "archive bytes"));
    r = runTool({"sign", key, archive});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(member(r.out, "ZipSHA256"),
              QCryptographicHash::hash("archive bytes", QCryptographicHash::Sha256).toHex());
    const QString signature = member(r.out, "ZipSignature");
    // The key is read as the shell reads update-public-key: spaces around it do not count.
    for (const QString &given : {publicKey, publicKey + "  ", " \t" + publicKey}) {
        r = runTool({"verify", given, archive, signature});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, archive.toUtf8() + ": signature verified\n");
    }

    const QString otherSignature = member(runTool({"sign", dir.filePath("other.pem"), archive}).out, "ZipSignature");
    const QString changed = dir.filePath("changed.zip");
    ASSERT_TRUE(testsupport::writeFile(changed, "archive bytes!"));
    struct Case {
        const char *name;
        QStringList args;
        QString reason;
    } cases[] = {
        {"wrong key", {publicKey, archive, otherSignature}, "its ZipSignature does not verify with the update-public-key"},
        {"wrong archive", {publicKey, changed, signature}, "its ZipSignature does not verify with the update-public-key"},
        {"malformed", {publicKey, archive, signature.left(40)}, "its ZipSignature is not the base64 of 64 bytes"},
        {"missing", {publicKey, archive, ""}, "the configuration carries no ZipSignature"},
        {"no such archive", {publicKey, dir.filePath("none.zip"), signature}, "it cannot be read"},
        {"bad key", {"abc", archive, signature}, "the update-public-key is not usable: the key is not base64"},
    };
    for (const Case &c : cases) {
        r = runTool(QStringList{"verify"} + c.args);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_EQ(QString::fromUtf8(r.err), "brentola-tool verify: " + c.args[1] + " refused, " + c.reason + "\n") << c.name;
    }
    r = runTool({"sign", archive, archive});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "brentola-tool sign: " + archive.toUtf8() + " is not a PEM Ed25519 private key\n");
    for (const QStringList &wrong : {QStringList{"keygen"}, QStringList{"sign", key}, QStringList{"verify", publicKey, archive}})
        EXPECT_EQ(runTool(wrong).exitCode, 2) << wrong.join(' ').toStdString();
}

TEST(SigningCommands, PackGivesTheSameArchiveForTheSameFolderAndRefusesLinks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("www/index.html"), "<html></html>"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("www/js/app.js"), QByteArray("app();").repeated(100)));
    ProcessRun r = runTool({"pack", dir.filePath("www"), dir.filePath("a.zip")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray bytes = testsupport::readAll(dir.filePath("a.zip"));
    EXPECT_EQ(r.out, QStringLiteral("2 files, 613 bytes, packed into %1 bytes\n\"ZipSHA256\": \"%2\"\n")
                         .arg(bytes.size())
                         .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()))
                         .toUtf8());
    ASSERT_EQ(runTool({"pack", dir.filePath("www"), dir.filePath("b.zip")}).exitCode, 0);
    EXPECT_EQ(testsupport::readAll(dir.filePath("b.zip")), bytes);

    ASSERT_TRUE(QFile::link(dir.filePath("www/index.html"), dir.filePath("www/again.html")));
    r = runTool({"pack", dir.filePath("www"), dir.filePath("c.zip")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "brentola-tool pack: link in folder: again.html\n");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("c.zip")));

    // A name that starts like a drive is refused for what it reads as.
    QFile::remove(dir.filePath("www/again.html"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("www/a:b"), "x"));
    r = runTool({"pack", dir.filePath("www"), dir.filePath("d.zip")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "brentola-tool pack: name starts with a drive letter, as a Windows path does: a:b\n");
}
