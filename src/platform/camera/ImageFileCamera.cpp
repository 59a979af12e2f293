/*
 * Plays decoded pictures as camera frames. open() reads and decodes the files up front,
 * chooseMode() turns and crops the pictures into m_frames for one size, and startCapture()
 * delivers the first frame and lets a timer step through the rest. chooseMode() has to run before
 * startCapture(), because m_frames is empty until then.
 */
#include "platform/camera/ImageFileCamera.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QTransform>

#include <algorithm>

namespace platform {

namespace {

// A name whose runs of digits are padded, so that text order is number
// order: frame2 before frame10.
QString sortKey(const QString &name)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QString key;
    qsizetype at = 0;
    for (const auto &m : digits.globalMatch(name)) {
        // Runs are filled to 20 digits, so "2" and "10" compare as ...02 and ...10. A longer run
        // is kept whole, not cut.
        key += name.mid(at, m.capturedStart() - at) + m.captured().rightJustified(20, QLatin1Char('0'));
        at = m.capturedEnd();
    }
    return key + name.mid(at);
}

// The upright `picture` as the sensor sees it at `size`.
QImage sensorView(const QImage &picture, QSize size)
{
    const QImage turned = picture.transformed(QTransform().rotate(-Camera::SENSOR_ROTATION));
    // Scaling covers the size and the middle is cut out: a turned picture of 800x400 for 200x200
    // becomes 400x200, and the copy starts at x = 100.
    const QImage covering = turned.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return covering.copy((covering.width() - size.width()) / 2, (covering.height() - size.height()) / 2,
                         size.width(), size.height());
}

} // namespace

std::unique_ptr<ImageFileCamera> ImageFileCamera::open(const QString &path, const QString &permission,
                                                       const QString &answer)
{
    QStringList files;
    const QFileInfo info(path);
    if (info.isDir()) {
        const QDir dir(path);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Readable))
            files.append(dir.filePath(name));
        // Plain name order would put frame10 before frame2.
        std::sort(files.begin(), files.end(),
                  [](const QString &a, const QString &b) { return sortKey(a) < sortKey(b); });
    } else if (info.isFile()) {
        files.append(path);
    }
    QList<QImage> frames;
    for (const QString &file : files) {
        QImageReader reader(file);
        QImage image = reader.read();
        // Files that do not decode are skipped, so a folder may hold other things too.
        if (!image.isNull())
            frames.append(image.convertToFormat(QImage::Format_RGB32));
    }
    if (frames.isEmpty())
        return nullptr;
    return std::unique_ptr<ImageFileCamera>(new ImageFileCamera(path, std::move(frames), permission, answer));
}

ImageFileCamera::ImageFileCamera(const QString &path, QList<QImage> frames, const QString &permission,
                                 const QString &answer)
    : Camera(QFileInfo(path).fileName(), permission, answer, nullptr), m_pictures(std::move(frames))
{
    connect(&m_timer, &QTimer::timeout, this, &ImageFileCamera::showNext);
}

Camera::Mode ImageFileCamera::chooseMode(QSize requested, qreal fps, bool)
{
    // Mapping the rectangle gives the size after turning; a quarter turn would make 640x480 into
    // 480x640. first() is valid because open() refuses an empty list.
    const QSize turned =
        QTransform().rotate(-SENSOR_ROTATION).mapRect(QRect(QPoint(), m_pictures.first().size())).size();
    const QSize size = requested.isEmpty() ? turned : requested;
    m_frames.clear();
    for (const QImage &picture : m_pictures)
        m_frames.append(sensorView(picture, size));
    // A rate of 0 or less means 25; others are held to 1 to 60, so 120 becomes 60.
    return {size, fps > 0 ? qBound(1.0, fps, 60.0) : 25.0};
}

void ImageFileCamera::startCapture()
{
    m_next = 0;
    showNext();
    // A single picture is delivered once and needs no timer. At 25 frames a second the interval is
    // 40 ms.
    if (m_frames.size() > 1)
        m_timer.start(qRound(1000 / fps()));
}

void ImageFileCamera::stopCapture()
{
    m_timer.stop();
}

void ImageFileCamera::showNext()
{
    deliverFrame(m_frames.at(m_next));
    m_next = (m_next + 1) % int(m_frames.size());
}

} // namespace platform

#include "moc_ImageFileCamera.cpp"
