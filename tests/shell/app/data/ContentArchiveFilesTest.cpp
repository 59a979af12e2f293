// Which content archives the update fetches and which of their files it keeps.

#include "Int21h.h"
#include "app/data/DataArchive.h"
#include "app/data/DataManager.h"
#include "support/LogCapture.h"
#include "support/TestInstallation.h"
#include "support/TestZip.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using testsupport::configDocument;
using testsupport::readAll;
using Installation = testsupport::TestInstallation;

TEST(ContentArchiveFilesTest, AStartRemovesContentArchivesThatNoUpdateRecordNames)
{
    Installation installation;
    // The platform comes first because the cache folder must be known and filled before
    // DataManager runs.
    installation.newPlatform();
    const QString cache = installation.platform().platform().folders().cacheDirectory();
    // What extractions cut off by kills left behind, and files of others.
    const QStringList left = {Int21h::NewGuid() + ".zip", Int21h::NewGuid() + ".zip"};
    // "notes.zip" shows that the ending alone does not mark a file for removal; the removed ones
    // have a GUID as their name.
    const QStringList kept = {"notes.zip", "other.txt"};
    for (const QString &name : left + kept)
        ASSERT_TRUE(testsupport::writeFile(cache + "/" + name, "left"));

    // Called directly, so that the start meets the platform and the files prepared above.
    DataManager::that().init();
    ASSERT_TRUE(installation.waitReady());
    for (const QString &name : left)
        EXPECT_FALSE(QFileInfo::exists(cache + "/" + name)) << name.toStdString();
    for (const QString &name : kept)
        EXPECT_TRUE(QFileInfo::exists(cache + "/" + name)) << name.toStdString();
}

TEST(ContentArchiveFilesTest, OnlyHttpAndHttpsArchiveAddressesAreFetched)
{
    Installation installation;
    const QString local = installation.path("local.zip");
    // A valid archive with content of its own: if either address were followed, "from the disk"
    // would replace the shipped page.
    ASSERT_TRUE(testsupport::writeZip(local, QList<QPair<QString, QByteArray>>{{"index.html", "from the disk"}}));
    // The same archive once as a file: address and once embedded in a data: address, so neither
    // would need a server.
    for (const QString &address : {QUrl::fromLocalFile(local).toString(), QStringLiteral("data:application/zip;base64,")
                                                                              + QString::fromLatin1(readAll(local).toBase64())}) {
        // The data: address holds the whole archive, so only its beginning goes into the trace.
        SCOPED_TRACE(address.left(40).toStdString());
        installation.serve(configDocument("SERVED", address, "service"));
        testsupport::LogCapture log;
        DataManager &dm = installation.start();
        ASSERT_TRUE(installation.waitReady());
        EXPECT_EQ(readAll(installation.content("index.html")), "shipped index");
        EXPECT_EQ(log.lines.filter("content archive refused, not an http or https address").size(), 1)
            << log.lines.join('\n').toStdString();
        // The refusal has to come before the unpacking, not after it.
        EXPECT_TRUE(log.lines.filter("content archive unpacking").isEmpty());
        // A refused address is cleared in the fetched document.
        EXPECT_EQ(dm.fetchedArchive()->ZipUrl(), "");
    }
}
