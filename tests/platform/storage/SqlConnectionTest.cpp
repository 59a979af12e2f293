/*
 * Tests an asynchronous SQL connection against real SQLite files in a temporary directory. The
 * fixture's open() and run() turn each request into a blocking call: they start it, check that no
 * answer came during the call itself, and spin the event loop until one does. Success and failure
 * arrive separately, as events for opening and as two handlers for statements, and are folded into
 * one return value. The one connection is reused when a test opens several files.
 */
#include "platform/storage/SqlConnection.h"
#include "platform/storage/SqlErrorEvent.h"

#include "support/LoopHelpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace platform;

namespace {

// Column v has no declared type, so SQLite stores each value as it was bound; the round-trip test
// needs this.
const QString kScript = QStringLiteral("CREATE TABLE T (id INTEGER PRIMARY KEY, name TEXT, v);");

// Both members are empty until the answer comes; after that one of them tells how the statement
// ended.
struct Outcome {
    std::optional<SqlResult> result;
    std::optional<SqlError> error;
    bool done() const { return result || error; }
};

class SqlConnectionTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    // Opens and reports whether OPEN (true) or ERROR (false) came.
    std::optional<bool> open(const QString &file, SqlConnection::Mode mode, const QString &script = {})
    {
        std::optional<bool> opened;
        // The listeners write to opened by reference. The owner is declared after it and is
        // therefore destroyed first.
        QObject owner;
        connection.addEventListener(SqlConnection::OPEN, &owner, [&](Event &) { opened = true; });
        connection.addEventListener(SqlConnection::ERROR, &owner, [&](Event &e) {
            lastError = static_cast<SqlErrorEvent &>(e).error();
            opened = false;
        });
        connection.openAsync(file, mode, script);
        EXPECT_FALSE(opened.has_value()) << "the outcome must arrive as a queued call";
        // On a timeout the returned optional stays empty, which equals neither true nor false, so
        // the callers' comparisons fail in both cases.
        testsupport::waitUntil([&] { return opened.has_value(); });
        return opened;
    }

    Outcome run(const QString &text, const QVariantMap &parameters = {})
    {
        // The handlers share ownership of the outcome, so an answer that comes after the wait has
        // given up still writes to a live object.
        auto outcome = std::make_shared<Outcome>();
        connection.execute({text, parameters},
                           {&owner, [outcome](const SqlResult &r) { outcome->result = r; },
                            [outcome](const SqlError &e) { outcome->error = e; }});
        EXPECT_FALSE(outcome->done()) << "the outcome must arrive as a queued call";
        EXPECT_TRUE(testsupport::waitUntil([&] { return outcome->done(); }));
        return *outcome;
    }

    // Members are destroyed in reverse order, so the connection goes before the owner of its
    // handlers and before the directory that holds its files.
    QTemporaryDir dir;
    QObject owner;
    SqlConnection connection;
    SqlError lastError;
};

