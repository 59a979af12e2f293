/*
 * Checks how DataArchive parses, compares, adopts and saves the JSON configuration document. Text
 * becomes an archive through fromJson, which gives nullptr for bad input, while load gives an
 * archive without a document instead, so callers can read from it directly. A fetched document is
 * held as the pending last version until updateToLastVersion makes it the archive's own. The tests
 * use literal JSON where they can, and the document in the source tree where real content matters.
 */
#include "app/data/DataArchive.h"
#include "rfile/RfQueueDownload.h"
#include "support/LoopHelpers.h"
#include "support/TestFiles.h"

#include "Int21h.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {
// Reads the package's real configuration document from the source tree, so tests that use it also
// depend on that file being valid.
std::shared_ptr<DataArchive> shipped()
{
    return DataArchive::fromJson(QString::fromUtf8(testsupport::readAll(BRENTOLA_SOURCE_DIR "/package/storage/config.json")));
}

TEST(DataArchiveTest, AnArchiveWithoutADocumentReadsEmpty)
{
    DataArchive none;
    EXPECT_FALSE(none.hasDocument());
    // Both parts read as empty text here, which leaves only the separator. A document that lacks
    // the members gives "null/null" instead.
    EXPECT_EQ(none.UpdateFullVersion(), "/");
    EXPECT_TRUE(none.ZipUrl().isEmpty());
    // QString tells null from empty, and an absent address has to be the empty kind.
    EXPECT_FALSE(none.ZipUrl().isNull());
    EXPECT_EQ(none.Data(), QJsonValue::Null);
    // There is no document to hold the address, so the setter drops it and does not create one.
    none.setZipUrl("http://example.invalid/a.zip");
    EXPECT_TRUE(none.ZipUrl().isEmpty());
    EXPECT_TRUE(DataArchive::toJson(&none).isNull());
    EXPECT_TRUE(DataArchive::toJson(nullptr).isNull());
}

TEST(DataArchiveTest, OnlyStrictJsonObjectsMakeAnArchive)
{
    // Besides broken text, the list has valid JSON whose root is not an object, a number without
    // its leading digit and a trailing comma. A lenient parser would let the last two through.
    for (const char *text : {"", "null", "not json", "[1,2]", "\"8.0.0\"", "{\"a\": .5}", "{\"UpdateIPAVersion\": \"1\",}"})
        EXPECT_EQ(DataArchive::fromJson(QString::fromUtf8(text)), nullptr) << text;
    // An object without members still counts as a document.
    EXPECT_NE(DataArchive::fromJson("{}"), nullptr);
}

