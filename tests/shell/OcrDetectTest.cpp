/*
 * Drives the album code scanner through taps on a stage, with a picture file in place of the
 * camera, and checks what it shows, sends and reports. Each test builds a Scene, which sets up the
 * platform, the stage and the scaled canvas; open() then configures the camera, creates the
 * scanner and records its DONE results and spinner calls. In a scan btnScatta takes the strip,
 * btnOK sends it, btnKO goes back to aiming, and btnChiudi reports null. Answers arrive through
 * the event loop, so the tests wait on the recorded lists.
 */
#include "OcrDetect.h"

#include "Common.h"
#include "CustomEvent.h"
#include "Layout.h"
#include "OcrAssets.h"

#include "support/DevServiceProcess.h"
#include "support/LogCapture.h"
#include "support/LoopHelpers.h"
#include "support/TestHttpServer.h"
#include "support/TestPlatform.h"

#include "platform/camera/Camera.h"
#include "platform/camera/CameraFactory.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/display/VideoSurface.h"

#include <QDir>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using platform::CameraFactory;
using platform::DisplayObject;
using testsupport::TestPlatform;
using testsupport::waitUntil;

namespace {

// An upright picture of the portrait screen's shape in which the album code
// lies exactly in the capture strip.
QImage cameraPictureWithCode(QSize screen, const QString &code)
{
    // The tests build a Scene for the same screen before they call this, so the bounds are read
    // after Common::init() has received that stage.
    const QRectF visible = Layout::that().visibleBounds();
    // The upright picture fills the visible bounds: one pixel of it is
    // screen-height / visible-height design units.
    const QSize upright = screen;
    const double sx = upright.width() / visible.width();
    const double sy = upright.height() / visible.height();
    const QRectF r = OcrAssets::CAPTURE_RECT;
    // Design units are moved to the corner of the visible area before they are scaled. On a screen
    // whose visible area starts to the right of the strip, x comes out negative and the strip's
    // ends fall outside the picture.
    const QRectF strip((r.x() - visible.x()) * sx, (r.y() - visible.y()) * sy, r.width() * sx, r.height() * sy);

    QImage picture(upright, QImage::Format_RGB32);
    // The test of the strip's size looks for this ground colour, so the two have to change
    // together. An empty code leaves only the ground, with nothing to read.
    picture.fill(0xF2F2F2);
    if (!code.isEmpty()) {
        QPainter p(&picture);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont font(platform::TextField::DEFAULT_FONT_FAMILY);
        font.setBold(true);
        font.setPixelSize(int(strip.height() * 0.55));
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(strip, Qt::AlignCenter, code);
    }
    return picture;
}

// A screen with the design canvas scaled and centred as the main container
// does, and a scanner on it.
class Scene {
public:
    // m_platform is declared before stage, so it is built first and destroyed after it, which
    // keeps the platform in place for the stage's whole life. Common receives the stage before
    // Layout is asked for the scale.
    Scene(QSize screen, const QString &ocrUrl) : m_platform(setup(ocrUrl)), stage(screen)
    {
        stage.stopFrames();
        Common::init(&stage);
        canvas = new platform::DisplayContainer;
        const double s = Layout::that().deviceScale();
        canvas->setScale(s);
        // Half the difference centres the canvas and may be negative: one scaled to 1200 wide on a
        // 1080 wide screen would sit at x = -60, with 60 pixels cut off on each side.
        canvas->setPosition((screen.width() - Layout::that().size().width * s) / 2,
                            (screen.height() - Layout::that().size().height * s) / 2);
        stage.addChild(canvas);
    }
    // Runs before the members are destroyed, so Common lets go of the stage while it still exists.
    ~Scene() { Common::init(nullptr); }

    void open(const CameraFactory::Settings &camera)
    {
        // The camera settings are in place before the scanner exists, and both recorders are
        // attached before init(), so that nothing reported during the start is missed.
        CameraFactory::configure(camera);
        ocr = new OcrDetect;
        ocr->setSpinner([this](int v) { spinner.append(v); });
        canvas->addChild(ocr);
        ocr->addEventListener(OcrDetect::DONE, ocr, [this](platform::Event &e) {
            results.append(static_cast<CustomEvent &>(e).args().value<QJsonValue>());
        });
        ocr->init();
    }

