#include "cli/Command.h"

#include <algorithm>

namespace vornel::cli {

namespace {
// Built on first use, so registrars in any file may run first.
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}
} // namespace

const std::vector<Command>& Commands() {
    return Registry();
}

const Command* FindCommand(const std::string& name) {
    for (const Command& c : Registry())
        if (c.Name == name) return &c;
    return nullptr;
}

Registrar::Registrar(Command command) {
    auto& all = Registry();
    auto at = std::lower_bound(all.begin(), all.end(), command.Name,
                               [](const Command& c, const std::string& name) { return c.Name < name; });
    all.insert(at, std::move(command));
}

} // namespace vornel::cli
