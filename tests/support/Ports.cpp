#include "support/Ports.h"

#include <QHostAddress>
#include <QTcpServer>

namespace testsupport {

quint16 freePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose. The probe closes on return, so the number is free only as of
    // then.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString refusedAddress(const QString &path)
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(freePort()).arg(path);
}

} // namespace testsupport