    // Works only once ui() exists, which after a permission prompt is later than open(). The
    // methods below use the result unchecked, so the name has to be that of a real part.
    DisplayObject *part(const char *name) const { return OcrAssets::findChild(ocr->ui(), QLatin1String(name)); }
    // A tap in the middle of a part, through the stage's pointer input.
    void tap(const char *name)
    {
        // The bounds are taken in stage coordinates, the ones the pointer calls get, so the
        // canvas's scale and offset are already in them.
        const QPointF at = part(name)->getBounds(&stage).center();
        stage.pointerDown(at);
        stage.pointerUp(at);
    }
    // Not the opposite of hidden(): a part that is visible but half transparent, or shown but deaf
    // to the mouse, is neither. Both methods check all three properties, so a part left in between
    // fails either check.
    bool enabled(const char *name) const
    {
        DisplayObject *p = part(name);
        return p->isVisible() && p->alpha() == 1 && p->mouseEnabled();
    }
    bool hidden(const char *name) const
    {
        DisplayObject *p = part(name);
        return !p->isVisible() && p->alpha() == 0 && !p->mouseEnabled();
    }
    // Writes a picture of the screen when BRENTOLA_SHOTS_DIR names a folder.
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("BRENTOLA_SHOTS_DIR");
        if (!dir.isEmpty() && QDir().mkpath(dir))
            stage.snapshot().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

private:
    static TestPlatform::Setup setup(const QString &ocrUrl)
    {
        TestPlatform::Setup s;
        s.settingsIni = QStringLiteral("ocr-url=") + ocrUrl + QStringLiteral("\n");
        return s;
    }
    TestPlatform m_platform;

public:
    platform::Stage stage;
    platform::DisplayContainer *canvas = nullptr;
    OcrDetect *ocr = nullptr;
    // One entry for each DONE event: an object with txt and exact, or null when the scanner is
    // closed.
    QList<QJsonValue> results;
    // The arguments of the spinner calls in order: 1 when a request starts and 0 when it ends, so
    // two entries mean that the answer has been handled.
    QList<int> spinner;
};

class OcrDetectTest : public ::testing::Test {
protected:
    // configure() is static, so without this one test's picture would still be set in the next.
    void TearDown() override { CameraFactory::configure({}); }

    // A camera picture file with the code (none: a blank picture).
    QString pictureFile(QSize screen, const QString &code)
    {
        const QString file = dir.filePath(code + QStringLiteral(".png"));
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so cannot
        // stand in a function that gives one.
        EXPECT_TRUE(cameraPictureWithCode(screen, code).save(file));
        return file;
    }

    QTemporaryDir dir;
};

constexpr QSize PHONE(1080, 1920);

} // namespace

