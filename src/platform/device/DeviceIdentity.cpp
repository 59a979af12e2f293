#include "platform/device/DeviceIdentity.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>

namespace platform {

DeviceIdentity::DeviceIdentity(QString machineIdPath, QByteArray applicationKey)
    : m_machineIdPath(std::move(machineIdPath)), m_applicationKey(std::move(applicationKey))
{
}

bool DeviceIdentity::isSupported() const
{
    return !machineId().isEmpty();
}

QString DeviceIdentity::uniqueId() const
{
    const QByteArray id = machineId();
    if (id.isEmpty())
        return QString();
    // Keyed by the machine id, over a message naming the application, so
    // that neither the machine id nor another application's value can be
    // told from ours.
    const QByteArray mac = QMessageAuthenticationCode::hash(
        QByteArrayLiteral("brentola-device-id:") + m_applicationKey, id, QCryptographicHash::Sha256);
    return QString::fromLatin1(mac.left(16).toHex().toUpper());
}

QByteArray DeviceIdentity::machineId() const
{
    QFile file(m_machineIdPath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(4096).trimmed();
}

} // namespace platform