TEST(DataArchiveTest, TheFullVersionJoinsBothPartsWithNullForAMissingOne)
{
    // A missing member and a JSON null both turn into the word null, but an empty string stays
    // empty. Two empty strings therefore give "/", the same text as an archive without a document.
    const struct {
        const char *json;
        const char *full;
    } cases[] = {
        {R"({"UpdateIPAVersion": "8.0.0", "UpdateDATAVersion": "ABC"})", "8.0.0/ABC"},
        {R"({"UpdateDATAVersion": "ABC"})", "null/ABC"},
        {R"({"UpdateIPAVersion": null})", "null/null"},
        {R"({"UpdateIPAVersion": "", "UpdateDATAVersion": ""})", "/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DataArchive::fromJson(c.json)->UpdateFullVersion(), c.full) << c.json;

    const auto archive = shipped();
    // The lines below dereference the archive, so a failed parse has to end the test here.
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->UpdateFullVersion(), archive->UpdateIPAVersion() + "/" + archive->UpdateDATAVersion());
    // These two values come from the package's config.json and have to change together with it.
    EXPECT_EQ(archive->UpdateIPAVersion(), "8.0.0");
    EXPECT_EQ(archive->Data().toObject().value("CodiciAlbum").toArray().size(), 11);
}

TEST(DataArchiveTest, AFetchedDocumentIsComparedByFullVersionAndArchiveAddress)
{
    // Newer means a different full version, not a higher one: "8/A" against "8/a" counts. In the
    // fourth row the fetched version is "8/A/null", because the missing data part is written out.
    // An address is new only if it differs and is not empty, so going from z1 to "" is no new
    // archive.
    const struct {
        const char *stored;
        const char *fetched;
        bool newer;
        bool newZip;
    } cases[] = {
        {nullptr, R"({"UpdateIPAVersion": "8", "UpdateDATAVersion": "A"})", true, false},
        {R"({"UpdateIPAVersion": "8", "UpdateDATAVersion": "A"})", R"({"UpdateIPAVersion": "8", "UpdateDATAVersion": "A"})", false, false},
        {R"({"UpdateIPAVersion": "8", "UpdateDATAVersion": "A"})", R"({"UpdateIPAVersion": "8", "UpdateDATAVersion": "a"})", true, false},
        {R"({"UpdateIPAVersion": "8", "UpdateDATAVersion": "A"})", R"({"UpdateIPAVersion": "8/A"})", true, false},
        {R"({"UpdateIPAVersion": "8", "ZipUrl": "z1"})", R"({"UpdateIPAVersion": "8", "ZipUrl": "z2"})", false, true},
        {R"({"ZipUrl": "z1"})", R"({"ZipUrl": "z1", "UpdateIPAVersion": "9"})", true, false},
        {R"({"ZipUrl": "z1"})", R"({"ZipUrl": ""})", false, false},
        {nullptr, R"({"ZipUrl": "z1"})", true, true},
    };
    for (const auto &c : cases) {
        // A null stored text stands for a first start, where the archive has no document and its
        // full version is "/".
        const auto stored = c.stored ? DataArchive::fromJson(c.stored) : std::make_shared<DataArchive>();
        const auto fetched = DataArchive::fromJson(c.fetched);
        EXPECT_EQ(fetched->isNewerThan(*stored), c.newer) << c.fetched;
        EXPECT_EQ(fetched->namesNewZipThan(*stored), c.newZip) << c.fetched;
    }
}

TEST(DataArchiveTest, AdoptingTakesThePendingDocument)
{
    DataArchive stored;
    // The false result tells the caller that nothing changed.
    EXPECT_FALSE(stored.updateToLastVersion()) << "nothing pending: nothing to store";
    EXPECT_FALSE(stored.hasDocument());

    const auto fetched = shipped();
    stored.setLastVersion(fetched);
    ASSERT_TRUE(stored.updateToLastVersion());
    // Adopting empties the pending slot as well as replacing the document.
    EXPECT_EQ(stored.lastVersion(), nullptr);
    EXPECT_EQ(stored.document(), fetched->document());
}

TEST(DataArchiveTest, ASaveKeepsTheWholeDocumentAndReplacesTheFileByRenaming)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath("_/config.json");
    // A save does not create folders, as the failing save further down shows, so the test makes
    // this one.
    QDir().mkpath(tmp.filePath("_"));
    // A missing file still gives an archive object, only without a document.
    EXPECT_FALSE(DataArchive::load(file)->hasDocument());

    const auto first = DataArchive::fromJson(R"({"UpdateIPAVersion": "1", "Extra": {"kept": [1, "two"]}})");
    ASSERT_TRUE(DataArchive::save(first.get(), file));
    auto loaded = DataArchive::load(file);
    EXPECT_EQ(loaded->document(), first->document()) << "members the shell does not read are kept";
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(file)), Int21h::jsonEncode(first->document()));

    // A hard link still names the old file after the save: the new content
    // went into a new file renamed over the old name, never into the old one.
    const QString oldName = tmp.filePath("old-config.json");
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(oldName).constData()), 0);
    const QByteArray before = testsupport::readAll(file);
    auto second = DataArchive::fromJson(R"({"UpdateIPAVersion": "2"})");
    ASSERT_TRUE(DataArchive::save(second.get(), file));
    EXPECT_EQ(testsupport::readAll(oldName), before);
    EXPECT_EQ(DataArchive::load(file)->UpdateIPAVersion(), "2");
    // Hidden files are listed too, so a leftover temporary file would show. The hard link lies one
    // folder higher and does not count.
    EXPECT_EQ(QDir(tmp.filePath("_")).entryList(QDir::Files | QDir::Hidden), QStringList({"config.json"}));

    // A save that cannot be written says so.
    ASSERT_FALSE(DataArchive::save(second.get(), tmp.filePath("no/such/folder/config.json")));

    // Saving no archive means removing the stored file, and that is a success.
    ASSERT_TRUE(DataArchive::save(nullptr, file));
    EXPECT_FALSE(QFile::exists(file));

    QFile junk(file);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("{ torn");
    junk.close();
    // A torn file reads the same as a missing one.
    EXPECT_FALSE(DataArchive::load(file)->hasDocument());
}

} // namespace

TEST(DataArchiveTest, ForcedDownloadsQueueTheEmptyResourceListAndOutliveADroppedQueue)
{
    DataArchive archive(QJsonObject{{"ZipUrl", ""}});
    EXPECT_TRUE(archive.AllResources().isEmpty());
    archive.forceDownloads();
    EXPECT_EQ(archive.downloader().countQueue(), 0);
    archive.setDownloader(nullptr); // dropped before its start is due
    // Long enough for a start that was still scheduled to run against the dropped queue.
    testsupport::spinFor(300);
    // After the null, downloader() still has to hand out a usable, empty queue.
    EXPECT_EQ(archive.downloader().countQueue(), 0);
}
