/*
 * Turns text into standard Base64 and back, taking it from an argument or, when none follows the
 * mode, from standard input. run checks the argument count before it reads anything, branches on
 * the mode word and leaves the conversion itself to Int21h. Wrong usage ends with exit code 2 and
 * undecodable input with 1, so a calling script can tell them apart.
 */
#include "Command.h"

#include "Int21h.h"

#include <memory>

namespace {

// Standard Base64 of texts (their UTF-8 bytes), both ways.
class Base64Command : public Command {
public:
    QString name() const override { return QStringLiteral("base64"); }
    QString arguments() const override { return QStringLiteral("encode|decode [TEXT]"); }
    QString description() const override
    {
        return QStringLiteral(
            "encode: writes the standard Base64 of the UTF-8 bytes of TEXT and a line\n"
            "feed; without TEXT it encodes all of standard input as it is (a final line\n"
            "feed included).\n"
            "decode: writes the text whose UTF-8 bytes TEXT holds in standard Base64,\n"
            "without adding a line feed; without TEXT it decodes standard input, white\n"
            "space at its ends removed. Exit status 1 when the input is not Base64.");
    }

    int run(const QStringList &args, CommandIo &io) override
    {
        if (args.isEmpty() || args.size() > 2)
            return usageError(io, QStringLiteral("expects encode or decode and at most one TEXT"));
        const QString &mode = args.first();
        const bool fromInput = args.size() == 1;
        if (mode == QLatin1String("encode")) {
            const QString text = fromInput ? Int21h::utf8Text(io.readInput()) : args.at(1);
            io.out(Int21h::base64Encode(text) + QLatin1Char('\n'));
            return Success;
        }
        if (mode == QLatin1String("decode")) {
            // Piped input often ends in a line feed that is no part of the encoding, so it is
            // trimmed here; a TEXT argument is passed on as given.
            const QString encoded = fromInput ? QString::fromLatin1(io.readInput().trimmed()) : args.at(1);
            const auto text = Int21h::base64Decode(encoded);
            if (!text)
                return fail(io, QStringLiteral("the input is not Base64"));
            io.out(*text);
            return Success;
        }
        return usageError(io, QStringLiteral("unknown mode '%1'").arg(mode));
    }
};

} // namespace

// CommandTable.cpp declares this function through a macro that puts make before the class name, so
// a renamed class needs its entry there changed too.
std::unique_ptr<Command> makeBase64Command()
{
    return std::make_unique<Base64Command>();
}
