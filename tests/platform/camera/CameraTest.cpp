#include "platform/camera/Camera.h"
#include "platform/camera/CameraFactory.h"
#include "platform/camera/PermissionEvent.h"
#include "platform/display/VideoSurface.h"

#include "support/LoopHelpers.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::Camera;
using platform::CameraFactory;

namespace {

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Restores the run's camera settings after each test.
class CameraTest : public ::testing::Test {
protected:
    void TearDown() override { CameraFactory::configure({}); }

    std::unique_ptr<Camera> cameraOn(const QString &path, CameraFactory::Permission permission = {})
    {
        CameraFactory::configure({path, false, permission});
        return CameraFactory::getCamera();
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(CameraTest, NoSourceMeansNoCamera)
{
    CameraFactory::configure({QString(), false});
    EXPECT_FALSE(CameraFactory::isSupported());
    EXPECT_EQ(CameraFactory::getCamera(), nullptr);
    // A path without any readable picture is no camera either.
    EXPECT_EQ(cameraOn(dir.path()), nullptr);
    EXPECT_EQ(cameraOn(dir.filePath(QStringLiteral("missing.png"))), nullptr);
}

TEST_F(CameraTest, StillPictureIsTheUprightSceneAsTheSensorSeesIt)
{
    // An upright picture 60 wide and 120 high: its top half red, its bottom
    // half blue, a green column along its left edge.
    QImage picture = filled({60, 120}, Qt::blue);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            picture.setPixelColor(x, y, Qt::red);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 6; ++x)
            picture.setPixelColor(x, y, Qt::green);
    const QString file = dir.filePath(QStringLiteral("code.png"));
    ASSERT_TRUE(picture.save(file));
    auto camera = cameraOn(file);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->permissionStatus(), Camera::PERMISSION_GRANTED);

    struct Case {
        QSize requested, delivered;
    };
    for (const Case &c : {Case{{0, 0}, {120, 60}}, Case{{240, 120}, {240, 120}}, Case{{240, 60}, {240, 60}}}) {
        SCOPED_TRACE(c.requested.width());
        camera->setMode(c.requested.width(), c.requested.height(), 25, false);
        EXPECT_EQ(QSize(camera->width(), camera->height()), c.delivered);
        camera->start();
        const QImage frame = camera->currentFrame();
        ASSERT_EQ(frame.size(), c.delivered);
        camera->stop();
        // The sensor sees the scene a quarter turn anticlockwise: the
        // picture's top at the frame's left, its left edge at the bottom.
        const int w = frame.width(), h = frame.height();
        EXPECT_EQ(frame.pixelColor(w / 4, h / 2), QColor(Qt::red));
        EXPECT_EQ(frame.pixelColor(3 * w / 4, h / 2), QColor(Qt::blue));
        // Covered, never stretched: a frame wider than the turned picture's
        // proportions cuts its top and bottom (the sides of the scene), so
        // the green column of the left edge is cut away.
        const QColor bottom = frame.pixelColor(w / 4, h - 1);
        EXPECT_EQ(bottom == QColor(Qt::green), c.delivered.height() * 2 == c.delivered.width()) << bottom.name().toStdString();
    }
}

TEST_F(CameraTest, FolderPlaysItsPicturesInNameOrderInALoop)
{
    // Numeric order: 2 before 10. A file that is no picture is skipped, and
    // a picture of another size covers the first one's.
    ASSERT_TRUE(filled({8, 8}, Qt::red).save(dir.filePath(QStringLiteral("frame2.png"))));
    ASSERT_TRUE(filled({16, 4}, Qt::green).save(dir.filePath(QStringLiteral("frame10.png"))));
    ASSERT_TRUE(filled({8, 8}, Qt::blue).save(dir.filePath(QStringLiteral("frame1.png"))));
    QFile junk(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();

    auto camera = cameraOn(dir.path());
    ASSERT_NE(camera, nullptr);
    camera->setMode(0, 0, 50);
    QList<QColor> seen;
    QObject::connect(camera.get(), &Camera::frameChanged, camera.get(), [&] {
        EXPECT_EQ(camera->currentFrame().size(), QSize(8, 8));
        seen.append(camera->currentFrame().pixelColor(4, 2));
    });
    camera->start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen.size() >= 4; }));
    EXPECT_EQ(seen.mid(0, 4), (QList<QColor>{Qt::blue, Qt::red, Qt::green, Qt::blue}));

    camera->stop();
    const auto count = seen.size();
    testsupport::spinFor(100);
    EXPECT_EQ(seen.size(), count);
}

TEST_F(CameraTest, PermissionAnswersComeLaterAsEvents)
{
    const QString file = dir.filePath(QStringLiteral("code.png"));
    ASSERT_TRUE(filled({8, 8}, Qt::white).save(file));
    const struct {
        CameraFactory::Permission setting;
        QString before;
        QString answer;
    } cases[] = {
        {CameraFactory::Permission::Prompt, Camera::PERMISSION_UNKNOWN, Camera::PERMISSION_GRANTED},
        {CameraFactory::Permission::Denied, Camera::PERMISSION_DENIED, Camera::PERMISSION_DENIED},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        auto camera = cameraOn(file, c.setting);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->permissionStatus(), c.before);
        QStringList answers;
        QObject owner;
        camera->addEventListener(platform::PermissionEvent::PERMISSION_STATUS, &owner, [&](platform::Event &e) {
            answers.append(static_cast<platform::PermissionEvent &>(e).status());
        });
        ASSERT_TRUE(camera->requestPermission());
        // Asking again while the answer is pending is an error.
        QString error;
        EXPECT_FALSE(camera->requestPermission(&error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(answers.isEmpty());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !answers.isEmpty(); }));
        EXPECT_EQ(answers, QStringList{c.answer});
        EXPECT_EQ(camera->permissionStatus(), c.answer);
    }
}

TEST_F(CameraTest, VideoSurfaceShowsTheTurnedPictureUpright)
{
    // An upright picture 20 wide, 40 high: top half red, bottom half blue;
    // the camera delivers it 40 wide and 20 high.
    QImage picture = filled({20, 40}, Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixelColor(x, y, Qt::red);
    const QString file = dir.filePath(QStringLiteral("side.png"));
    ASSERT_TRUE(picture.save(file));
    auto camera = cameraOn(file);
    ASSERT_NE(camera, nullptr);

    platform::VideoSurface video(40, 20);
    EXPECT_TRUE(video.currentFrame().isNull());
    video.attachCamera(camera.get());
    EXPECT_TRUE(camera->isActive());
    EXPECT_EQ(video.currentFrame().size(), QSize(40, 20));
    // Turned a quarter clockwise and moved right by its height: it stands
    // 20 wide and 40 high from the origin, the picture's left at the top.
    video.setRotation(Camera::SENSOR_ROTATION);
    video.setX(20);
    const QRectF bounds = video.boundsThrough(video.localTransform());
    EXPECT_NEAR(bounds.x(), 0, 1e-9);
    EXPECT_NEAR(bounds.y(), 0, 1e-9);
    EXPECT_NEAR(bounds.width(), 20, 1e-9);
    EXPECT_NEAR(bounds.height(), 40, 1e-9);

    const QImage shown = video.drawToImage({20, 40}, video.localTransform(), Qt::black);
    EXPECT_EQ(shown.pixelColor(10, 8), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(10, 32), QColor(Qt::blue));

    // The surface gives the camera back untouched when detached.
    video.attachCamera(nullptr);
    EXPECT_TRUE(video.currentFrame().isNull());
}
