// A program for the local-data fault tests: it does one kind of local-data
// work in a loop or to its end, and reports on standard output, so that a
// test can end it with SIGKILL at a chosen moment and look at what is left.
//
//   session APP STORAGE     saves two sessions in turn, forever; prints
//                           "saved" after each save
//   extract ARCHIVE FOLDER  unpacks ARCHIVE over FOLDER; prints "started",
//                           then "done" or "error: ..."
//   rollback APP STORAGE    rolls the content update on trial back; prints
//                           "started", then "done" or "error"
//   update APP STORAGE      starts the local data online, as a start of the
//                           application does (configuration fetch, content
//                           update); prints "started", then "done" when ready

#include "Int21h.h"
#include "app/data/ContentRollback.h"
#include "app/data/DataManager.h"
#include "app/data/MeSessionInfo.h"
#include "Common.h"
#include "Globals.h"
#include "social/QuarnServices.h"

#include "platform/Log.h"
#include "platform/app/Platform.h"
#include "platform/display/Stage.h"
#include "platform/zip/ZipErrorEvent.h"
#include "platform/zip/ZipExtractor.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>

namespace {

void say(const char *line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A session of status 0 (saved, never sent) whose nick name is `fill`
// repeated: large enough that a save takes a while.
std::shared_ptr<MeSessionInfo> bigSession(char fill)
{
    const QJsonObject session{{"SessionType", "FB"},
                              {"Connected", true},
                              {"user", QJsonObject{{"Uid", QString(fill)},
                                                   {"NickName", QString(2 * 1024 * 1024, QLatin1Char(fill))},
                                                   {"Status", 0}}}};
    return MeSessionInfo::fromJson(Int21h::jsonEncode(QJsonObject{{"_session", session}}));
}

platform::Platform::Options platformOptions(const QString &app, const QString &storage)
{
    platform::Platform::Options options;
    options.applicationDirectory = app;
    options.storageDirectory = storage;
    options.cacheDirectory = storage + QStringLiteral("/../cache");
    options.offline = true;
    return options;
}

int saveSessions(const QString &app, const QString &storage)
{
    platform::Platform platform(platformOptions(app, storage));
    const auto a = bigSession('A');
    const auto b = bigSession('B');
    for (bool first = true;; first = !first) {
        DataManager::that().setMe(first ? a : b);
        say("saved");
    }
}

int extract(const QString &archive, const QString &folder)
{
    platform::ZipExtractor extractor;
    QObject owner;
    int status = 1;
    extractor.addEventListener(platform::ZipExtractor::COMPLETE, &owner, [&](platform::Event &) {
        say("done");
        status = 0;
        QCoreApplication::quit();
    });
    extractor.addEventListener(platform::ZipExtractor::ERROR, &owner, [&](platform::Event &e) {
        say(("error: " + static_cast<platform::ZipErrorEvent &>(e).message()).toUtf8().constData());
        QCoreApplication::quit();
    });
    extractor.extract(archive, folder);
    say("started");
    QCoreApplication::exec();
    return status;
}

int rollBack(const QString &app, const QString &storage)
{
    platform::Platform platform(platformOptions(app, storage));
    say("started");
    const bool done = ContentRollback::rollBack(QStringLiteral("asked by the test"));
    say(done ? "done" : "error");
    return done ? 0 : 1;
}

int update(const QString &app, const QString &storage)
{
    platform::Platform::Options options = platformOptions(app, storage);
    options.offline = false;
    platform::Platform platform(options);
    platform::Stage stage(QSize(100, 100));
    Common::init(&stage);
    QuarnServices::setBaseUrl(Globals::BASE_URL());
    DataManager::that().init();
    say("started");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        if (DataManager::that().ready()) {
            say("done");
            QCoreApplication::quit();
        }
    });
    poll.start(10);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    platform::Log::setEchoToStderr(false);
    const QStringList args = application.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("session"))
        return saveSessions(args[1], args[2]);
    if (args.size() == 3 && args[0] == QLatin1String("extract"))
        return extract(args[1], args[2]);
    if (args.size() == 3 && args[0] == QLatin1String("rollback"))
        return rollBack(args[1], args[2]);
    if (args.size() == 3 && args[0] == QLatin1String("update"))
        return update(args[1], args[2]);
    std::fputs("usage: brentola_localdata_helper session APP STORAGE | extract ARCHIVE FOLDER | rollback APP STORAGE | update APP STORAGE\n",
               stderr);
    return 2;
}
