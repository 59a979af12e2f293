#include "support/ProcessRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::ProcessRun;
using testsupport::runProgram;
using testsupport::runTool;

TEST(BrentolaToolDb, ShowWritesBothTablesAsJsonLines)
{
    QTemporaryDir tmp;
    const QString db = tmp.filePath("db.sqlite");
    ASSERT_TRUE(QFile::copy(BRENTOLA_BINARY_DIR "/package/storage/db.sqlite", db));
    ASSERT_EQ(runProgram("sqlite3", {db, "INSERT INTO QuarnStore VALUES ('it''s', 5, 1, 2.5, X'0001', 'text/plain', 'say \"hi\"', NULL);"
                                  "INSERT INTO ActionQueue (TS, PRIORITY, ActionId, ActionType, JsonStream) VALUES (7, 5, 'A1', 'T', '{}');"})
                  .exitCode,
              0);
    ProcessRun r = runTool({"db", "show", db});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out,
              "{\"row\":{\"ContentBody\":\"say \\\"hi\\\"\",\"ContentName\":null,\"ContentType\":\"text/plain\",\"KEY1\":1,"
              "\"KEY2\":2.5,\"KEY3\":\"AAE=\",\"TS\":5,\"URI\":\"it's\"},\"table\":\"QuarnStore\"}\n"
              "{\"row\":{\"ActionId\":\"A1\",\"ActionType\":\"T\",\"ID\":1,\"JsonStream\":\"{}\",\"PRIORITY\":5,\"TS\":7},"
              "\"table\":\"ActionQueue\"}\n");
    EXPECT_EQ(r.err, "QuarnStore: 1 row\nActionQueue: 1 row\n");
}

TEST(BrentolaToolDb, ShowTellsTheRowsOfEmptyTables)
{
    QTemporaryDir tmp;
    const QString db = tmp.filePath("db.sqlite");
    ASSERT_TRUE(QFile::copy(BRENTOLA_BINARY_DIR "/package/storage/db.sqlite", db));
    ProcessRun r = runTool({"db", "show", db});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << "standard output holds the rows only";
    EXPECT_EQ(r.err, "QuarnStore: 0 rows\nActionQueue: 0 rows\n");
}

TEST(BrentolaToolDb, ShowRefusesWhatIsNotAStore)
{
    QTemporaryDir tmp;
    const QString junk = tmp.filePath("junk");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    f.close();
    const QString bare = tmp.filePath("bare.sqlite");
    ASSERT_EQ(runProgram("sqlite3", {bare, "CREATE TABLE QuarnStore (URI);"}).exitCode, 0);

    const struct {
        QString file;
        QString says;
    } cases[] = {
        {junk, junk + ": file is not a database"},
        {bare, bare + ": no such table: ActionQueue"},
        {tmp.filePath("missing.sqlite"), "no such file: " + tmp.filePath("missing.sqlite")},
    };
    for (const auto &c : cases) {
        ProcessRun r = runTool({"db", "show", c.file});
        EXPECT_EQ(r.exitCode, 1) << c.file.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(r.err, "brentola-tool db: " + c.says + "\n");
    }
    EXPECT_FALSE(QFile::exists(tmp.filePath("missing.sqlite")));
    EXPECT_EQ(runTool({"db", "list", junk}).exitCode, 2);
}

} // namespace
