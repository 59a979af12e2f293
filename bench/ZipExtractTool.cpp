// Extracts one archive over a folder with the platform's zip extraction and
// prints the wall time in milliseconds; exit status 0 on completion.
//   ZipExtractTool ARCHIVE FOLDER
#include "platform/events/Event.h"
#include "platform/zip/ZipErrorEvent.h"
#include "platform/zip/ZipExtractor.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: ZipExtractTool ARCHIVE FOLDER\n");
        return 2;
    }
    platform::ZipExtractor extractor;
    QElapsedTimer clock;
    int status = 1;
    extractor.addEventListener(platform::ZipExtractor::COMPLETE, &app, [&](platform::Event &) {
        status = 0;
        app.quit();
    });
    extractor.addEventListener(platform::ZipExtractor::ERROR, &app, [&](platform::Event &e) {
        std::fprintf(stderr, "%s\n", qPrintable(static_cast<platform::ZipErrorEvent &>(e).message()));
        app.quit();
    });
    clock.start();
    extractor.extract(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    app.exec();
    std::printf("%lld\n", static_cast<long long>(clock.elapsed()));
    return status;
}
