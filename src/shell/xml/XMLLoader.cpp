/*
 * Carries the XML through the base class as a string in a QVariant, and parses the answer anew on
 * each getXML() call.
 */
#include "xml/XMLLoader.h"

XMLLoader::XMLLoader(QObject *parent) : DataLoader(parent) {}

void XMLLoader::loadXML(const QString &url, const QJsonObject &variables, const QString &xml)
{
    // An empty but non-null text is still posted, as the declaration alone.
    load(url, variables, xml.isNull() ? QVariant() : QVariant(xml));
}

QDomDocument XMLLoader::getXML() const
{
    QDomDocument doc;
    if (!isSuccess() || !doc.setContent(getText()))
        return QDomDocument();
    return doc;
}

QString XMLLoader::contentType() const
{
    return QStringLiteral("text/xml;charset=utf-8");
}

QByteArray XMLLoader::encodeBody(const QVariant &body) const
{
    // The declaration is always put in front, so the text passed in must not begin with its own.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + body.toString().toUtf8();
}
