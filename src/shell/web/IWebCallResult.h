#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>

// What a web call's completion event reads of the call that fired it: the
// outcome of the last send, its response kind and the body readers. The
// event reaches the call through this, so it needs nothing of the call's
// own class.
class IWebCallResult {
public:
    // Response kinds.
    static inline const QString RESPONSE_TYPE_TEXT = QStringLiteral("TEXT");
    static inline const QString RESPONSE_TYPE_XML = QStringLiteral("XML");
    static inline const QString RESPONSE_TYPE_JSON = QStringLiteral("JSON");
    static inline const QString RESPONSE_TYPE_BINARY = QStringLiteral("BINARY");

    // A response header, name and value as received.
    using Header = QPair<QString, QString>;
    // The HTTP status report of a transfer.
    struct StatusReport {
        int status = -1;
        QList<Header> headers;
    };

    virtual ~IWebCallResult() = default;

    // True once the last send completed, whatever the HTTP status.
    virtual bool Success() const = 0;
    virtual const QString &ResponseType() const = 0;

    // Body readers: null unless the last send completed and the call was not
    // disposed since.
    virtual QVariant Response() const = 0; // a text, or bytes for BINARY
    virtual QString ResponseAsText() const = 0;
    // A null document when the body is no XML; `errorMessage` says why.
    virtual QDomDocument ResponseAsXML(QString *errorMessage = nullptr) const = 0;
    // Null when the body is no JSON.
    virtual QJsonValue ResponseAsJSON() const = 0;
    // Null unless the response kind was BINARY.
    virtual QByteArray ResponseAsBinary() const = 0;
};

Q_DECLARE_INTERFACE(IWebCallResult, "brentola.IWebCallResult")
