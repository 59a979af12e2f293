/*
 * Looks up single values in an XML descriptor. The public getters only name an element, with a
 * parent element for those of the initial window; text opens and parses the file, steps down from
 * the root and uses childIn to find each element. problem goes through the same opening and
 * parsing but returns the error texts that text drops.
 */
#include "platform/device/PackageDescriptor.h"

#include <QDomDocument>
#include <QFile>

namespace platform {

namespace {
// The first child element of `parent` named `name` in the parent's namespace.
QDomElement childIn(const QDomElement &parent, const QString &name)
{
    // Only direct children are looked at, and one with the right name in a foreign namespace is
    // passed over.
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.localName() == name && e.namespaceURI() == parent.namespaceURI())
            return e;
    }
    return {};
}
} // namespace

PackageDescriptor::PackageDescriptor(QString filePath) : m_filePath(std::move(filePath)) {}

QString PackageDescriptor::problem() const
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be opened: ") + file.errorString();
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(&file, true, &message, &line, &column))
        return QStringLiteral("it is not well-formed XML: %1 at line %2, column %3").arg(message).arg(line).arg(column);
    // Only the form is checked here: a well-formed file without an id has no problem.
    return {};
}

QString PackageDescriptor::versionNumber() const
{
    return text(QString(), QStringLiteral("versionNumber"));
}

QString PackageDescriptor::id() const
{
    return text(QString(), QStringLiteral("id"));
}

QString PackageDescriptor::name() const
{
    return text(QString(), QStringLiteral("name"));
}

QString PackageDescriptor::aspectRatio() const
{
    return text(QStringLiteral("initialWindow"), QStringLiteral("aspectRatio"));
}

QString PackageDescriptor::requestedDisplayResolution() const
{
    return text(QStringLiteral("initialWindow"), QStringLiteral("requestedDisplayResolution"));
}

QString PackageDescriptor::text(const QString &parent, const QString &name) const
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QDomDocument doc;
    // The `true` turns on namespace processing; without it localName would be null and childIn
    // would find nothing.
    if (!doc.setContent(&file, true))
        return QString();
    QDomElement holder = doc.documentElement();
    if (!parent.isEmpty())
        holder = childIn(holder, parent);
    const QDomElement element = holder.isNull() ? QDomElement() : childIn(holder, name);
    // This text is empty but not null, so that isNull still tells an unreadable descriptor from a
    // missing element or parent.
    if (element.isNull())
        return QString(QLatin1String(""));
    return element.text().trimmed();
}

} // namespace platform
