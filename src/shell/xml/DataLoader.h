#pragma once

#include "platform/events/AsyncChild.h"
#include "platform/events/EventDispatcher.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <memory>

class WebCall;
class WebCallEvent;

// Fetches one document over HTTP: a GET, or a POST when a body is given.
// Every load ends in one DataLoaderEvent::LOAD_COMPLETED, unless a later
// load or dispose() drops it first; the listener reads isSuccess().
class DataLoader : public platform::EventDispatcher {
    Q_OBJECT
public:
    explicit DataLoader(QObject *parent = nullptr);
    ~DataLoader() override;

    // Drops any earlier transfer, then requests `url` with the query
    // variables appended ("?", or "&" when the address holds one already;
    // names as they stand, values percent-encoded as a URI component).
    // A null body (an invalid or null QVariant) makes the request a GET.
    void load(const QString &url, const QJsonObject &variables = {}, const QVariant &body = {});
    // Drops the transfer and the answer.
    void dispose();

    // Whether the last load completed (whatever its HTTP status).
    bool isSuccess() const { return m_success; }
    // The answer as received, and as UTF-8 text; null unless the last load
    // succeeded.
    QByteArray getData() const;
    QString getText() const;

protected:
    // How a body is sent: the content type and the bytes.
    virtual QString contentType() const;
    virtual QByteArray encodeBody(const QVariant &body) const;

private:
    void onCompleted(WebCallEvent &event);

    // A call may be let go from its own completion listener.
    platform::AsyncChild<WebCall> m_call{this};
    bool m_success = false;
};
