/*
 * Checks how an address becomes a local file path and which parts of a file's state a reset
 * clears. The path is the storage folder, the MD5 of a fixed host text and the MD5 of the whole
 * address. The expected values use the same hash function, so the tests prove the composition, not
 * the hash.
 */
#include "rfile/RfConfig.h"
#include "rfile/RfDataForDownload.h"
#include "rfile/RfSynchFile.h"

#include "Int21h.h"
#include "support/TestPlatform.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(RfSynchFileTest, DefaultLocalPath)
{
    testsupport::TestPlatform platform;
    const QString folder = platform.path("storage") + "/" + Int21h::MD5("it.example.test");
    struct Case {
        QString url;
        bool extension;
        QString expected; // after folder + "/" + MD5(url)
    } cases[] = {
        {"http://h/x", false, ""},
        {"http://h/x", true, ""},
        {"http://h/a/b.zip", false, ""},
        {"http://h/a/b.zip", true, ".zip"},
        {"http://h/a/b.tar.gz?v=1", true, ".gz?v=1"},
        {"http://host.com/file", true, ".com/file"},     // the last "." may lie in the host name
        {"http://h/a.b/../x", true, "./x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        EXPECT_EQ(RfSynchFile::defaultLocalPath(c.url, c.extension).toStdString(),
                  (folder + "/" + Int21h::MD5(c.url) + c.expected).toStdString());
    }
    EXPECT_EQ(RfSynchFile("http://h/a/b.zip").localPath, folder + "/" + Int21h::MD5("http://h/a/b.zip"));
    EXPECT_EQ(RfDataForDownload("http://h/a/b.zip").localPath, folder + "/" + Int21h::MD5("http://h/a/b.zip") + ".zip");
    EXPECT_EQ(RfDataForDownload("http://h/a/b.zip", "/x/y").localPath, "/x/y");

    RfConfig::setDefaultBaseFolder("/base");
    EXPECT_TRUE(RfSynchFile("http://h/x").localPath.startsWith("/base/"));
    // The setting is static and outlives the objects built above, so it is emptied before another
    // test builds a path.
    RfConfig::setDefaultBaseFolder(QString());
}

TEST(RfSynchFileTest, DerivedFieldsAndTemporaryName)
{
    RfSynchFile f("http://h/dir/name.bin", "/tmp/nowhere/local.bin");
    EXPECT_EQ(f.remoteName(), "name.bin");
    EXPECT_EQ(RfSynchFile("plain", "/l").remoteName(), "plain");
    EXPECT_EQ(f.localName(), "local.bin");
    EXPECT_FALSE(f.exists());
    EXPECT_EQ(f.obytesLength(), 0);
    EXPECT_EQ(f.tentativiFatti, 1u);
    EXPECT_EQ(f.tentativiMassimo, 3u);
    EXPECT_EQ(f.responseType, RfSynchFile::RESPONSE_BINARY);
    EXPECT_TRUE(QRegularExpression("^/tmp/nowhere/local\\.bin\\.[0-9A-F]{32}\\.tmp$").match(f.localPathTemp()).hasMatch());
    // The random part is fixed per object: repeated calls agree, but a second object for the same
    // target gets another name.
    EXPECT_EQ(f.localPathTemp(), f.localPathTemp());
    EXPECT_NE(f.localPathTemp(), RfSynchFile("http://h/dir/name.bin", "/tmp/nowhere/local.bin").localPathTemp());

    f.obytes = QByteArray("abc");
    f.bytes = "b";
    f.response = 5;
    f.downloadRatio = 0.5;
    // False keeps the response while data and ratio are cleared; the default argument drops the
    // response too.
    f.reset(false);
    EXPECT_FALSE(f.obytes.has_value());
    EXPECT_TRUE(f.bytes.isEmpty());
    EXPECT_EQ(f.response, 5);
    EXPECT_EQ(f.downloadRatio, 0);
    f.reset();
    EXPECT_FALSE(f.response.isValid());
}
