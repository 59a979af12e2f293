#pragma once

#include <QObject>
#include <QString>

namespace platform {

class Host;

// Writes one screenshot of a host to a file after the stage's first frame
// tick and a further delay, logs the outcome, optionally ends the
// application, and then deletes itself. It lives as a child of the host's
// native parent, so it goes away with the host.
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
