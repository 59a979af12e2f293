#include "platform/app/Settings.h"

#include <QSettings>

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

} // namespace platform
