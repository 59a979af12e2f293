// Flushes N stored user-information updates through the outgoing queue
// against the service at BASE-URL and prints the time from the first row
// taken to the empty queue. With --floor it sends the same N actions
// directly, one after another with the queue's 10 ms pause between them,
// waited on the queue's own kind of timer: the figure the queue is held
// against. With --time K only the first K actions are timed (of N stored,
// for the queue): from the first row taken to the next one after K. Set
// QUEUE_FLUSH_LOG to see the shell's log on standard error. queue_flush.sh
// drives it and counts the requests that reach the service.
//
//   QueueFlushTool APP-DIR BASE-URL N [--floor] [--time K]

#include "actions/EventActionResponse.h"
#include "actions/qs/ActionQSUserRemoteInfoUpdate.h"
#include "app/data/DataManager.h"
#include "app/data/Database.h"
#include "Globals.h"
#include "app/data/SchedulerActionOutput.h"
#include "social/QuarnServices.h"
#include "social/data/QuarnSocialUser.h"

#include "platform/Log.h"
#include "platform/app/Platform.h"
#include "platform/app/Settings.h"
#include "platform/events/ExactTimer.h"
#include "platform/storage/SqlResult.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// The n-th action: the same request the queue would send for its row.
ActionQSUserRemoteInfoUpdate *newAction(int n, QObject *parent)
{
    QuarnSocialUser user(QJsonObject{{"Uid", QStringLiteral("bench-%1").arg(n)}});
    auto *action = new ActionQSUserRemoteInfoUpdate(nullptr, &user, -1, parent);
    action->setActionMaxTentativi(1);
    return action;
}

void finish(const QElapsedTimer &clock, int count, const char *what)
{
    std::printf("%s: %d actions in %lld ms\n", what, count, static_cast<long long>(clock.elapsed()));
    QCoreApplication::exit(0);
}

// Runs the actions one after another, 10 ms apart.
class DirectRun : public QObject {
public:
    explicit DirectRun(int count) : QObject(QCoreApplication::instance()), m_count(count)
    {
        connect(&m_pause, &platform::ExactTimer::timeout, this, &DirectRun::next);
        m_clock.start();
    }

    void next()
    {
        if (m_done == m_count) {
            finish(m_clock, m_count, "floor");
            return;
        }
        auto *action = newAction(m_done, this);
        action->addEventListener(EventActionResponse::EVENT_ACTION_DONE, this, [this, action](platform::Event &) {
            ++m_done;
            action->deleteLater();
            m_pause.start(10);
        });
        action->exec(ActionAbstract::DLG_NO);
    }

private:
    int m_count;
    int m_done = 0;
    platform::ExactTimer m_pause;
    QElapsedTimer m_clock;
};

// Stores the actions (in one transaction, so that storing many is quick),
// then starts the queue and times its first `timed` actions.
void runQueue(int count, int timed)
{
    static QElapsedTimer clock;
    static int taken = 0;
    auto &queue = SchedulerActionOutput::that();
    Database &db = DataManager::that().db();
    db.execute({QStringLiteral("BEGIN"), {}}, {});
    for (int n = 0; n < count; ++n) {
        std::unique_ptr<ActionQSUserRemoteInfoUpdate> action(newAction(n, nullptr));
        queue.addAction(*action, 0);
    }
    db.execute({QStringLiteral("COMMIT"), {}}, {});
    // Statements run in order: once this answers, every row is in.
    DataManager::that().db().execute(
        {QStringLiteral("SELECT COUNT(*) AS n FROM ActionQueue"), {}},
        {&queue, [count, timed, &queue](const platform::SqlResult &result) {
             if (result.rows.value(0).value(QStringLiteral("n")).toInt() != count) {
                 std::fprintf(stderr, "QueueFlushTool: the rows were not stored\n");
                 QCoreApplication::exit(1);
                 return;
             }
             queue.addEventListener(SchedulerActionOutput::QUEUE_PROCESS, &queue, [timed](platform::Event &) {
                 if (!clock.isValid())
                     clock.start();
                 if (++taken == timed + 1)
                     finish(clock, timed, "queue");
             });
             queue.addEventListener(SchedulerActionOutput::QUEUE_EMPTY, &queue, [timed](platform::Event &) {
                 if (clock.isValid())
                     finish(clock, timed, "queue");
             });
             queue.init();
         },
         [](const platform::SqlError &) {
             std::fprintf(stderr, "QueueFlushTool: the store cannot be read\n");
             QCoreApplication::exit(1);
         }});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool countOk = false;
    const int count = args.value(3).toInt(&countOk);
    if (args.size() < 4 || !countOk || count <= 0) {
        std::fprintf(stderr, "usage: QueueFlushTool APP-DIR BASE-URL N [--floor] [--time K]\n");
        return 2;
    }
    int timed = count;
    if (const qsizetype at = args.indexOf(QStringLiteral("--time")); at > 0) {
        bool ok = false;
        timed = args.value(at + 1).toInt(&ok);
        if (!ok || timed <= 0 || timed > count) {
            std::fprintf(stderr, "QueueFlushTool: --time takes a count from 1 to N\n");
            return 2;
        }
    }
    platform::Log::setEchoToStderr(qEnvironmentVariableIsSet("QUEUE_FLUSH_LOG"));
    QTemporaryDir dir;
    platform::Platform::Options options;
    options.applicationDirectory = args[1];
    options.storageDirectory = dir.filePath(QStringLiteral("storage"));
    options.cacheDirectory = dir.filePath(QStringLiteral("cache"));
    options.settings.insert(platform::Settings::BASE_URL, args[2]);
    platform::Platform platform(options);
    // As the shell does at its start: the service calls go to the base address.
    QuarnServices::setBaseUrl(Globals::BASE_URL());

    if (args.contains(QStringLiteral("--floor"))) {
        QTimer::singleShot(0, [timed] { (new DirectRun(timed))->next(); });
    } else {
        DataManager::that().db().init();
        QTimer::singleShot(0, [count, timed] { runQueue(count, timed); });
    }
    const int code = app.exec();
    DataManager::reset();
    return code;
}
