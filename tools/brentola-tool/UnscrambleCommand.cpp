/*
 * Takes a scrambled text from standard input, lets Int21h::ZorSimpleDeCrypt check and decode it,
 * and prints the plain text as it is.
 */
#include "Command.h"

#include "Int21h.h"

#include <memory>

namespace {

// Reads a scrambled text (a session file, an "xdata" value) back to plain text.
class UnscrambleCommand : public Command {
public:
    QString name() const override { return QStringLiteral("unscramble"); }
    QString arguments() const override { return QString(); }
    QString description() const override
    {
        return QStringLiteral("Reads a scrambled text on standard input (white space at its ends removed)\n"
                              "and writes the plain text, without adding a line feed. Exit status 1 when\n"
                              "its checksum does not match.");
    }

    int run(const QStringList &args, CommandIo &io) override
    {
        if (!args.isEmpty())
            return usageError(io, QStringLiteral("takes no arguments; the text comes on standard input"));
        // ScrambleCommand ends its output with a line feed that is not part of the scrambled text,
        // so it is trimmed off before decoding.
        const QString scrambled = QString::fromUtf8(io.readInput().trimmed());
        const QString plain = Int21h::ZorSimpleDeCrypt(scrambled, QString(), true);
        // Null marks the failure; an empty plain text that is not null is a valid result and
        // prints nothing.
        if (plain.isNull())
            return fail(io, QStringLiteral("the checksum does not match: the text is damaged or not scrambled"));
        io.out(plain);
        return Success;
    }
};

} // namespace

std::unique_ptr<Command> makeUnscrambleCommand()
{
    return std::make_unique<UnscrambleCommand>();
}
