// One frame of the start-up screen (the background picture, the dimming
// backdrop and the spinner on a 1536 by 2048 screen, canvas scale 2048/1920),
// with the static layers cached as pictures and drawn afresh every frame.
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/Stage.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

void frame(benchmark::State &state)
{
    const bool cached = state.range(0) != 0;
    platform::Stage stage(QSize(1536, 2048));
    stage.stopFrames();
    auto *canvas = new platform::DisplayContainer;
    canvas->setScale(2048.0 / 1920);
    stage.addChild(canvas);
    auto *background = new platform::Bitmap(QImage(QStringLiteral(BRENTOLA_SOURCE_DIR "/package/assets/BgPortrait.png")), true);
    auto *dim = new platform::DisplayContainer;
    dim->graphics().beginFill(0x000000, 0.5);
    dim->graphics().drawRect(0, 0, 1440, 1920);
    auto *spinner = new platform::DisplayContainer;
    spinner->setPosition(720, 960);
    canvas->addChild(background);
    canvas->addChild(dim);
    canvas->addChild(spinner);
    background->setCacheAsBitmap(cached);
    dim->setCacheAsBitmap(cached);
    QImage surface(stage.fullScreenSize(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        // The spinner changes every frame, as its animation does.
        spinner->graphics().clear();
        spinner->graphics().beginFill(0xFFFFFF);
        spinner->graphics().drawCircle(60 * ((step++ % 2) ? 1 : -1), 0, 15);
        QPainter painter(&surface);
        stage.render(painter);
        benchmark::DoNotOptimize(surface.constBits());
    }
}

} // namespace

BENCHMARK(frame)->Arg(0)->Arg(1)->ArgName("cached")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
