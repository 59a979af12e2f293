#include "CustomEvent.h"
#include "Globals.h"
#include "Int21h.h"
#include "actions/qs/ActionQSPushRegister.h"
#include "actions/qs/ActionQSUserRemoteInfoUpdate.h"
#include "app/data/DataManager.h"
#include "app/data/Database.h"
#include "app/data/MeSessionInfo.h"
#include "app/data/SchedulerActionOutput.h"
#include "social/data/QuarnSocialUser.h"
#include "social/data/QuarnUserChannelInfo.h"
#include "support/LoopHelpers.h"
#include "support/TestInstallation.h"

#include "platform/Log.h"
#include "platform/storage/SqlResult.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {
const QString kUpdate = QStringLiteral("user.remote.info.update");

// The Uid ends up in the request body, so it serves as the row's name when uidsSent is compared.
// By default an action has three attempts and, with -1, no expiry.
void queueUpdate(const QString &uid, int priority, qint32 max = 3, double expiration = -1)
{
    QuarnSocialUser user(QJsonObject{{"Uid", uid}});
    ActionQSUserRemoteInfoUpdate action(nullptr, &user);
    action.setActionMaxTentativi(max);
    action.setActionExpirationTime(expiration);
    SchedulerActionOutput::that().addAction(action, priority);
}

// Goes around addAction, so a row can hold a type or JSON that no action would produce. Priority 9
// puts it ahead of rows queued with 0: a bad row that blocked the queue would keep the good one
// behind it from being sent.
void insertRow(const QString &type, const QString &json)
{
    DataManager::that().db().execute(
        {"INSERT INTO ActionQueue (TS, PRIORITY, ActionId, ActionType, JsonStream) VALUES (0, 9, 'X', :t, :j)",
         {{":t", type}, {":j", json}}},
        {});
}

// Rows in the table, or -1 while the answer is out.
int rowCount()
{
    int count = -1;
    DataManager::that().db().execute({"SELECT COUNT(*) AS n FROM ActionQueue", {}},
                                     {&DataManager::that(),
                                      [&](const platform::SqlResult &r) { count = r.rows.first()["n"].toInt(); }, {}});
    // The callback fills in the count while this waits. If no answer comes, -1 is returned, which
    // matches none of the counts the tests expect.
    testsupport::waitUntil([&] { return count != -1; });
    return count;
}

// Lists one entry for each request, not for each action, so an action tried three times appears
// three times and the size is the number of attempts.
QStringList uidsSent(testsupport::TestInstallation &installation)
{
    QStringList uids;
    for (const QJsonObject &r : installation.requestsOfAction(kUpdate))
        uids << r["body"].toObject()["Uid"].toString();
    return uids;
}
} // namespace

TEST(SchedulerActionOutputTest, RowsRunByPriorityThenArrivalAndSurviveARestart)
{
    testsupport::TestInstallation installation;
    // First run: rows are added, but the queue never starts.
    installation.newPlatform({.offline = true});
    // Opens the store alone. Without DataManager's init the queue stays stopped, and rows can pile
    // up.
    DataManager::that().db().init();
    EXPECT_FALSE(SchedulerActionOutput::that().started());
    queueUpdate("first-0", 0);
    queueUpdate("five", 5);
    queueUpdate("second-0", 0);
    EXPECT_EQ(rowCount(), 3);
    // Long enough for a queue that was wrongly running to send something before the list is
    // checked.
    testsupport::spinFor(600);
    EXPECT_TRUE(uidsSent(installation).isEmpty());

    // Next run: the data manager opens the store and starts the queue.
    installation.start({.offline = true});
    ASSERT_TRUE(testsupport::waitUntil([&] { return uidsSent(installation).size() == 3; }));
    // "five" was queued second but has the highest priority; the two rows with priority 0 keep the
    // order in which they were added.
    EXPECT_EQ(uidsSent(installation), (QStringList{"five", "first-0", "second-0"}));
    EXPECT_TRUE(testsupport::waitUntil([] { return rowCount() == 0; }));
}

