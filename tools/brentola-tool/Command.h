#pragma once

#include "CommandIo.h"

#include <QString>
#include <QStringList>

// One subcommand of brentola-tool.
class Command {
public:
    enum ExitCode { Success = 0, BadInput = 1, UsageError = 2 };

    virtual ~Command() = default;

    // The word that selects the command, e.g. "json".
    virtual QString name() const = 0;
    // Its arguments as --help shows them, e.g. "[--compact]".
    virtual QString arguments() const = 0;
    // What it does, for --help: one or more lines.
    virtual QString description() const = 0;
    // Runs with the arguments that follow the command's name; gives the exit
    // code.
    virtual int run(const QStringList &args, CommandIo &io) = 0;

protected:
    // Reports a failure of the input ("brentola-tool NAME: message").
    int fail(CommandIo &io, const QString &message) const;
    // Reports wrong arguments with the command's usage line.
    int usageError(CommandIo &io, const QString &message) const;
};