TEST_F(OcrDetectTest, ScanReadsThePrintedCodeThroughTheStandIn)
{
    testsupport::DevServiceProcess service;
    ASSERT_TRUE(service.start());
    Scene scene(PHONE, service.baseUrl());
    scene.open({pictureFile(PHONE, QStringLiteral("AB123456")), false});

    // Aiming: the live picture behind the frame, only shoot and close.
    ASSERT_NE(scene.ocr->video(), nullptr);
    EXPECT_EQ(scene.ocr->vdesk()->getBounds(scene.ocr->desk()), Layout::that().visibleBounds());
    EXPECT_FALSE(scene.ocr->videoPatina()->isVisible());
    EXPECT_EQ(scene.ocr->bmp(), nullptr);
    EXPECT_TRUE(scene.enabled("btnScatta"));
    EXPECT_TRUE(scene.enabled("btnChiudi"));
    EXPECT_TRUE(scene.hidden("btnOK") && scene.hidden("btnKO"));
    EXPECT_FALSE(scene.part("mcAlert")->isVisible() || scene.part("mcAlertPermission")->isVisible());
    // The close button's right edge is the visible bounds' right edge.
    EXPECT_NEAR(scene.part("btnChiudi")->getBounds(scene.ocr).right(), Layout::that().visibleBounds().right(), 1e-9);
    scene.shot(QStringLiteral("1-aiming"));

    scene.tap("btnScatta");
    ASSERT_NE(scene.ocr->bmp(), nullptr);
    EXPECT_EQ(scene.ocr->bmp()->image().size(), QSize(1020, 180));
    EXPECT_TRUE(scene.ocr->videoPatina()->isVisible());
    EXPECT_TRUE(scene.hidden("btnScatta"));
    EXPECT_TRUE(scene.enabled("btnOK") && scene.enabled("btnKO"));
    scene.shot(QStringLiteral("2-review"));

    scene.tap("btnOK");
    EXPECT_EQ(scene.spinner, QList<int>{1});
    ASSERT_TRUE(waitUntil([&] { return !scene.results.isEmpty(); }, 30000));
    EXPECT_EQ(scene.results, (QList<QJsonValue>{QJsonObject{{"txt", "AB123456"}, {"exact", true}}}));
    EXPECT_EQ(scene.spinner, (QList<int>{1, 0}));

    // The picture is the raw request body, so its format is given by tipo in the query while
    // Content-Type stays general. The path is relative to the service's base address.
    const QJsonObject request = service.requests().last();
    EXPECT_EQ(request.value("method").toString(), "POST");
    EXPECT_EQ(request.value("path").toString(), "rest/");
    EXPECT_EQ(request.value("query").toObject(), (QJsonObject{{"action", "ocr.find"}, {"tipo", "png"}}));
    EXPECT_EQ(request.value("headers").toObject().value("Content-Type").toString(), "application/octet-stream");
}

