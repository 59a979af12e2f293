// brentola-tool: the system's text and data helpers on the command line,
// running the same code as the shell.
#include "CommandIo.h"
#include "CommandTable.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// Builds the help from the commands themselves, in the order of the table, so a command added
// there shows up without a change here.
QString helpText(const std::vector<std::unique_ptr<Command>> &commands)
{
    QString text = QStringLiteral("usage: brentola-tool COMMAND [ARGUMENTS]\n"
                                  "       brentola-tool --help | --version\n\n"
                                  "Commands:\n");
    for (const auto &command : commands) {
        text += QStringLiteral("\n  ") + command->name();
        if (!command->arguments().isEmpty())
            text += QLatin1Char(' ') + command->arguments();
        text += QLatin1Char('\n');
        // Split so that the second and later lines of a description get the same indent as the
        // first.
        for (const QString &line : command->description().split(QLatin1Char('\n')))
            text += QStringLiteral("      ") + line + QLatin1Char('\n');
    }
    text += QStringLiteral("\nExit status: 0 on success, 1 when the input is not what the command reads,\n"
                           "2 for a wrong command line.\n");
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    // Copied before QCoreApplication is made, since Qt may take options it knows out of argv;
    // argv[0], the program name, is skipped.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    // Commands that wait on the platform's asynchronous pieces run its event loop.
    QCoreApplication app(argc, argv);

    CommandIo io;
    const auto commands = CommandTable::create();
    // Must come before args.first(), which needs a list that is not empty.
    if (args.isEmpty()) {
        io.errorLine(QStringLiteral("brentola-tool: no command given; see brentola-tool --help"));
        return Command::UsageError;
    }
    const QString &name = args.first();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        io.out(helpText(commands));
        return Command::Success;
    }
    if (name == QLatin1String("--version") || name == QLatin1String("-v")) {
        io.out(QStringLiteral("brentola-tool " BRENTOLA_VERSION "\n"));
        return Command::Success;
    }
    // Names match exactly, case included. The command gets the arguments after its name, and what
    // it returns becomes the exit status: for "md5 abc" the command named md5 gets abc alone.
    for (const auto &command : commands) {
        if (command->name() == name)
            return command->run(args.mid(1), io);
    }
    io.errorLine(QStringLiteral("brentola-tool: unknown command '%1'; see brentola-tool --help").arg(name));
    return Command::UsageError;
}
