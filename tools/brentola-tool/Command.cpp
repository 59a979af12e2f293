/*
 * Writes both kinds of report to standard error, apart from the results, and returns the exit code
 * so that run can end with it.
 */
#include "Command.h"

int Command::fail(CommandIo &io, const QString &message) const
{
    io.errorLine(QStringLiteral("brentola-tool %1: %2").arg(name(), message));
    return BadInput;
}

int Command::usageError(CommandIo &io, const QString &message) const
{
    io.errorLine(QStringLiteral("brentola-tool %1: %2").arg(name(), message));
    // trimmed drops the space left at the end when arguments() is empty, as it is for guid.
    io.errorLine(QStringLiteral("usage: brentola-tool %1 %2").arg(name(), arguments()).trimmed());
    return UsageError;
}