TEST_F(OcrDetectTest, AnUprightPictureOfAnyShapeShowsUprightAndCoversTheScreenUnstretched)
{
    // A square picture: white above, four coloured columns below.
    QImage picture(1000, 1000, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QColor columns[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    {
        // The painter has to end before the picture is saved, hence the scope.
        QPainter p(&picture);
        for (int i = 0; i < 4; ++i)
            p.fillRect(250 * i, 500, 250, 500, columns[i]);
    }
    const QString file = dir.filePath(QStringLiteral("square.png"));
    ASSERT_TRUE(picture.save(file));
    Scene scene(PHONE, QStringLiteral("http://127.0.0.1:9/"));
    scene.open({file, false});
    const QImage screen = scene.stage.snapshot();
    scene.shot(QStringLiteral("square-picture"));

    // Scaled by 1.92 to cover the screen's height and centred, the screen
    // shows the picture's columns 219 to 781: stretched to the screen's width
    // it would show red at x 300, turned it would show the columns sideways.
    // The frame dims the picture but keeps its hue.
    const auto channels = [](QColor c, int threshold) {
        // Packs the primaries above the threshold into three bits, red 4, green 2, blue 1: yellow
        // gives 6 and white 7. The lower threshold of 60 for the screen allows for the dimming,
        // while 127 suits the pure colours expected.
        return (c.red() > threshold ? 4 : 0) | (c.green() > threshold ? 2 : 0) | (c.blue() > threshold ? 1 : 0);
    };
    // The picture's column is 218.75 + x / 1.92: x 30 falls on 234 (red), 300 on 375 (green), 700
    // on 583 (blue) and 1050 on 765 (yellow), each band being 250 wide. y 1400 is row 729, in the
    // coloured half, and y 500 is row 260, still white.
    const struct {
        QPoint at;
        QColor expected;
    } points[] = {{{30, 1400}, Qt::red},  {{300, 1400}, Qt::green}, {{700, 1400}, Qt::blue},
                  {{1050, 1400}, Qt::yellow}, {{300, 300}, Qt::white}, {{700, 500}, Qt::white}};
    for (const auto &point : points) {
        const QColor seen = screen.pixelColor(point.at);
        EXPECT_EQ(channels(seen, 60), channels(point.expected, 127))
            << point.at.x() << "," << point.at.y() << " " << seen.name().toStdString();
    }
}

TEST_F(OcrDetectTest, TheShippedSamplePictureIsReadAsAValidCode)
{
    testsupport::DevServiceProcess service;
    ASSERT_TRUE(service.start());
    Scene scene(PHONE, service.baseUrl());
    // The picture is used as it lies in the source tree, so a replacement must keep a code that
    // reads as AB123456.
    scene.open({QStringLiteral(BRENTOLA_SOURCE_DIR "/package/assets/SampleAlbumCode.png"), false});
    ASSERT_NE(scene.ocr->video(), nullptr);
    scene.tap("btnScatta");
    scene.shot(QStringLiteral("sample-review"));
    scene.tap("btnOK");
    ASSERT_TRUE(waitUntil([&] { return !scene.results.isEmpty(); }, 30000));
    EXPECT_EQ(scene.results, (QList<QJsonValue>{QJsonObject{{"txt", "AB123456"}, {"exact", true}}}));
}

TEST_F(OcrDetectTest, StandInJudgesTheCodeAgainstTheConfiguredRanges)
{
    testsupport::DevServiceProcess service;
    ASSERT_TRUE(service.start());
    // Both codes are read and reported; exact only tells whether the code lies in a configured
    // range. A code outside the ranges is thus not treated as unread.
    const struct {
        const char *code;
        bool exact;
    } cases[] = {
        {"DN654321", true},
        {"BR300000", false}, // past the range's end
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        Scene scene(PHONE, service.baseUrl());
        scene.open({pictureFile(PHONE, QLatin1String(c.code)), false});
        scene.tap("btnScatta");
        scene.tap("btnOK");
        ASSERT_TRUE(waitUntil([&] { return !scene.results.isEmpty(); }, 30000));
        EXPECT_EQ(scene.results.first(), (QJsonObject{{"txt", c.code}, {"exact", c.exact}}));
    }
}

TEST_F(OcrDetectTest, NothingReadShowsTheNotRecognisedMessageAndAllowsAnotherTry)
{
    testsupport::DevServiceProcess service;
    ASSERT_TRUE(service.start());
    Scene scene(PHONE, service.baseUrl());
    scene.open({pictureFile(PHONE, QString()), false});
    scene.tap("btnScatta");
    scene.tap("btnOK");
    // Waits for the second spinner call, because no DONE event comes when nothing was read;
    // waiting for a result would only run out of time.
    ASSERT_TRUE(waitUntil([&] { return scene.spinner.size() == 2; }, 30000));
    EXPECT_EQ(scene.spinner, (QList<int>{1, 0}));
    EXPECT_TRUE(scene.results.isEmpty());
    EXPECT_TRUE(scene.part("mcAlert")->isVisible());
    EXPECT_FALSE(scene.part("mcAlertPermission")->isVisible());
    // The strip is kept, so btnOK can be tapped again without a new shot.
    EXPECT_NE(scene.ocr->bmp(), nullptr);
    EXPECT_TRUE(scene.ocr->videoPatina()->isVisible());
    EXPECT_TRUE(scene.enabled("btnOK") && scene.enabled("btnKO"));
    scene.shot(QStringLiteral("3-not-recognised"));

    // Retake: back to aiming, the message gone.
    scene.tap("btnKO");
    EXPECT_EQ(scene.ocr->bmp(), nullptr);
    EXPECT_FALSE(scene.part("mcAlert")->isVisible());
    EXPECT_TRUE(scene.enabled("btnScatta"));
    EXPECT_TRUE(scene.hidden("btnOK"));
}

TEST_F(OcrDetectTest, AnswersDecideBetweenACodeAndTheMessage)
{
    // A code counts as read when the answer is an object with a codice member, even an empty one;
    // a number is turned into text, so 12 gives "12". exact is taken for its truth: "yes" is true,
    // while 0 and a missing member are false.
    const struct {
        const char *name;
        testsupport::HttpAnswer answer;
        std::optional<QJsonObject> done; // none: the not-recognised message
    } cases[] = {
        {"code", testsupport::HttpAnswer::body(R"({"codice": "AB123456", "exact": true})"),
         QJsonObject{{"txt", "AB123456"}, {"exact", true}}},
        {"exact missing", testsupport::HttpAnswer::body(R"({"codice": "AB123456"})"),
         QJsonObject{{"txt", "AB123456"}, {"exact", false}}},
        {"empty code counts", testsupport::HttpAnswer::body(R"({"codice": "", "exact": 0})"),
         QJsonObject{{"txt", ""}, {"exact", false}}},
        {"number code, text exact", testsupport::HttpAnswer::body(R"({"codice": 12, "exact": "yes"})"),
         QJsonObject{{"txt", "12"}, {"exact", true}}},
        // The status is not looked at: only the body decides.
        {"error status with a code", testsupport::HttpAnswer::body(R"({"codice": "AB1"})", 500),
         QJsonObject{{"txt", "AB1"}, {"exact", false}}},
        {"no codice", testsupport::HttpAnswer::body(R"({"exact": true})"), std::nullopt},
        {"not JSON", testsupport::HttpAnswer::body("AB123456"), std::nullopt},
        {"not an object", testsupport::HttpAnswer::body(R"(["AB123456"])"), std::nullopt},
        {"failed transfer", testsupport::HttpAnswer(200).drop(), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TestHttpServer server;
        // The scanner adds rest/ to the configured address, here one ending in /ocr/.
        const QByteArray path = "/ocr/rest/";
        server.answer(path, c.answer);
        Scene scene(PHONE, server.url(QStringLiteral("/ocr/")));
        scene.open({pictureFile(PHONE, QStringLiteral("AB123456")), false});
        scene.tap("btnScatta");
        scene.tap("btnOK");
        // The spinner has to go off after a dropped transfer too, so this wait fits both outcomes.
        ASSERT_TRUE(waitUntil([&] { return scene.spinner.size() == 2; }));
        EXPECT_EQ(scene.spinner, (QList<int>{1, 0}));
        if (c.done) {
            EXPECT_EQ(scene.results, QList<QJsonValue>{*c.done});
        } else {
            EXPECT_TRUE(scene.results.isEmpty());
            EXPECT_TRUE(scene.part("mcAlert")->isVisible());
            EXPECT_TRUE(scene.enabled("btnOK"));
        }
        // (The HTTP client itself sends a request again once when the
        // connection drops before any answer.)
        EXPECT_GE(server.count(path), 1);
        EXPECT_EQ(server.requests().last().header("Content-Type"), "application/octet-stream");
        EXPECT_TRUE(server.requests().last().body.startsWith("\x89PNG"));
    }
}

TEST_F(OcrDetectTest, ClosingReportsNullOnce)
{
    Scene scene(PHONE, QStringLiteral("http://127.0.0.1:1/"));
    scene.open({pictureFile(PHONE, QStringLiteral("AB123456")), false});
    scene.tap("btnChiudi");
    // The second tap must not report again. No strip is sent here, so nothing has to answer at the
    // configured address.
    scene.tap("btnChiudi");
    EXPECT_EQ(scene.results, QList<QJsonValue>{QJsonValue::Null});
}

TEST_F(OcrDetectTest, WithoutCameraOnlyTheMessageAndCloseShow)
{
    // The denied case gets a usable picture, so a missing video there can only be due to the
    // permission.
    const QString file = dir.filePath(QStringLiteral("still.png"));
    QImage still(64, 64, QImage::Format_RGB32);
    still.fill(Qt::white);
    ASSERT_TRUE(still.save(file));
    const struct {
        const char *name;
        CameraFactory::Settings camera;
        const char *logged; // the alert names a permission: the log says which it was
    } cases[] = {
        {"no camera", {QString(), false}, "ocr: this device has no camera"},
        {"permission denied", {file, false, CameraFactory::Permission::Denied}, "ocr: the camera may not be used"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Created before the Scene, so that it catches what the scanner logs while opening.
        testsupport::LogCapture log;
        Scene scene(PHONE, QStringLiteral("http://127.0.0.1:1/"));
        scene.open(c.camera);
        ASSERT_TRUE(waitUntil([&] { return scene.ocr->ui() != nullptr; }));
        EXPECT_EQ(scene.ocr->video(), nullptr);
        EXPECT_EQ(scene.ocr->videoPatina(), nullptr);
        EXPECT_EQ(scene.ocr->background(), nullptr);
        EXPECT_EQ(scene.ocr->desk()->numChildren(), 0);
        EXPECT_TRUE(scene.part("mcAlertPermission")->isVisible());
        EXPECT_FALSE(scene.part("mcAlert")->isVisible());
        EXPECT_TRUE(scene.hidden("btnScatta") && scene.hidden("btnOK") && scene.hidden("btnKO"));
        EXPECT_TRUE(scene.enabled("btnChiudi"));
        // Comparing all the matching lines joined together also shows that exactly one such
        // message was logged.
        EXPECT_EQ(log.lines.filter("ocr: ").join('\n'), c.logged);
        if (QByteArray(c.name) == "no camera")
            scene.shot(QStringLiteral("4-no-camera"));
        scene.tap("btnChiudi");
        EXPECT_EQ(scene.results, QList<QJsonValue>{QJsonValue::Null});
    }
}

TEST_F(OcrDetectTest, WaitsForThePermissionAnswerBeforeShowingAnything)
{
    Scene scene(PHONE, QStringLiteral("http://127.0.0.1:1/"));
    // With Prompt the answer comes through the event loop, so right after open() neither ui() nor
    // the video exists. Without it the scan tests find the video as soon as open() returns.
    scene.open({pictureFile(PHONE, QStringLiteral("AB123456")), false, CameraFactory::Permission::Prompt});
    EXPECT_EQ(scene.ocr->ui(), nullptr);
    EXPECT_EQ(scene.ocr->video(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return scene.ocr->ui() != nullptr; }));
    ASSERT_NE(scene.ocr->video(), nullptr);
    EXPECT_TRUE(scene.enabled("btnScatta"));
}

TEST_F(OcrDetectTest, StripIsAlwaysTheFixedSizeAndOnlyOne)
{
    // A tall screen: the visible canvas is narrower than the strip, so the
    // strip's ends lie outside the picture and stay white.
    const QSize tall(1080, 2400);
    Scene scene(tall, QStringLiteral("http://127.0.0.1:1/"));
    scene.open({pictureFile(tall, QStringLiteral("AB123456")), false});
    const QRectF visible = Layout::that().visibleBounds();
    // The test needs a strip that reaches past the visible area; otherwise there would be no
    // outside to sample.
    ASSERT_GT(visible.left(), OcrAssets::CAPTURE_RECT.left());

    scene.tap("btnScatta");
    scene.tap("btnKO");
    scene.tap("btnScatta");
    // Counts the bitmaps on the desk after a shot, a retake and another shot: a strip left over
    // from the first would make it 2.
    int strips = 0;
    for (DisplayObject *child : scene.ocr->desk()->children())
        strips += qobject_cast<platform::Bitmap *>(child) != nullptr;
    EXPECT_EQ(strips, 1);

    const QImage strip = scene.ocr->bmp()->image();
    EXPECT_EQ(strip.size(), QSize(1020, 180));
    // Half-way between the strip's left end and the picture's: if the visible area starts 40 units
    // further in, column 20 lies outside and column 50, sampled below, lies inside. One strip
    // pixel is taken for one design unit.
    const int outside = int(visible.left() - OcrAssets::CAPTURE_RECT.left()) / 2;
    EXPECT_EQ(strip.pixelColor(outside, 90), QColor(Qt::white));
    // Inside, the camera's light grey ground, not veiled and not dimmed.
    EXPECT_EQ(strip.pixelColor(int(visible.left() - OcrAssets::CAPTURE_RECT.left()) + 10, 10), QColor(0xF2F2F2));
}
