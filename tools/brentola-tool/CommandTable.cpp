#include "CommandTable.h"

// One line per subcommand, in the order --help lists them. The class lives in
// its own source file (e.g. JsonCommand.cpp), which defines make<Class>().
#define BRENTOLA_TOOL_COMMANDS(X) \
    X(JsonCommand)                \
    X(Md5Command)                 \
    X(GuidCommand)                \
    X(Base64Command)              \
    X(ScrambleCommand)            \
    X(UnscrambleCommand)          \
    X(DbCommand)                  \
    X(SessionCommand)             \
    X(PackCommand)                \
    X(KeygenCommand)              \
    X(SignCommand)                \
    X(VerifyCommand)              \
    X(HelperCommand)

#define BRENTOLA_TOOL_DECLARE(Class) std::unique_ptr<Command> make##Class();
BRENTOLA_TOOL_COMMANDS(BRENTOLA_TOOL_DECLARE)
#undef BRENTOLA_TOOL_DECLARE

std::vector<std::unique_ptr<Command>> CommandTable::create()
{
    std::vector<std::unique_ptr<Command>> commands;
#define BRENTOLA_TOOL_ADD(Class) commands.push_back(make##Class());
    BRENTOLA_TOOL_COMMANDS(BRENTOLA_TOOL_ADD)
#undef BRENTOLA_TOOL_ADD
    return commands;
}
