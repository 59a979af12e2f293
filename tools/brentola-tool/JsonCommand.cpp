/*
 * Parses standard input as strict JSON and prints it again through Int21h::jsonEncode, so the
 * output has the system's own layout and not that of the input. Arguments are checked before the
 * input is read, and no output is written unless the whole text parses.
 */
#include "Command.h"

#include "Int21h.h"
#include "JSON2.h"

#include <memory>

namespace {

// Reads a JSON text strictly and writes it in the system's own JSON form.
class JsonCommand : public Command {
public:
    QString name() const override { return QStringLiteral("json"); }
    QString arguments() const override { return QStringLiteral("[--compact]"); }
    QString description() const override
    {
        return QStringLiteral("Reads a JSON text on standard input and writes it in the system's\n"
                              "indented form (four spaces per level), or without any white space\n"
                              "with --compact. Object members come out in key order. Exit status 1\n"
                              "when the input is not strict JSON.");
    }

    int run(const QStringList &args, CommandIo &io) override
    {
        bool compact = false;
        // Giving --compact twice is the same as giving it once.
        for (const QString &arg : args) {
            if (arg != QLatin1String("--compact"))
                return usageError(io, QStringLiteral("unknown argument '%1'").arg(arg));
            compact = true;
        }
        bool ok = false;
        const QJsonValue value = JSON2::parseUtf8(io.readInput(), &ok);
        // Success is judged by ok and not by the value, since the JSON text null is valid and also
        // gives a null value.
        if (!ok)
            return fail(io, QStringLiteral("the input is not JSON"));
        io.out(Int21h::jsonEncode(value, compact) + QLatin1Char('\n'));
        return Success;
    }
};

} // namespace

std::unique_ptr<Command> makeJsonCommand()
{
    return std::make_unique<JsonCommand>();
}
