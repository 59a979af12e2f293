#pragma once

#include "xml/DataLoader.h"

#include <QDomDocument>

// A DataLoader for XML: the body goes as an XML text, the answer is parsed
// with white-space-only text nodes left out (the XML reader's default here,
// so there is no application-wide option to set).
class XMLLoader : public DataLoader {
    Q_OBJECT
public:
    explicit XMLLoader(QObject *parent = nullptr);

    // A null `xml` makes the request a GET.
    void loadXML(const QString &url, const QJsonObject &variables = {}, const QString &xml = QString());
    // The answer as XML; a null document unless the last load succeeded and
    // the answer is well-formed.
    QDomDocument getXML() const;

protected:
    QString contentType() const override;
    QByteArray encodeBody(const QVariant &body) const override;
};
