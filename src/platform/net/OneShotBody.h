#pragma once

#include <QByteArray>
#include <QIODevice>

namespace platform {

// A request body that can be read once, and rewound only when allowed.
// Given to the HTTP client as the upload device, it keeps the client from
// sending the request again by itself when the connection drops after the
// request went out: the client must rewind the body to resend, and this
// refusal ends the transfer with an error instead, so one send is one request
// on the wire. A redirect that keeps the method is a request of its own, to
// another address: allowRewind() grants it its one rewind.
class OneShotBody : public QIODevice {
    Q_OBJECT
public:
    explicit OneShotBody(QByteArray bytes, QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    // Rewinds only when allowRewind() was called since the last rewind.
    bool reset() override;
    void allowRewind() { m_rewindAllowed = true; }
    // From now on every rewind is allowed (the transfer is being aborted).
    void allowRewinds() { m_rewindsAllowed = true; }
    qint64 bytesAvailable() const override;
    qint64 size() const override { return m_bytes.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
    bool m_rewindAllowed = false;
    bool m_rewindsAllowed = false;
};

} // namespace platform
