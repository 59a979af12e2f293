/*
 * Splits each text at its first "=", rejecting the whole list on one malformed entry.
 */
#include "platform/app/LaunchInfo.h"

namespace platform {

std::optional<QMap<QString, QString>> LaunchInfo::parseParameters(const QStringList &options)
{
    QMap<QString, QString> parameters;
    for (const QString &option : options) {
        const qsizetype equals = option.indexOf(QLatin1Char('='));
        // "A=b=c" gives A the value "b=c"; "=x" (index 0) and "x" (index -1) are refused.
        if (equals <= 0)
            return std::nullopt;
        parameters.insert(option.left(equals), option.mid(equals + 1));
    }
    return parameters;
}

} // namespace platform
