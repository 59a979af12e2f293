#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QTransform>

class QWidget;

namespace platform {

class ScreenshotWriter;
class Stage;

// What shows the root surface: a desktop window, or nothing at all when
// headless. Native components (web views, camera previews) are widgets
// parented to nativeParent(), placed over the painted surface at
// nativeRect() of their stage (device pixel) rectangle. One host exists per
// process; current() reaches it.
class Host {
public:
    virtual ~Host();

    static Host *current();

    virtual Stage *stage() const = 0;
    // The widget native components are children of; in headless mode it is
    // an offscreen widget of the stage's size.
    virtual QWidget *nativeParent() const = 0;
    // Where stage pixels land in nativeParent()'s coordinates: one stage
    // pixel per device pixel unless the host shows the stage scaled.
    virtual QTransform stageToNative() const;
    // A rectangle in stage coordinates in nativeParent()'s coordinates.
    QRect nativeRect(const QRectF &stageRect) const;
    // Device pixels per stage pixel as the host shows the stage.
    qreal nativeScale() const;
    // The painted surface with the shown native components drawn over it at
    // their places, and the stage's child shown above them over all.
    QImage screenshot();

    // Writes screenshot() as a picture file (format from the suffix, PNG
    // when none) once the stage has ticked its first frame and then `delayMs`
    // more have passed, and logs the outcome. With quitWhenWritten the
    // application then exits, with status 0 when the file was written and 1
    // when not. Returns the writer, which reports with written() and then
    // deletes itself; it is a child of nativeParent(), so it goes away with
    // the host.
    ScreenshotWriter *writeScreenshot(const QString &file, int delayMs = 0, bool quitWhenWritten = false);

protected:
    Host();
};

} // namespace platform
