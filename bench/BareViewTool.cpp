// A bare browser-engine view, the peer of the shell's start-up and idle
// figures: loads the address given, prints "loaded" once the page has
// finished loading, and runs on until killed (or exits at once with
// --exit). startup.sh and idle_cpu.sh drive it.
//
//   BareViewTool URL [--exit]

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: BareViewTool URL [--exit]\n");
        return 2;
    }
    const bool exitWhenLoaded = args.contains(QStringLiteral("--exit"));
    QWebEngineView view;
    view.resize(411, 731);
    QObject::connect(&view, &QWebEngineView::loadFinished, [exitWhenLoaded](bool ok) {
        std::printf(ok ? "loaded\n" : "load failed\n");
        std::fflush(stdout);
        if (exitWhenLoaded)
            QCoreApplication::exit(ok ? 0 : 1);
    });
    view.load(QUrl::fromUserInput(args[1]));
    view.show();
    return app.exec();
}
