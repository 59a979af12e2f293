// Flushes N stored user-information updates through the outgoing queue
// against the service at BASE-URL and prints the time from the first row
// taken to the empty queue. With --floor it sends the same N actions
// directly, one after another with the queue's 10 ms pause between them:
// the figure the queue is held against. queue_flush.sh drives it.
//
//   QueueFlushTool APP-DIR BASE-URL N [--floor]

#include "actions/EventActionResponse.h"
#include "actions/qs/ActionQSUserRemoteInfoUpdate.h"
#include "app/data/DataManager.h"
#include "app/data/Database.h"
#include "app/data/SchedulerActionOutput.h"
#include "social/data/QuarnSocialUser.h"

#include "platform/Log.h"
#include "platform/app/Platform.h"
#include "platform/app/Settings.h"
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
    explicit DirectRun(int count) : QObject(QCoreApplication::instance()), m_count(count) { m_clock.start(); }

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
            QTimer::singleShot(10, this, [this] { next(); });
        });
        action->exec(ActionAbstract::DLG_NO);
    }

private:
    int m_count;
    int m_done = 0;
    QElapsedTimer m_clock;
};

// Stores the actions, then starts the queue and times it to the empty table.
void runQueue(int count)
{
    static QElapsedTimer clock;
    auto &queue = SchedulerActionOutput::that();
    for (int n = 0; n < count; ++n) {
        std::unique_ptr<ActionQSUserRemoteInfoUpdate> action(newAction(n, nullptr));
        queue.addAction(*action, 0);
    }
    // Statements run in order: once this answers, every row is in.
    DataManager::that().db().execute(
        {QStringLiteral("SELECT COUNT(*) AS n FROM ActionQueue"), {}},
        {&queue, [count, &queue](const platform::SqlResult &result) {
             if (result.rows.value(0).value(QStringLiteral("n")).toInt() != count) {
                 std::fprintf(stderr, "QueueFlushTool: the rows were not stored\n");
                 QCoreApplication::exit(1);
                 return;
             }
             queue.addEventListener(SchedulerActionOutput::QUEUE_PROCESS, &queue, [](platform::Event &) {
                 if (!clock.isValid())
                     clock.start();
             });
             queue.addEventListener(SchedulerActionOutput::QUEUE_EMPTY, &queue, [count](platform::Event &) {
                 if (clock.isValid())
                     finish(clock, count, "queue");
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
        std::fprintf(stderr, "usage: QueueFlushTool APP-DIR BASE-URL N [--floor]\n");
        return 2;
    }
    platform::Log::setEchoToStderr(false);
    QTemporaryDir dir;
    platform::Platform::Options options;
    options.applicationDirectory = args[1];
    options.storageDirectory = dir.filePath(QStringLiteral("storage"));
    options.cacheDirectory = dir.filePath(QStringLiteral("cache"));
    options.settings.insert(platform::Settings::BASE_URL, args[2]);
    platform::Platform platform(options);

    if (args.value(4) == QLatin1String("--floor")) {
        QTimer::singleShot(0, [count] { (new DirectRun(count))->next(); });
    } else {
        DataManager::that().db().init();
        QTimer::singleShot(0, [count] { runQueue(count); });
    }
    const int code = app.exec();
    DataManager::reset();
    return code;
}
