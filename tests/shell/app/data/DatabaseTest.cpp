#include "app/data/Database.h"

#include "platform/Log.h"

#include "support/FullDisk.h"
#include "support/LogCapture.h"
#include "support/LoopHelpers.h"
#include "support/TestFiles.h"
#include "support/TestPlatform.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using platform::SqlError;
using platform::SqlResult;

namespace {

// The database made by the package build, not a file of the source tree.
const QString kPackagedDb = QStringLiteral(BRENTOLA_BINARY_DIR "/package/storage/db.sqlite");

// Gives each test fresh paths and turns the callback interface into calls that wait.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shipped = tmp.filePath("app/storage/db.sqlite");
        // Only the shipped file's folder is created. The store folder is left missing so that init
        // has to make it.
        store = tmp.filePath("storage/0123456789ABCDEF0123456789ABCDEF/_/db.sqlite");
        QDir().mkpath(tmp.filePath("app/storage"));
    }

    void shipPackagedDb() { ASSERT_TRUE(QFile::copy(kPackagedDb, shipped)) << "run the package build first"; }

    std::unique_ptr<Database> openDb()
    {
        // An open that never succeeds is recorded as a failure, but the object is still returned,
        // so a caller may want to check ready() itself.
        auto db = std::make_unique<Database>(store, shipped);
        db->init();
        EXPECT_TRUE(testsupport::waitUntil([&] { return db->ready(); }));
        return db;
    }

    QJsonValue get(Database &db, const QString &uri)
    {
        std::optional<QJsonValue> rows;
        db.storeGet(uri, [&](const QJsonValue &r) { rows = r; });
        EXPECT_FALSE(rows) << "callbacks come later, from the event loop";
        EXPECT_TRUE(testsupport::waitUntil([&] { return rows.has_value(); }));
        // The three outcomes stay apart: an array for a read that worked, null for one that
        // failed, undefined when no callback came in time.
        return rows.value_or(QJsonValue::Undefined);
    }

    // An empty result means that no answer came; false means that the save was answered and
    // failed.
    std::optional<bool> save(Database &db, const QString &uri, const QJsonValue &record)
    {
        std::optional<bool> ok;
        db.storeSave(uri, record, [&](bool r) { ok = r; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return ok.has_value(); }));
        return ok;
    }

    // Runs a statement; the rows, or the error message.
    std::variant<SqlResult, QString> sql(Database &db, const QString &text, const QVariantMap &parameters = {})
    {
        std::optional<std::variant<SqlResult, QString>> outcome;
        // The braces hold the context object, the success callback and the error callback. Either
        // one fills the same variant.
        db.execute({text, parameters}, {&db, [&](const SqlResult &r) { outcome = r; },
                                         [&](const SqlError &e) { outcome = e.message; }});
        EXPECT_TRUE(testsupport::waitUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(QString("no outcome"));
    }

    QStringList tables(Database &db)
    {
        // Leaves out SQLite's own tables and sorts the names, so that the result can be compared
        // with a fixed list.
        auto r = sql(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
        QStringList names;
        for (const QVariantMap &row : std::get<SqlResult>(r).rows)
            names << row.value("name").toString();
        return names;
    }

    QTemporaryDir tmp;
    QString shipped;
    QString store;
};

TEST_F(DatabaseTest, AFreshInstallationCopiesTheShippedDatabaseAndOpensIt)
{
    shipPackagedDb();
    Database db(store, shipped);
    EXPECT_FALSE(db.ready());
    db.init();
    EXPECT_TRUE(QFile::exists(store)) << "the main store folder is made and the file copied at once";
    // Copying is done inside init, but the open is still under way when it returns.
    EXPECT_EQ(db.status(), Database::STATUS_OPENING);
    ASSERT_TRUE(testsupport::waitUntil([&] { return db.ready(); }));
    EXPECT_EQ(db.status(), 3);
    EXPECT_EQ(tables(db), QStringList({"ActionQueue", "QuarnStore"}));

    // A stored database is kept as it is on the next start.
    ASSERT_TRUE(std::holds_alternative<SqlResult>(
        sql(db, "INSERT INTO ActionQueue (TS, PRIORITY, ActionId, ActionType, JsonStream) VALUES (:ts, 0, 'A', 'T', '{}')",
            {{":ts", 1}})));
    db.dispose();
    bool called = false;
    // Queued on a disposed store. The wait in openDb below runs the event loop, so a callback that
    // was wrongly kept would have had time to run before the check.
    db.storeGet("x", [&](const QJsonValue &) { called = true; });
    auto again = openDb();
    // The inserted row is still there, so the second start did not copy the shipped file over the
    // stored one.
    EXPECT_EQ(std::get<SqlResult>(sql(*again, "SELECT * FROM ActionQueue")).rows.size(), 1);
    EXPECT_FALSE(called) << "a disposed store calls nothing back";
}

TEST_F(DatabaseTest, APackageWithoutADatabaseGetsOneBuiltFromTheSchema)
{
    // Nothing was shipped here, so both tables have to come from the built-in schema.
    auto db = openDb();
    ASSERT_TRUE(db->ready());
    EXPECT_EQ(tables(*db), QStringList({"ActionQueue", "QuarnStore"}));
    // The database is built under this name, which must be gone once the store is ready.
    EXPECT_FALSE(QFile::exists(store + ".partial"));
    EXPECT_TRUE(save(*db, "u", QJsonObject{{"KEY1", "k"}}).value_or(false));
}

TEST_F(DatabaseTest, TheCacheInsertsUpdatesAndDeletesByUri)
{
    shipPackagedDb();
    auto db = openDb();
    EXPECT_EQ(get(*db, "never/saved"), QJsonArray()) << "an empty list, not null";

    const QJsonObject first{{"KEY1", "a"}, {"KEY2", 2}, {"ContentType", "text/plain"},
                            {"ContentBody", "body"}, {"ContentName", "n.txt"}};
    ASSERT_EQ(save(*db, "item", first), true);
    QJsonArray rows = get(*db, "item").toArray();
    ASSERT_EQ(rows.size(), 1);
    QJsonObject row = rows[0].toObject();
    EXPECT_EQ(row.value("URI"), "item");
    EXPECT_EQ(row.value("KEY1"), "a");
    EXPECT_EQ(row.value("KEY2"), 2);
    EXPECT_EQ(row.value("KEY3"), QJsonValue::Null) << "an absent member writes null";
    EXPECT_EQ(row.value("ContentBody"), "body");
    const double firstTs = row.value("TS").toDouble();
    // TS counts milliseconds since 1970. A value in seconds would be about a thousand times
    // smaller and fail.
    EXPECT_GT(firstTs, 1.6e12);

    // Lets the millisecond clock move on, or both saves could carry the same TS and the strict
    // comparison below would fail.
    testsupport::spinFor(5);
    ASSERT_EQ(save(*db, "item", QJsonObject{{"ContentBody", "second"}}), true);
    rows = get(*db, "item").toArray();
    ASSERT_EQ(rows.size(), 1) << "the second save updates";
    row = rows[0].toObject();
    EXPECT_EQ(row.value("ContentBody"), "second");
    // An update writes the whole row: KEY1 was "a" and is null again because the second record
    // lacks it.
    EXPECT_EQ(row.value("KEY1"), QJsonValue::Null);
    EXPECT_GT(row.value("TS").toDouble(), firstTs);

    // A null record deletes the row.
    ASSERT_EQ(save(*db, "item", QJsonValue::Null), true);
    EXPECT_EQ(get(*db, "item"), QJsonArray());
}

TEST_F(DatabaseTest, UrisAndValuesWithQuotesAndOddCharactersAreStoredAsGiven)
{
    shipPackagedDb();
    auto db = openDb();
    // Covers quotes, a statement end, the wildcards of LIKE and GLOB, a backslash with a line
    // break, a character beyond 16 bits, and the empty string as a URI of its own.
    const QStringList uris = {"it's", "say \"hi\"", "x'; DELETE FROM QuarnStore; --", "%_*?", "a\\b\nc",
                              QString::fromUtf8("caff\u00e8 \U0001F600"), ""};
    for (const QString &uri : uris)
        ASSERT_EQ(save(*db, uri, QJsonObject{{"ContentBody", uri + "'\"); DROP TABLE QuarnStore;"}}), true);
    // Read only after all are saved: a URI taken as a pattern, such as "%_*?", would then match
    // several rows instead of one.
    for (const QString &uri : uris) {
        const QJsonArray rows = get(*db, uri).toArray();
        ASSERT_EQ(rows.size(), 1) << uri.toStdString();
        EXPECT_EQ(rows[0].toObject().value("URI").toString(), uri);
        EXPECT_EQ(rows[0].toObject().value("ContentBody").toString(), uri + "'\"); DROP TABLE QuarnStore;");
    }
    EXPECT_EQ(std::get<SqlResult>(sql(*db, "SELECT * FROM QuarnStore")).rows.size(), uris.size());
}

TEST_F(DatabaseTest, OverlappingSavesOfOneUriNeverBothInsert)
{
    shipPackagedDb();
    auto db = openDb();
    int done = 0;
    // No save waits for the one before. If looking for the row and inserting it could interleave,
    // two saves might both find nothing and insert twice.
    for (int i = 0; i < 5; ++i)
        db->storeSave("same", QJsonObject{{"KEY1", i}}, [&](bool ok) { done += ok; });
    std::optional<QJsonValue> rows;
    db->storeGet("same", [&](const QJsonValue &r) { rows = r; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return rows.has_value(); }));
    EXPECT_EQ(done, 5) << "a read queued after the saves sees all of them";
    ASSERT_EQ(rows->toArray().size(), 1);
    // The saves run in the order they were queued, so the last one, with i = 4, stays.
    EXPECT_EQ(rows->toArray()[0].toObject().value("KEY1"), 4);
}

