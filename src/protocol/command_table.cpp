/*
 * Finds a line's command by case-sensitive comparison; the argument is a view into the caller's
 * line.
 */
#include "protocol/command_table.h"

#include "protocol/parsing.h"

namespace morrow {

CommandLine lookupCommand(std::string_view line) {
    for (const CommandWord& entry : kCommandTable) {
        if (!line.starts_with(entry.word)) continue;
        const std::string_view rest = line.substr(entry.word.size());
        // YXBLOCKUNDO also starts with YXBLOCK, but the U that follows rejects that entry.
        if (!rest.empty() && rest.front() != ' ') continue;
        return {entry.command, entry.word, trimWhitespace(rest)};
    }
    return {Command::Unknown, {}, {}};
}

}  // namespace morrow
