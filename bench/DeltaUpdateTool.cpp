// Rebuilds a content archive with ArchiveDelta from an installed archive and
// ranges of the new one, checks its SHA-256 as a content update does, and
// reports what went over the wire, for bench/delta_update.sh.
//
//   DeltaUpdateTool URL INSTALLED TARGET SHA256
//   prints: requests N bytes B seconds S   (from the first request to the
//           verified archive)

#include "app/data/ArchiveCheck.h"
#include "app/data/ArchiveDelta.h"
#include "app/data/DataArchive.h"

#include "platform/net/NetworkAccess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: DeltaUpdateTool URL INSTALLED TARGET SHA256\n");
        return 2;
    }
    platform::NetworkAccess::manager();
    const DataArchive document(QJsonObject{{QStringLiteral("ZipSHA256"), args[4]}});
    ArchiveDelta delta;
    QObject owner;
    QElapsedTimer clock;
    int status = 1;
    delta.addEventListener(ArchiveDelta::COMPLETE, &owner, [&](platform::Event &) {
        if (const QString refusal = ArchiveCheck(document, QString()).refusal(args[3], {}); refusal.isEmpty())
            status = 0;
        else
            std::fprintf(stderr, "the rebuilt archive is refused: %s\n", qPrintable(refusal));
        app.quit();
    });
    delta.addEventListener(ArchiveDelta::FAILED, &owner, [&](platform::Event &) {
        std::fprintf(stderr, "no delta: %s\n", qPrintable(delta.reason()));
        app.quit();
    });
    clock.start();
    delta.start(args[1], args[2], args[3]);
    app.exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    std::printf("requests %d bytes %lld seconds %.3f\n", delta.figures().requests,
                static_cast<long long>(delta.figures().bytesReceived), seconds);
    return status;
}