TEST_F(DatabaseTest, FailuresReachOnlyTheCallbacks)
{
    shipPackagedDb();
    auto db = openDb();
    auto bad = sql(*db, "SELECT * FROM NoSuchTable");
    ASSERT_TRUE(std::holds_alternative<QString>(bad));
    EXPECT_TRUE(std::get<QString>(bad).contains("NoSuchTable"));

    // A callback that throws stops nothing.
    db->storeGet("x", [](const QJsonValue &) { throw std::runtime_error("callback failure"); });
    // Runs after the throwing callback and so shows that the queue goes on. It also removes the
    // cache table, which makes each call below fail.
    ASSERT_TRUE(std::holds_alternative<SqlResult>(sql(*db, "DROP TABLE QuarnStore")));
    // A failed read gives null, while a URI without rows gives an empty list.
    EXPECT_EQ(get(*db, "x"), QJsonValue::Null);
    EXPECT_EQ(save(*db, "x", QJsonObject{{"KEY1", 1}}), false);
    EXPECT_EQ(save(*db, "x", QJsonValue::Null), false);
}

TEST_F(DatabaseTest, StatementsWaitForTheOpenWhichIsRetriedUntilItSucceeds)
{
    QDir().mkpath(QFileInfo(store).absolutePath());
    QFile junk(store);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // These bytes are no SQLite header, so the open fails. A file that is already stored is kept,
    // not replaced.
    junk.write(QByteArray(4096, 'j'));
    junk.close();

    QStringList log;
    // The sink writes to a local list and has to be removed before the test ends.
    const int sink = platform::Log::addSink([&](const QString &line) { log << line; });
    Database db(store, shipped);
    db.init();
    std::optional<QJsonValue> rows;
    // Queued before any open has succeeded. It has to wait through the failures and is neither
    // dropped nor answered with an error.
    db.storeGet("waiting", [&](const QJsonValue &r) { rows = r; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return !log.filter("open failed").isEmpty(); }));
    EXPECT_FALSE(db.ready());
    EXPECT_FALSE(rows);

    // Replaces the junk while the Database keeps retrying; init is not called again.
    ASSERT_TRUE(QFile::remove(store));
    ASSERT_TRUE(QFile::copy(kPackagedDb, store));
    EXPECT_TRUE(testsupport::waitUntil([&] { return db.ready(); }));
    EXPECT_TRUE(testsupport::waitUntil([&] { return rows.has_value(); }));
    EXPECT_EQ(rows, QJsonArray());
    platform::Log::removeSink(sink);
}