TEST(SchedulerActionOutputTest, AnActionIsTriedUntilItsLimitOrExpiryAndThenDeleted)
{
    // In the second case the expiry is already 1 ms in the past while ten attempts are allowed.
    // One attempt is still expected: an expired action is tried once and then not repeated.
    struct Case {
        const char *name;
        qint32 max;
        double expiration;
        int attempts;
    } cases[] = {
        {"ten attempts", 10, -1, 10},
        {"expired", 10, double(QDateTime::currentMSecsSinceEpoch() - 1), 1},
    };
    for (const Case &c : cases) {
        testsupport::TestInstallation installation({"--fail", "1000"});
        installation.start({.offline = true});
        int processed = 0, empty = 0;
        QObject owner;
        SchedulerActionOutput &queue = SchedulerActionOutput::that();
        queue.addEventListener(SchedulerActionOutput::QUEUE_PROCESS, &owner, [&](platform::Event &) { ++processed; });
        queue.addEventListener(SchedulerActionOutput::QUEUE_EMPTY, &owner, [&](platform::Event &) { ++empty; });
        queueUpdate("down", 0, c.max, c.expiration);
        ASSERT_TRUE(testsupport::waitUntil([&] { return uidsSent(installation).size() == c.attempts; })) << c.name;
        // Deleted: the queue goes back to reading an empty table.
        const int emptyBefore = empty;
        // Waits for at least three more empty reads; from 4, for example, until 7. A row still
        // waiting for a retry would be run again in that time and raise the attempts counted
        // below.
        ASSERT_TRUE(testsupport::waitUntil([&] { return empty > emptyBefore + 2; })) << c.name;
        EXPECT_EQ(uidsSent(installation).size(), c.attempts) << c.name;
        EXPECT_EQ(processed, c.attempts) << c.name;
        EXPECT_EQ(rowCount(), 0) << c.name;
    }
}

TEST(SchedulerActionOutputTest, APushRegistrationIsQueuedAndSentOnce)
{
    // The service answers normally here, so one attempt is enough and the row is gone after it.
    testsupport::TestInstallation installation;
    installation.start({.offline = true});
    QuarnUserChannelInfo device;
    ActionQSPushRegister action(nullptr, &device);
    SchedulerActionOutput::that().addAction(action);
    ASSERT_TRUE(testsupport::waitUntil([&] { return installation.requestsOfAction("push.register").size() == 1; }));
    EXPECT_TRUE(testsupport::waitUntil([] { return rowCount() == 0; }));
}

TEST(SchedulerActionOutputTest, RowsThatCannotBeRebuiltAreDroppedAndTheQueueGoesOn)
{
    testsupport::TestInstallation installation;
    installation.newPlatform({.offline = true});
    DataManager::that().db().init();
    // Two ways to be unusable: a type that is not known with valid JSON, and a known type with
    // JSON cut off in the middle.
    insertRow("org.quarn.actions.qs.Unknown", "{}");
    insertRow(ActionQSUserRemoteInfoUpdate::TYPE, "{\"ActionId\": ");
    queueUpdate("good", 0);
    EXPECT_EQ(rowCount(), 3);
    // Starts the queue only now, with all three rows stored and both bad ones in front.
    DataManager::that().init();
    ASSERT_TRUE(testsupport::waitUntil([&] { return uidsSent(installation).size() == 1; }));
    EXPECT_EQ(uidsSent(installation), QStringList{"good"});
    EXPECT_TRUE(testsupport::waitUntil([] { return rowCount() == 0; }));
}

