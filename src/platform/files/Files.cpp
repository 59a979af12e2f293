#include "platform/files/Files.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

bool Files::replace(const QString &from, const QString &to, QString *error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = QStringLiteral("cannot rename %1 to %2: %3")
                     .arg(from, to, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

} // namespace platform
