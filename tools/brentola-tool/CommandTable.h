#pragma once

#include "Command.h"

#include <memory>
#include <vector>

// The subcommands of brentola-tool, in the order --help lists them.
class CommandTable {
public:
    static std::vector<std::unique_ptr<Command>> create();
};
