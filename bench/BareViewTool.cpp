// A bare browser-engine view, the peer of the shell's start-up and idle
// figures: loads the address given, prints "loaded" once the page has
// finished loading, and runs on until killed (or exits at once with
// --exit). The view is 411 by 731 unless --size gives the size of the
// shell's own view to compare with. startup.sh and idle_cpu.sh drive it.
//
//   BareViewTool URL [--exit] [--size WxH]

#include <QApplication>
#include <QSize>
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
    QSize size(411, 731);
    if (const qsizetype at = args.indexOf(QStringLiteral("--size")); at > 0) {
        const QStringList wh = args.value(at + 1).split(QLatin1Char('x'));
        const QSize given(wh.value(0).toInt(), wh.value(1).toInt());
        if (wh.size() != 2 || given.isEmpty()) {
            std::fprintf(stderr, "BareViewTool: --size takes WxH\n");
            return 2;
        }
        size = given;
    }
    QWebEngineView view;
    view.resize(size);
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