// Not a database at all: after its attempts the store gives up and the run
// ends with the folder and the reason.
TEST_F(DatabaseTest, AnOpenThatKeepsFailingEndsTheRunNamingTheFolderAndTheReason)
{
    testsupport::TestPlatform platform;
    QList<int> exits;
    platform.platform().application().setExitHandler([&](int code) { exits << code; });
    QDir().mkpath(QFileInfo(store).absolutePath());
    ASSERT_TRUE(testsupport::writeFile(store, QByteArray(4096, 'j')));
    testsupport::LogCapture log;
    Database db(store, shipped);
    db.init();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !exits.isEmpty(); }, 15000));
    EXPECT_EQ(exits, QList<int>{1});
    EXPECT_EQ(log.lines.filter("open failed").size(), Database::MAX_OPEN_ATTEMPTS - 1);
    EXPECT_EQ(log.lines.filter(QRegularExpression("^brentola: ")),
              QStringList{"brentola: the database in " + QFileInfo(store).absolutePath() + " cannot be opened after "
                          + QString::number(Database::MAX_OPEN_ATTEMPTS) + " attempts: file is not a database"});
    EXPECT_FALSE(db.ready());
}

// A shipped database that does not fit: the reason is the system's.
TEST_F(DatabaseTest, AShippedDatabaseThatDoesNotFitNamesTheFullDisk)
{
    const QString disk = tmp.filePath("disk");
    testsupport::FullDisk full(disk, 24);
    if (!full.mounted())
        GTEST_SKIP() << "no right to mount a tmpfs here";
    ASSERT_TRUE(testsupport::writeFile(shipped, QByteArray(100 * 1024, 'd')));
    testsupport::TestPlatform platform;
    QList<int> exits;
    platform.platform().application().setExitHandler([&](int code) { exits << code; });
    testsupport::LogCapture log;
    const QString there = disk + "/_/db.sqlite";
    Database db(there, shipped);
    db.init();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !exits.isEmpty(); }, 15000));
    const QStringList said = log.lines.filter(QRegularExpression("^brentola: "));
    ASSERT_EQ(said.size(), 1) << log.lines.join('\n').toStdString();
    EXPECT_TRUE(said.first().endsWith("(the shipped database could not be copied there: cannot write " + there
                                      + ".part: No space left on device)"))
        << said.first().toStdString();
    EXPECT_EQ(QDir(disk + "/_").entryList(QDir::Files), QStringList{}) << "no part of the copy is left";
}

} // namespace
