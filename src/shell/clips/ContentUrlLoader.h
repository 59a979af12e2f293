#pragma once

#include "platform/events/EventDispatcher.h"
#include "platform/net/UrlRequest.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace platform {
class UrlTransfer;
}

// Loads the data of a prepared request and announces every step as a
// ContentUrlLoaderEvent. The data of "complete" takes the loader's form:
// TEXT a text (UTF-8), BINARY the bytes, VARIABLES a form-encoded body read
// into a QJsonObject of texts (a name given more than once holds the array
// of its values). A body that is no form-encoded text fails as "ioError".
class ContentUrlLoader : public platform::EventDispatcher {
    Q_OBJECT
public:
    static inline const QString TEXT = QStringLiteral("text");
    static inline const QString BINARY = QStringLiteral("binary");
    static inline const QString VARIABLES = QStringLiteral("variables");

    // With `lStartNow` it writes a log line and starts at once; the events
    // come from the event loop, so listeners added right after are heard.
    // A form other than BINARY and VARIABLES reads the data as TEXT.
    explicit ContentUrlLoader(platform::UrlRequest request, bool lStartNow = true, const QString &type = TEXT,
                              QObject *parent = nullptr);
    ~ContentUrlLoader() override;

    // Starts the transfer once; later calls do nothing.
    void start();
    // Abandons the transfer in flight without further events.
    void dispose();

    const platform::UrlRequest &request() const { return m_request; }
    const QString &type() const { return m_type; }
    bool isStarted() const { return m_started; }

private:
    void onCompleted(const QByteArray &body);

    platform::UrlRequest m_request;
    QString m_type;
    bool m_started = false;
    platform::UrlTransfer *m_transfer;
};
