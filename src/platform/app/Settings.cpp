#include "platform/app/Settings.h"

#include <QSettings>
#include <QUrl>

namespace platform {

Settings::Settings(const QString &iniPath, const QMap<QString, QString> &overrides)
{
    QSettings file(iniPath, QSettings::IniFormat);
    const QStringList keys = file.childKeys();
    for (const QString &key : keys) {
        // A value with commas comes back as a list; it is one text here.
        const QVariant v = file.value(key);
        m_values.insert(key, v.userType() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString());
    }
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        m_values.insert(it.key(), it.value());
    m_given = m_values;
    for (const QString &key : {BASE_URL, OCR_URL}) {
        auto it = m_values.find(key);
        if (it != m_values.end() && !it->isEmpty() && !it->endsWith(QLatin1Char('/')))
            it->append(QLatin1Char('/'));
    }
}

QString Settings::value(const QString &key) const
{
    return m_values.value(key);
}


qint64 Settings::contentUnpackLimit() const
{
    bool ok = false;
    const qint64 mib = value(CONTENT_UNPACK_LIMIT_MIB).toLongLong(&ok);
    return (ok && mib > 0 ? mib : DEFAULT_CONTENT_UNPACK_LIMIT_MIB) * 1024 * 1024;
}

qint64 Settings::contentStartLimit() const
{
    bool ok = false;
    const qint64 ms = value(CONTENT_START_LIMIT_MS).toLongLong(&ok);
    return ok && ms > 0 ? ms : DEFAULT_CONTENT_START_LIMIT_MS;
}

bool Settings::isServiceAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

QString Settings::addressProblem() const
{
    for (const QString &key : {BASE_URL, OCR_URL, ANALYTICS_URL}) {
        const QString address = value(key);
        if (key == ANALYTICS_URL && address.isNull())
            continue;
        if (!isServiceAddress(address))
            return QStringLiteral("%1 '%2' is not an http or https address with a host").arg(key, m_given.value(key));
    }
    return {};
}

} // namespace platform
