/*
 * Prints the digest that Int21h::MD5 gives for its one argument, so a value can be compared with
 * what the system computes.
 */
#include "Command.h"

#include "Int21h.h"

#include <memory>

namespace {

// The MD5 digest of a text, as the system writes it.
class Md5Command : public Command {
public:
    QString name() const override { return QStringLiteral("md5"); }
    QString arguments() const override { return QStringLiteral("TEXT"); }
    QString description() const override
    {
        return QStringLiteral("Writes the MD5 digest of the UTF-8 bytes of TEXT as 32 upper-case\n"
                              "hexadecimal digits.");
    }

    int run(const QStringList &args, CommandIo &io) override
    {
        // A text with spaces must reach the command as one argument; a quoted empty text also
        // counts as one and is digested.
        if (args.size() != 1)
            return usageError(io, QStringLiteral("expects exactly one TEXT"));
        io.out(Int21h::MD5(args.first()) + QLatin1Char('\n'));
        return Success;
    }
};

} // namespace

std::unique_ptr<Command> makeMd5Command()
{
    return std::make_unique<Md5Command>();
}
