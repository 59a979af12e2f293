/*
 * Turns a helper NAME and a JSON array into one call: the name is looked up in HelperCatalogue,
 * the array is parsed and bound to the helper's parameters, and the result goes out as JSON. A
 * failure at one of these steps ends in a usage error before the helper runs. makeHelperCommand
 * hands the command to its caller, while the class stays private to the file.
 */
#include "Command.h"
#include "HelperCatalogue.h"

#include "Int21h.h"
#include "JSON2.h"

#include <memory>

namespace {

// Calls one helper of Int21h or Vic20 with JSON arguments and writes its
// result as JSON, for support and for checking texts by hand.
class HelperCommand : public Command {
public:
    QString name() const override { return QStringLiteral("helper"); }
    QString arguments() const override { return QStringLiteral("NAME [JSON-ARGS] | --list"); }
    QString description() const override
    {
        return QStringLiteral("Calls the helper NAME (e.g. Int21h.numberFormat) with the arguments of the\n"
                              "JSON array JSON-ARGS (none when left out; defaults fill in the rest) and\n"
                              "writes its result as compact JSON: a text as a JSON string, null as null.\n"
                              "--list writes every NAME with its parameters. Exit status 2 for an\n"
                              "unknown NAME or arguments of the wrong kind.");
    }

    int run(const QStringList &args, CommandIo &io) override
    {
        // --list counts only when it stands alone; with a second argument it is looked up as a
        // helper name.
        if (args == QStringList{QStringLiteral("--list")}) {
            for (const HelperCatalogue::Helper &helper : HelperCatalogue::helpers())
                io.out(helper.signature() + QLatin1Char('\n'));
            return Success;
        }
        if (args.isEmpty() || args.size() > 2)
            return usageError(io, QStringLiteral("expects a helper NAME and at most one JSON-ARGS"));
        const HelperCatalogue::Helper *helper = HelperCatalogue::find(args.first());
        if (!helper)
            return usageError(io, QStringLiteral("unknown helper '%1'; see brentola-tool helper --list").arg(args.first()));
        // Left-out JSON-ARGS count as an empty array, so a helper whose parameters all have
        // defaults can be called by name alone.
        const QJsonValue parsed = args.size() > 1 ? JSON2::parse(args.at(1)) : QJsonValue(QJsonArray());
        if (!parsed.isArray())
            return usageError(io, QStringLiteral("JSON-ARGS must be a JSON array, such as '[1234.5, 2]'"));
        QJsonArray values = parsed.toArray();
        // bind fills the defaults into values itself, so it must run before Arguments copies them
        // for the call.
        const QString wrong = helper->bind(values);
        if (!wrong.isEmpty())
            return usageError(io, QStringLiteral("%1: %2; it is %3").arg(helper->name, wrong, helper->signature()));
        io.out(Int21h::jsonEncode(helper->call(HelperCatalogue::Arguments(values)), true) + QLatin1Char('\n'));
        return Success;
    }
};

} // namespace

std::unique_ptr<Command> makeHelperCommand()
{
    return std::make_unique<HelperCommand>();
}