TEST_F(SqlConnectionTest, UpdateModeNeverCreatesAFile)
{
    EXPECT_EQ(open(path("missing.sqlite"), SqlConnection::Mode::Update), false);
    EXPECT_FALSE(QFile::exists(path("missing.sqlite")));
    EXPECT_FALSE(connection.connected());

    QFile junk(path("junk.sqlite"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file exists, so this failure comes from its content: 4096 letters are no SQLite header.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_EQ(open(path("junk.sqlite"), SqlConnection::Mode::Update), false);
    EXPECT_NE(lastError.code, 0);
    EXPECT_FALSE(lastError.message.isEmpty());
}

TEST_F(SqlConnectionTest, CreateModeBuildsTheFileFromTheScriptOnlyWhenComplete)
{
    // The first statement of the script is valid and the second is not, so the failure comes after
    // work has begun; neither the file nor its partial form may remain.
    EXPECT_EQ(open(path("bad.sqlite"), SqlConnection::Mode::Create, kScript + "CREATE TABLE oops (;"), false);
    EXPECT_FALSE(QFile::exists(path("bad.sqlite")));
    EXPECT_FALSE(QFile::exists(path("bad.sqlite.partial")));

    ASSERT_EQ(open(path("db.sqlite"), SqlConnection::Mode::Create, kScript), true);
    EXPECT_TRUE(connection.connected());
    EXPECT_TRUE(run("INSERT INTO T (name) VALUES (:n)", {{":n", "a"}}).result);

    // An existing file is opened as it is, not rebuilt.
    ASSERT_EQ(open(path("db.sqlite"), SqlConnection::Mode::Create, kScript), true);
    EXPECT_EQ(run("SELECT count(*) AS n FROM T").result->rows.at(0).value("n").toLongLong(), 1);
}

TEST_F(SqlConnectionTest, NamedParametersRoundTripEveryValueKind)
{
    ASSERT_EQ(open(path("db.sqlite"), SqlConnection::Mode::Create, kScript), true);
    // Quotes, a statement separator, a comment mark and non-ASCII letters would break or change
    // the statement if the text were pasted into it instead of bound.
    const QString tricky = QStringLiteral("it's \"quoted\"; DROP TABLE T; -- \u00e8\u20ac");
    // 1 << 40 does not fit in 32 bits, and the byte array starts with a zero byte, so its length
    // is given explicitly. A cut number or a blob treated as a C string would be noticed.
    const QVariantList values = {QVariant(), qint64(1) << 40, 2.5, tricky, QByteArray("\0\1\2", 3)};
    for (const QVariant &v : values) {
        Outcome o = run("INSERT INTO T (name, v) VALUES (:name, :v)", {{":name", tricky}, {":v", v}});
        ASSERT_TRUE(o.result) << o.error->message.toStdString();
        EXPECT_EQ(o.result->rowsAffected, 1);
    }
    // The ids ascend in the order of insertion, so row i belongs to values[i].
    Outcome o = run("SELECT name, v FROM T WHERE name = :name ORDER BY id", {{":name", tricky}});
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.result->columns, QStringList({"name", "v"}));
    ASSERT_EQ(o.result->rows.size(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        EXPECT_EQ(o.result->rows[i].value("name").toString(), tricky);
        EXPECT_EQ(o.result->rows[i].value("v"), values[i]) << i;
    }
}

TEST_F(SqlConnectionTest, AStatementRunAgainReadsItsNewValuesAndTheFileOpenNow)
{
    ASSERT_EQ(open(path("a.sqlite"), SqlConnection::Mode::Create, kScript), true);
    const QString insert = QStringLiteral("INSERT INTO T (id, name) VALUES (:id, :n)");
    ASSERT_TRUE(run(insert, {{":id", 1}, {":n", "a"}}).result);
    // A failed run leaves the statement fit for the next.
    EXPECT_TRUE(run(insert, {{":id", 1}, {":n", "again"}}).error);
    // The run before this one broke the primary key by using id 1 again. Now id 2 must be read
    // afresh, which brings the count to 2.
    ASSERT_TRUE(run(insert, {{":id", 2}, {":n", "b"}}).result);
    const QString count = QStringLiteral("SELECT count(*) AS n FROM T");
    EXPECT_EQ(run(count).result->rows.at(0).value("n").toLongLong(), 2);

    ASSERT_EQ(open(path("b.sqlite"), SqlConnection::Mode::Create, kScript), true);
    // The statement text is the same as before, yet it must count in b.sqlite: 0 rows, not the 2
    // of a.sqlite.
    EXPECT_EQ(run(count).result->rows.at(0).value("n").toLongLong(), 0);
}

TEST_F(SqlConnectionTest, BadStatementsFailThroughTheErrorHandler)
{
    ASSERT_EQ(open(path("db.sqlite"), SqlConnection::Mode::Create, kScript), true);
    struct Case {
        const char *text;
        QVariantMap parameters;
    };
    // In order: a positional placeholder, a named parameter without a value, a value without a
    // parameter, two statements in one text, a syntax error and an unknown table.
    const Case cases[] = {
        {"SELECT * FROM T WHERE id = ?", {}},
        {"SELECT * FROM T WHERE id = :id", {}},
        {"SELECT * FROM T WHERE id = :id", {{":id", 1}, {":other", 2}}},
        {"SELECT 1; DROP TABLE T", {}},
        {"SELEC nothing", {}},
        {"SELECT * FROM Missing", {}},
    };
    for (const Case &c : cases) {
        Outcome o = run(c.text, c.parameters);
        EXPECT_TRUE(o.error && !o.result) << c.text;
        if (o.error) {
            EXPECT_FALSE(o.error->message.isEmpty()) << c.text;
        }
    }
    EXPECT_TRUE(run("SELECT * FROM T").result) << "the table survived";
}

TEST_F(SqlConnectionTest, NothingReachesAGoneOwnerOrAClosedConnection)
{
    ASSERT_EQ(open(path("db.sqlite"), SqlConnection::Mode::Create, kScript), true);
    bool called = false;
    {
        // This owner dies before the event loop turns again, so the answer to its statement finds
        // nobody to call.
        QObject shortLived;
        connection.execute({"SELECT 1", {}}, {&shortLived, [&](const SqlResult &) { called = true; },
                                              [&](const SqlError &) { called = true; }});
    }
    connection.close();
    // Waiting for this answer also spins the loop, which gives a late call from the first
    // statement its chance to show before called is checked.
    Outcome o = run("SELECT 1");
    EXPECT_FALSE(called);
    EXPECT_TRUE(o.error) << "a closed connection runs nothing";
}

} // namespace
