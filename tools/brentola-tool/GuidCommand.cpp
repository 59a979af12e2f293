/*
 * Prints one new GUID from Int21h::NewGuid followed by a line feed. There is nothing to choose, so
 * any argument is refused through usageError before a GUID is made.
 */
#include "Command.h"

#include "Int21h.h"

#include <memory>

namespace {

// A fresh GUID in the system's form.
class GuidCommand : public Command {
public:
    QString name() const override { return QStringLiteral("guid"); }
    QString arguments() const override { return QString(); }
    QString description() const override
    {
        return QStringLiteral("Writes a new GUID: 32 upper-case hexadecimal digits without hyphens.");
    }

    int run(const QStringList &args, CommandIo &io) override
    {
        if (!args.isEmpty())
            return usageError(io, QStringLiteral("takes no arguments"));
        io.out(Int21h::NewGuid() + QLatin1Char('\n'));
        return Success;
    }
};

} // namespace

std::unique_ptr<Command> makeGuidCommand()
{
    return std::make_unique<GuidCommand>();
}
