#pragma once

#include <QObject>
#include <QString>

namespace platform {

class Host;

// The one-shot writer Host::writeScreenshot() starts; its contract is there.
class ScreenshotWriter : public QObject {
    Q_OBJECT
public:
    ScreenshotWriter(Host *host, QString file, int delayMs, bool quitWhenWritten);
    ~ScreenshotWriter() override;

signals:
    void written(const QString &file, bool ok);

private:
    void firstFrame();
    void write();

    Host *m_host;
    QString m_file;
    int m_delayMs;
    bool m_quit;
    quint64 m_frameListener = 0;
};

} // namespace platform
