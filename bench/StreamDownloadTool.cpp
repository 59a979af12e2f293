// Streams one HTTP body into a file with StreamDownloader and reports the
// throughput, for bench/stream_download.sh.
//
//   StreamDownloadTool URL FILE   download URL into FILE
//   StreamDownloadTool --idle     start up as for a download, do nothing, exit
//                                 (the idle memory figure to compare with)

#include "web/StreamDownloader.h"

#include "platform/net/NetworkAccess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    platform::NetworkAccess::manager();

    if (args.value(1) == QLatin1String("--idle")) {
        QTimer::singleShot(200, &app, &QCoreApplication::quit);
        return app.exec();
    }
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: StreamDownloadTool URL FILE | --idle\n");
        return 2;
    }

    StreamDownloader downloader;
    QElapsedTimer clock;
    int status = 1;
    QObject owner;
    downloader.addEventListener(StreamDownloader::DOWNLOAD_COMPLETED, &owner, [&](platform::Event &) {
        status = 0;
        app.quit();
    });
    downloader.addEventListener(StreamDownloader::DOWNLOAD_FAILED, &owner, [&](platform::Event &) {
        std::fprintf(stderr, "download failed\n");
        app.quit();
    });
    clock.start();
    downloader.download(QNetworkRequest(QUrl(args[1])), args[2]);
    app.exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const qint64 bytes = QFileInfo(args[2]).size();
    std::printf("bytes %lld seconds %.3f MiB/s %.1f\n", static_cast<long long>(bytes), seconds,
                double(bytes) / (1 << 20) / seconds);
    return status;
}
