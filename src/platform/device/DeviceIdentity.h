#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The device's unique identifier, derived from the system's machine id. The
// raw machine id never leaves this class: the identifier is a keyed hash of
// it, specific to the application, as 32 upper-case hexadecimal digits.
// Without a machine id (file missing or empty) the service is unavailable.
class DeviceIdentity {
public:
    static inline const QString MACHINE_ID_PATH = QStringLiteral("/etc/machine-id");

    DeviceIdentity(QString machineIdPath, QByteArray applicationKey);

    // Reads the machine id again on every call.
    bool isSupported() const;
    // Null when unsupported.
    QString uniqueId() const;

private:
    QByteArray machineId() const;

    QString m_machineIdPath;
    QByteArray m_applicationKey;
};

} // namespace platform
