#include "Command.h"

#include "Int21h.h"

#include <memory>

namespace {

// Writes standard input in the scrambled form the system stores and sends:
// checksum, body and a fresh key.
class ScrambleCommand : public Command {
public:
    QString name() const override { return QStringLiteral("scramble"); }
    QString arguments() const override { return QString(); }
    QString description() const override
    {
        return QStringLiteral("Writes all of standard input (as it is, a final line feed included) in the\n"
                              "scrambled form, with its checksum and a fresh key, and a line feed.");
    }

    int run(const QStringList &args, CommandIo &io) override
    {
        if (!args.isEmpty())
            return usageError(io, QStringLiteral("takes no arguments; the text comes on standard input"));
        // Empty input is the empty text, not a missing one.
        QString plain = Int21h::utf8Text(io.readInput());
        if (plain.isNull())
            plain = QStringLiteral("");
        const QString scrambled = Int21h::ZorSimpleCrypt(plain, QString(), true);
        if (scrambled.isNull())
            return fail(io, QStringLiteral("the input cannot be scrambled"));
        io.out(scrambled + QLatin1Char('\n'));
        return Success;
    }
};

} // namespace

std::unique_ptr<Command> makeScrambleCommand()
{
    return std::make_unique<ScrambleCommand>();
}