TEST(SchedulerActionOutputTest, ARowIsDeletedByItsOwnIdWhateverItsActionSays)
{
    // The stored action's identity is empty, or differs from the row's column.
    QuarnSocialUser user(QJsonObject{{"Uid", "other-id"}});
    ActionQSUserRemoteInfoUpdate other(nullptr, &user);
    // With a single attempt allowed, this row accounts for one request at most.
    other.setActionMaxTentativi(1);
    // Starts from the JSON of a real action, so the row can be rebuilt and sent, and only its
    // identity disagrees with the 'X' in the column. A delete that went by the JSON's identity
    // would find no row and leave this one in the table.
    QJsonObject otherJson = Int21h::jsonDecode(other.toJson()).toObject();
    otherJson["ActionId"] = "NOT-THE-COLUMN";
    struct Case {
        const char *name;
        QString json;
        int sent; // requests of the row
    } cases[] = {
        {"no identity", "{}", 0},
        {"null identity", "{\"ActionId\": null, \"ActionName\": \"user.remote.info.update\"}", 0},
        {"identity not the column's", Int21h::jsonEncode(otherJson), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TestInstallation installation;
        installation.newPlatform({.offline = true});
        DataManager::that().db().init();
        insertRow(ActionQSUserRemoteInfoUpdate::TYPE, c.json);
        queueUpdate("behind", 0);
        DataManager::that().init();
        // Looks for the uid instead of comparing the whole list, because in the last case
        // "other-id" is sent before it.
        ASSERT_TRUE(testsupport::waitUntil([&] { return uidsSent(installation).contains("behind"); }));
        EXPECT_TRUE(testsupport::waitUntil([] { return rowCount() == 0; }));
        // Gives a repeated request time to show up in the total, which is 0 + 1 for the rows
        // without an identity and 1 + 1 for the last case.
        testsupport::spinFor(100);
        // Only the two rows' own requests reached the service, once each.
        EXPECT_EQ(installation.service().requestsTo("rest/").size(), c.sent + 1);
    }
}

TEST(SchedulerActionOutputTest, ASessionSavedOnceTheQueueRunsIsSentThroughIt)
{
    testsupport::TestInstallation installation;
    installation.start({.offline = true});
    // The save has to come after the queue has started, since this test is about the path through
    // a running queue.
    ASSERT_TRUE(testsupport::waitUntil([] { return SchedulerActionOutput::that().started(); }));
    int processed = 0;
    QObject owner;
    SchedulerActionOutput::that().addEventListener(SchedulerActionOutput::QUEUE_PROCESS, &owner,
                                                   [&](platform::Event &) { ++processed; });
    // Status 1 makes the session ready, and only a ready one is sent when it is saved.
    const QJsonObject session{{"Connected", true}, {"user", QJsonObject{{"Uid", "queued"}, {"Status", 1}}}};
    DataManager::that().setMe(MeSessionInfo::fromJson(Int21h::jsonEncode(QJsonObject{{"_session", session}})));
    ASSERT_TRUE(testsupport::waitUntil([&] { return uidsSent(installation).size() == 1; }));
    EXPECT_EQ(uidsSent(installation), QStringList{"queued"});
    // The request alone would not tell which way it went; the queue's own event shows that it
    // passed through the queue.
    EXPECT_EQ(processed, 1);
}

TEST(SchedulerActionOutputTest, AQueueReadEmptySeesARowAnyStatementOfTheStoreAdds)
{
    testsupport::TestInstallation installation;
    installation.start({.offline = true});
    int empties = 0;
    QObject owner;
    SchedulerActionOutput::that().addEventListener(SchedulerActionOutput::QUEUE_EMPTY, &owner,
                                                   [&](platform::Event &) { ++empties; });
    // Several empty reads: the later ones are answered from the unchanged store.
    ASSERT_TRUE(testsupport::waitUntil([&] { return empties >= 5; }));
    QuarnSocialUser user(QJsonObject{{"Uid", "inserted"}});
    ActionQSUserRemoteInfoUpdate action(nullptr, &user);
    // Plain SQL tells the queue nothing, so it has to notice by itself that the store has changed
    // since its last empty read.
    insertRow(ActionQSUserRemoteInfoUpdate::TYPE, action.toJson());
    ASSERT_TRUE(testsupport::waitUntil([&] { return uidsSent(installation).size() == 1; }));
    EXPECT_EQ(uidsSent(installation), QStringList{"inserted"});
    EXPECT_TRUE(testsupport::waitUntil([] { return rowCount() == 0; }));
}

TEST(SchedulerActionOutputTest, RunsAfterTheTimeOutOnOneRowReportTheQueueStuck)
{
    testsupport::TestInstallation installation({"--fail", "1000"});
    installation.start({.offline = true});
    // With a limit of 0 each repeated run of a row counts as past the time-out, so the test need
    // not wait for the real one.
    const qint64 timeout = std::exchange(Globals::SCHEDULER_TIMEOUT, 0);
    // The deleter runs when the pointer goes out of scope, even though it holds null. This puts
    // the old limit back also when a failed ASSERT leaves the test early, so later tests are not
    // affected.
    const std::shared_ptr<void> restore(nullptr, [timeout](void *) { Globals::SCHEDULER_TIMEOUT = timeout; });
    QList<bool> statuses;
    QObject owner;
    SchedulerActionOutput::that().addEventListener(SchedulerActionOutput::QUEUE_STATUS, &owner, [&](platform::Event &e) {
        // The argument is false when the queue is reported stuck and true when it is not.
        statuses << static_cast<CustomEvent &>(e).args().toBool();
    });
    queueUpdate("stuck", 0, 3);
    ASSERT_TRUE(testsupport::waitUntil([&] { return uidsSent(installation).size() == 3; }));
    // Waits until a true has come last, so the reports about the stuck row are all in before they
    // are counted.
    ASSERT_TRUE(testsupport::waitUntil([&] { return statuses.count(true) > 0 && statuses.last(); }));
    // The first run of the row is not a retry; the second and third are.
    EXPECT_EQ(statuses.count(false), 2);
}

TEST(SchedulerActionOutputTest, AnEmptyQueueNobodyWatchesWaitsForTheNextRowInsteadOfPolling)
{
    testsupport::TestInstallation installation;
    installation.start({.offline = true});
    SchedulerActionOutput &queue = SchedulerActionOutput::that();
    ASSERT_TRUE(testsupport::waitUntil([&] { return queue.started() && queue.waitsForChange(); }));
    testsupport::spinFor(50);
    EXPECT_TRUE(queue.waitsForChange());

    // A row stored by any statement wakes it; then it waits again.
    queueUpdate("woken", 0);
    EXPECT_FALSE(queue.waitsForChange());
    ASSERT_TRUE(testsupport::waitUntil([&] { return uidsSent(installation) == QStringList{"woken"}; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return queue.waitsForChange(); }));
    QuarnSocialUser user(QJsonObject{{"Uid", "inserted"}});
    ActionQSUserRemoteInfoUpdate action(nullptr, &user);
    insertRow(ActionQSUserRemoteInfoUpdate::TYPE, action.toJson());
    ASSERT_TRUE(testsupport::waitUntil([&] { return uidsSent(installation).size() == 2; }));

    // Someone watching the empty reads gets them every 10 ms again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return queue.waitsForChange(); }));
    int empties = 0;
    QObject owner;
    queue.addEventListener(SchedulerActionOutput::QUEUE_STATUS, &owner, [&](platform::Event &) { ++empties; });
    EXPECT_TRUE(testsupport::waitUntil([&] { return empties >= 3; }));
}

TEST(SchedulerActionOutputTest, ARowAddedInThePauseAfterADeleteIsTakenInItsOrder)
{
    testsupport::TestInstallation installation;
    installation.newPlatform({.offline = true});
    DataManager::that().db().init();
    queueUpdate("first", 9);
    queueUpdate("low", 0);
    // Once the first row is deleted, and before the next read, a more
    // urgent row comes.
    bool added = false;
    const int sink = platform::Log::addSink([&](const QString &line) {
        if (line == "onDeleteResult" && !std::exchange(added, true))
            queueUpdate("urgent", 5);
    });
    DataManager::that().init();
    ASSERT_TRUE(testsupport::waitUntil([&] { return uidsSent(installation).size() == 3; }));
    platform::Log::removeSink(sink);
    EXPECT_EQ(uidsSent(installation), (QStringList{"first", "urgent", "low"}));
}
