/*
 * Checks that the named file exists, has DataManager read and unscramble it, decodes the text as
 * JSON and prints it indented. Each step has its own message with exit status 1, so the output
 * tells a missing file, a failed checksum and a text that is not JSON apart.
 */
#include "Command.h"

#include "Int21h.h"
#include "app/data/DataManager.h"

#include <QFileInfo>

namespace {

// Shows what a stored session file ("meSessionInfo") holds.
class SessionCommand : public Command {
public:
    QString name() const override { return QStringLiteral("session"); }
    QString arguments() const override { return QStringLiteral("show FILE"); }
    QString description() const override
    {
        return QStringLiteral(
            "show: unscrambles the session file FILE and writes its JSON text, indented.\n"
            "Exit status 1 when FILE is missing, fails its checksum or holds no JSON.");
    }

    int run(const QStringList &args, CommandIo &io) override
    {
        if (args.size() != 2 || args.first() != QLatin1String("show"))
            return usageError(io, QStringLiteral("expects show and one FILE"));
        const QString file = args.at(1);
        // Tested first so that a wrong path is not reported as a damaged file; a folder is refused
        // here too.
        if (!QFileInfo(file).isFile())
            return fail(io, QStringLiteral("no such file: %1").arg(file));
        const QString text = DataManager::readTextFile(file, true);
        // An empty text that is not null passes here and is left to the JSON check below.
        if (text.isNull())
            return fail(io, QStringLiteral("%1: not a session file (unreadable or checksum mismatch)").arg(file));
        const QJsonValue value = Int21h::jsonDecode(text);
        if (value.isNull())
            return fail(io, QStringLiteral("%1: the unscrambled text is not JSON").arg(file));
        io.out(Int21h::jsonEncode(value) + QLatin1Char('\n'));
        return Success;
    }
};

} // namespace

std::unique_ptr<Command> makeSessionCommand()
{
    return std::make_unique<SessionCommand>();
}
